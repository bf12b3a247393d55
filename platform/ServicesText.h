#pragma once
// Lists kept as one text in the machine store (dependencies, driver files, printer ports).

#include <string>
#include <vector>

namespace plat {

// The non-empty parts of a text cut at a separator, blanks around each part removed.
inline std::vector<std::string> splitText(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find(separator, i);
        if (j == std::string::npos) j = text.size();
        std::string part = text.substr(i, j - i);
        while (!part.empty() && part.front() == ' ') part.erase(0, 1);
        while (!part.empty() && part.back() == ' ') part.pop_back();
        if (!part.empty()) out.push_back(part);
        i = j + 1;
    }
    return out;
}

inline std::string joinText(const std::vector<std::string>& parts, char separator) {
    std::string out;
    for (const auto& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += separator;
        out += p;
    }
    return out;
}

}  // namespace plat
