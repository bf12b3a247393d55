#include "platform/InfVersion.h"

#include <map>

#include "platform/Paths.h"

namespace plat {

namespace {

// UTF-16LE text with its mark becomes single bytes; characters past 0xFF become "?", which
// no name the callers ask for contains.
std::string narrowed(const std::string& bytes) {
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xFE)
        return bytes;
    std::string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const unsigned value = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        text += value <= 0xFF ? static_cast<char>(value) : '?';
    }
    return text;
}

std::string trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
    return text.substr(begin, end - begin);
}

// A value as the library reads it: the text before a ";" outside quotes, trimmed, with
// quoted parts unquoted ("" inside quotes is one quote).
std::string valueText(const std::string& raw) {
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"') {
            if (quoted && i + 1 < raw.size() && raw[i + 1] == '"') {
                out += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ';' && !quoted) {
            break;
        } else {
            out += c;
        }
    }
    return trimmed(out);
}

using Section = std::map<std::string, std::string>;  // by lower-cased name, first line wins

// The [Version] and [Strings] sections of the text.
void readSections(const std::string& bytes, Section& version, Section& strings) {
    const std::string text = narrowed(bytes);
    Section* current = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const std::size_t close = line.find(']');
            const std::string name = lowerCaseAscii(trimmed(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            current = name == "version" ? &version : name == "strings" ? &strings : nullptr;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!current || equals == std::string::npos) continue;
        const std::string name = lowerCaseAscii(trimmed(line.substr(0, equals)));
        if (!name.empty()) current->emplace(name, valueText(line.substr(equals + 1)));
    }
}

// A value that is one %key% is the key's text in [Strings]; an unknown key stays as it is.
std::string substituted(const std::string& value, const Section& strings) {
    if (value.size() < 3 || value.front() != '%' || value.back() != '%') return value;
    const auto it = strings.find(lowerCaseAscii(value.substr(1, value.size() - 2)));
    return it == strings.end() ? value : it->second;
}

}  // namespace

bool readInfVersionValue(const std::string& bytes, const std::string& name, std::string& value) {
    Section version, strings;
    readSections(bytes, version, strings);
    const auto it = version.find(lowerCaseAscii(name));
    if (it == version.end()) return false;
    value = substituted(it->second, strings);
    return true;
}

bool readInfClass(const std::string& bytes, std::string& className, std::string& classGuid) {
    Section version, strings;
    readSections(bytes, version, strings);
    const auto name = version.find("class");
    const auto guid = version.find("classguid");
    className = name == version.end() ? std::string() : substituted(name->second, strings);
    classGuid = guid == version.end() ? std::string() : substituted(guid->second, strings);
    return !className.empty() || !classGuid.empty();
}

}  // namespace plat
