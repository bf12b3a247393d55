#pragma once
// Reads the [Version] section of an INF file as the device-setup library does for its class
// questions: ANSI text or UTF-16LE with its byte-order mark, ";" comments, a value in double
// quotes or a %key% taken from the [Strings] section.

#include <string>

namespace plat {

// The value of a name in [Version] (names and section names ignore case); false when absent.
bool readInfVersionValue(const std::string& bytes, const std::string& name, std::string& value);
// "Class" and "ClassGUID"; false when the file names neither.
bool readInfClass(const std::string& bytes, std::string& className, std::string& classGuid);

}  // namespace plat
