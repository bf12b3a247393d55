#pragma once
// Built-in variables: a name between dollar signs ("$WINDOWS_DIR$") stands for a value that
// describes the running system. Nothing is cached; every call asks the system again.

#include "foundation/CStdStr.h"

// The text with every dollar-delimited name replaced by its value (a name outside the table
// by nothing). Inserted values are not scanned again; a single or last unpaired "$" stays.
CStdString replaceVariables(const CStdString& text);

// The value of one variable, named without the dollar signs, ignoring case; "" for any
// other name.
CStdString getVariableValue(const CStdString& name);
