#pragma once
// The "name" table of a TrueType font file: the text of a name record by its ID (1 family,
// 2 subfamily). Records are taken in file order whatever their platform; a text is cut at its
// first NUL byte, so a UTF-16 name (whose first byte is 0 for Latin text) reads as empty and
// the search goes on to the next record with the ID. Every read is bounds-checked: a table or
// record that lies outside the file ends the search, and a text that runs past the end is
// taken as far as the file goes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class TrueTypeName {
    kMissing,   // no TrueType 1.0 file, no "name" table, or no record with the ID
    kEmpty,     // records with the ID exist, but none holds 8-bit text
    kFound,     // the first record with non-empty 8-bit text
};

// Reads up to `size` bytes at `offset` into `out`; returns how many it read.
using TrueTypeReadAt = std::function<std::size_t(std::uint64_t offset, void* out, std::size_t size)>;

TrueTypeName findTrueTypeName(const TrueTypeReadAt& readAt, std::uint16_t nameId, std::string& text);
TrueTypeName findTrueTypeName(std::string_view font, std::uint16_t nameId, std::string& text);
