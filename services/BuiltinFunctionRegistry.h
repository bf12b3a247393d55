#pragma once
// The built-in functions of the newer script language, registered by name. The script driver
// fills one registry at its start-up through registration functions of the layers that
// provide functions (this one, the engine's, the application's) and then knows each entry as
// a function of the language.

#include <functional>
#include <map>
#include <vector>

#include "foundation/CStdStr.h"

// Results a function hands back by name (its by-reference results): the driver writes them
// into the script's variables after the call. Names compare ignoring case.
using BuiltinResults = std::map<CStdString, CStdString, NoCaseKeyOrder>;

// Takes the call's arguments as texts, in call order (it may change them), and the result
// map; returns the value of the call in the script.
using BuiltinFunction = std::function<int(std::vector<CStdString>& arguments, BuiltinResults& results)>;

// Function name -> function. Registration uses the map's plain insert, so a name that is
// already registered keeps its first function.
using BuiltinFunctionRegistry = std::map<CStdString, BuiltinFunction>;
