/*
 * Looks up one entry of a TrueType font's name table, such as a family name, reading only the
 * pieces it needs through a callback. The search goes from the file header to the table directory,
 * from there to the name table, and through its records to the stored text. The string_view
 * overload wraps a font in memory in such a callback and runs the same search. A result of kEmpty
 * means that records with the id exist but none gave text.
 */
#include "foundation/TrueTypeNames.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::uint16_t be16(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t be32(const unsigned char* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// Exactly `size` bytes at `offset`, or false.
bool readExactly(const TrueTypeReadAt& readAt, std::uint64_t offset, unsigned char* out, std::size_t size) {
    // A short read counts as a failure, so no caller works on a half-filled record.
    return readAt(offset, out, size) == size;
}

bool isNameTag(const unsigned char* tag) {
    static const char kName[] = "name";
    for (int i = 0; i < 4; ++i) {
        unsigned char c = tag[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        if (c != static_cast<unsigned char>(kName[i])) return false;
    }
    return true;
}

}  // namespace

TrueTypeName findTrueTypeName(const TrueTypeReadAt& readAt, std::uint16_t nameId, std::string& text) {
    text.clear();
    unsigned char header[12];
    if (!readExactly(readAt, 0, header, sizeof header)) return TrueTypeName::kMissing;
    // Only files starting with 00 01 00 00 are searched; an OpenType font starting with "OTTO"
    // ends here as kMissing.
    if (be16(header) != 1 || be16(header + 2) != 0) return TrueTypeName::kMissing;
    const std::uint16_t tables = be16(header + 4);

    std::uint64_t nameTable = 0;
    bool haveName = false;
    for (std::uint16_t i = 0; i < tables && !haveName; ++i) {
        unsigned char record[16];
        // The directory follows the 12-byte header in 16-byte records, so record 2 starts at 12 +
        // 32 = 44.
        if (!readExactly(readAt, 12 + 16ull * i, record, sizeof record)) return TrueTypeName::kMissing;
        if (record[0] == 0) return TrueTypeName::kMissing;  // an empty tag ends the directory
        // The tag is read up to a NUL: "nam\0" is no "name".
        if (std::memchr(record, 0, 4) == nullptr && isNameTag(record)) {
            // Bytes 8 to 11 of the record hold the table's offset from the start of the file.
            nameTable = be32(record + 8);
            haveName = true;
        }
    }
    if (!haveName) return TrueTypeName::kMissing;

    unsigned char tableHeader[6];
    if (!readExactly(readAt, nameTable, tableHeader, sizeof tableHeader)) return TrueTypeName::kMissing;
    const std::uint16_t count = be16(tableHeader + 2);
    // The text area's offset counts from the start of the name table, and each record's text
    // offset counts from this area.
    const std::uint64_t storage = nameTable + be16(tableHeader + 4);
    if (count == 0) return TrueTypeName::kMissing;

    bool met = false;
    std::vector<char> buffer;
    for (std::uint16_t i = 0; i < count; ++i) {
        unsigned char record[12];
        // A cut-off record ends the search without discarding met, so an id already seen still
        // gives kEmpty.
        if (!readExactly(readAt, nameTable + 6 + 12ull * i, record, sizeof record)) break;
        if (be16(record + 6) != nameId) continue;
        met = true;
        const std::uint16_t length = be16(record + 8);
        buffer.assign(length, 0);
        // A short read is accepted here and the bytes that came are used. The callback must not
        // report more than length, as the search below trusts that count.
        const std::size_t got = length ? readAt(storage + be16(record + 10), buffer.data(), length) : 0;
        const std::size_t end = std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got), '\0') -
                                buffer.begin();
        // Platform and encoding are not looked at. Text stops at the first zero byte, so a UTF-16
        // "Arial", stored as 00 41 and so on, has length 0 and the search moves on to the next
        // record with this id.
        if (end > 0) {
            text.assign(buffer.data(), end);
            return TrueTypeName::kFound;
        }
    }
    return met ? TrueTypeName::kEmpty : TrueTypeName::kMissing;
}

TrueTypeName findTrueTypeName(std::string_view font, std::uint16_t nameId, std::string& text) {
    return findTrueTypeName(
        [font](std::uint64_t offset, void* out, std::size_t size) -> std::size_t {
            if (offset >= font.size()) return 0;
            // Clips at the end of the font: 12 bytes asked for at offset 95 of a 100-byte font
            // give 5, which readExactly then rejects.
            const std::size_t n = std::min<std::uint64_t>(size, font.size() - offset);
            std::memcpy(out, font.data() + offset, n);
            return n;
        },
        nameId, text);
}
