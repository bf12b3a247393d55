#pragma once
// The machine's environment block and the session's names. Programs on the machine see a
// Windows environment (SystemRoot, ProgramFiles, TEMP...), kept in the store, never the host
// environment. Names compare ignoring case and keep the spelling they were first set with.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plat {

// The value of a variable; false with last error 203 when it is not set.
bool getEnvironmentVariable(const std::string& name, std::string& value);
// Sets a variable; an empty value removes it, as on Windows.
bool setEnvironmentVariable(const std::string& name, const std::string& value);
// ExpandEnvironmentStrings: replaces each %NAME% that is set by its value; a reference to a
// variable that is not set stays as written. Returns the characters needed including the
// terminator; the buffer is filled only when that fits `size` (otherwise call again with
// the size returned). 0 with last error 87 for a null buffer with a non-zero size.
std::uint32_t expandEnvironmentStrings(const std::string& source, char* buffer, std::uint32_t size);

// GetComputerName / GetUserName: the name when it fits a buffer of `bufferSize` characters,
// terminator included; otherwise false with last error 111 (computer) or 122 (user).
bool getComputerName(std::string& out, std::uint32_t bufferSize);
bool getUserName(std::string& out, std::uint32_t bufferSize);

}  // namespace plat
