#pragma once
// ASCII-only case rules, as Windows compares file, key and setting names: only A-Z and a-z
// change, whatever the locale.

#include <string>
#include <string_view>

namespace plat {

constexpr char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
constexpr char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

inline std::string lowerCaseAscii(std::string text) {
    for (char& c : text) c = lowerAscii(c);
    return text;
}

inline bool equalsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

}  // namespace plat
