#pragma once
// For the test libraries: the folder the library was loaded from (its calls are written to a
// file there, which tests read through the machine), and that file's one-line appends.

#include <dlfcn.h>

#include <fstream>
#include <string>

namespace testlib {

inline std::string besideLibrary(const char* fileName) {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&besideLibrary), &info) || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + fileName;
}

inline void recordCall(const char* fileName, const std::string& line) {
    std::ofstream(besideLibrary(fileName), std::ios::app) << line << "\n";
}

// The first line of a file beside the library, or the fallback.
inline std::string settingBeside(const char* fileName, const std::string& fallback) {
    std::ifstream in(besideLibrary(fileName));
    std::string line;
    return std::getline(in, line) ? line : fallback;
}

}  // namespace testlib
