/*
 * Assembles a small TrueType file in memory, its numbers big-endian. Name records and their text
 * grow in separate strings that are joined into one table, placed behind the file header and a
 * zero-filled head table. The family and subfamily overload only builds four records and passes
 * them on.
 */
#include "platform/TestFonts.h"

namespace plat {

namespace {

void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

}  // namespace

std::string utf16be(const std::string& latin) {
    std::string out;
    for (char c : latin) put16(out, static_cast<unsigned char>(c));
    return out;
}

std::string makeTrueTypeFont(const std::vector<FontNameRecord>& records) {
    std::string strings, name;
    put16(name, 0);  // format
    put16(name, static_cast<std::uint32_t>(records.size()));
    // Offset of the text from the table's start: 6 header bytes plus 12 per record, so 54 for four
    // records.
    put16(name, static_cast<std::uint32_t>(6 + 12 * records.size()));
    for (const auto& r : records) {
        put16(name, r.platform);
        put16(name, r.encoding);
        put16(name, r.language);
        put16(name, r.nameId);
        put16(name, static_cast<std::uint32_t>(r.text.size()));
        // Taken before the text is appended, so it is where this record's text starts within the
        // strings.
        put16(name, static_cast<std::uint32_t>(strings.size()));
        strings += r.text;
    }
    name += strings;

    const std::string head(54, '\0');
    // 12 header bytes plus two 16-byte records make 44, where head starts; name follows at 44 + 54
    // = 98.
    const std::uint32_t directory = 12 + 2 * 16;
    std::string out;
    put16(out, 1);  // version 1.0
    put16(out, 0);
    put16(out, 2);  // tables
    put16(out, 32);
    put16(out, 1);
    put16(out, 0);
    out += "head";
    put32(out, 0);
    put32(out, directory);
    put32(out, static_cast<std::uint32_t>(head.size()));
    out += "name";
    put32(out, 0);
    put32(out, directory + static_cast<std::uint32_t>(head.size()));
    put32(out, static_cast<std::uint32_t>(name.size()));
    out += head;
    out += name;
    return out;
}

std::string makeTrueTypeFont(const std::string& family, const std::string& subfamily) {
    return makeTrueTypeFont({
        {3, 1, 0x409, 1, utf16be(family)},
        {3, 1, 0x409, 2, utf16be(subfamily)},
        {1, 0, 0, 1, family},
        {1, 0, 0, 2, subfamily},
    });
}

}  // namespace plat
