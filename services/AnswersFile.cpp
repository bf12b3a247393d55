/*
 * Turns printer and driver names into INI entries on saving and back into names on loading.
 * encodeName and decodeName are the two directions; read and write apply them around IniFile's own
 * reading and writing, to the sections holdsNames picks. Between the two the model carries plain
 * names, so read has to tell names the model already held from entries the file brought in, and
 * write encodes into a separate IniFile.
 */
#include "services/AnswersFile.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "foundation/IniFile.h"

namespace AnswersFile {

namespace {

// The size test keeps a lone double quote, which is both first and last character, from counting
// as quoted.
bool quoted(const CStdString& text) { return text.size() >= 2 && text.front() == '"' && text.back() == '"'; }

bool escaped(char c) {
    // Compared as unsigned, since a byte from 0x80 up can be negative as a char and would then
    // pass for a control character.
    const auto byte = static_cast<unsigned char>(c);
    return c == '%' || c == '=' || byte < 0x20 || byte == 0x7F;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

CStdString encodeName(const CStdString& name) {
    if (!quoted(name) && IniFile::HoldsName(name)) return name;
    static const char kDigits[] = "0123456789ABCDEF";
    CStdString entry = "\"";
    for (char c : name) {
        if (!escaped(c)) {
            entry += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        entry += '%';
        entry += kDigits[byte >> 4];
        entry += kDigits[byte & 0xF];
    }
    entry += '"';
    return entry;
}

CStdString decodeName(const CStdString& entry) {
    if (!quoted(entry)) return entry;
    CStdString name;
    for (std::size_t i = 1; i + 1 < entry.size(); ++i) {
        // The closing quote is at size - 1, so i + 3 < size keeps both digits in front of it. In
        // "Lab%3DColour", quotes included, the "%" is at index 4, and "3" and "D" give 3 * 16 + 13
        // = 61, which is "=".
        const int high = entry[i] == '%' && i + 3 < entry.size() ? hexDigit(entry[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(entry[i + 2]) : -1;
        if (low < 0) {
            name += entry[i];
            continue;
        }
        name += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return name;
}

namespace {

bool holdsNames(const IniSection& section) {
    const CStdString name = section.GetName();
    return name.EqualsNoCase(kPrintersSection) || name.EqualsNoCase(kDriversSection);
}

}  // namespace

bool read(IniFile& answers, const CStdString& path) {
    // What the model held before are names already; what the file adds are entries.
    std::map<const IniSection*, std::vector<CStdString>> names;
    for (std::size_t i = 0; i < answers.GetSectionCount(); ++i) {
        const IniSection* section = answers.GetSectionAt(i);
        if (!holdsNames(*section)) continue;
        for (const auto& pair : IniPairs(section)) names[section].push_back(pair.name);
    }
    if (!answers.Read(path)) return false;
    for (std::size_t i = 0; i < answers.GetSectionCount(); ++i) {
        IniSection& section = *answers.GetSectionAt(i);
        if (!holdsNames(section)) continue;
        // A section that had no names before gets an empty list here, so whatever it holds now
        // counts as entries.
        const std::vector<CStdString>& held = names[&section];
        const auto entry = [&](const CStdString& name) {
            return std::none_of(held.begin(), held.end(), [&](const CStdString& h) { return h.EqualsNoCase(name); });
        };
        std::vector<IniPairs::Pair> pairs;
        bool plain = true;
        for (const auto& pair : IniPairs(section)) {
            // Copied out first, because the loops below remove and add values in the section
            // itself.
            pairs.push_back(pair);
            plain = plain && (!entry(pair.name) || decodeName(pair.name) == pair.name);
        }
        // Leaves the section untouched when decoding would change none of its names.
        if (plain) continue;
        // Every pair again, in its place.
        for (const auto& pair : pairs) section.RemoveValue(pair.name);
        for (const auto& pair : pairs)
            section.AddValue(entry(pair.name) ? decodeName(pair.name) : pair.name, pair.value);
    }
    return true;
}

bool write(IniFile& answers, const CStdString& path) {
    bool encoded = false;
    for (std::size_t i = 0; i < answers.GetSectionCount() && !encoded; ++i) {
        const IniSection& section = *answers.GetSectionAt(i);
        if (!holdsNames(section)) continue;
        // A UTF-16 file holds fewer names as they are: not one with a NUL, nor a byte its code
        // page lacks.
        for (const auto& [name, value] : IniPairs(section))
            encoded = encoded || encodeName(name) != name || !IniFile::HoldsName(name, answers.GetEncoding());
    }
    // Names as they are: the model is the file, in its own encoding.
    if (!encoded) return answers.Write(path);
    // Else an ANSI file, which holds every byte of an encoded name.
    IniFile file;
    for (std::size_t i = 0; i < answers.GetSectionCount(); ++i) {
        const IniSection& section = *answers.GetSectionAt(i);
        auto copy = std::make_unique<IniSection>(section.GetName());
        for (const auto& [name, value] : IniPairs(section))
            copy->AddValue(holdsNames(section) ? encodeName(name) : name, value);
        // AddSection takes a plain pointer, so the unique_ptr has to give up its section here.
        file.AddSection(copy.release());
    }
    return file.Write(path);
}

}  // namespace AnswersFile
