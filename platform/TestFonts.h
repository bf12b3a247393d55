#pragma once
// A writer of TrueType font files for tests, fixtures and fuzz seeds (the program only reads
// them): an offset table, a few table records and a "name" table with the given records in
// the given order. The font has no glyphs; only the name table is meant to be read.

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct FontNameRecord {
    std::uint16_t platform = 1;  // 1 Macintosh (8-bit text), 3 Windows (UTF-16BE)
    std::uint16_t encoding = 0;
    std::uint16_t language = 0;
    std::uint16_t nameId = 1;
    std::string text;  // stored as given; utf16be() makes the Windows form
};

// A TrueType 1.0 file whose "name" table holds the records in order, after a "head" table
// record (so the name table is not the first one looked at).
std::string makeTrueTypeFont(const std::vector<FontNameRecord>& records);
// The usual pair of a font: family and subfamily as Windows (UTF-16) records first, then as
// Macintosh records, as font tools write them.
std::string makeTrueTypeFont(const std::string& family, const std::string& subfamily);
// Latin text as UTF-16BE bytes.
std::string utf16be(const std::string& latin);

}  // namespace plat
