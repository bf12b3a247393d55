/*
 * Checks that findTrueTypeName picks a name string by its ID from the bytes of a font file,
 * including damaged ones. Fonts are built in memory by makeTrueTypeFont and then changed at known
 * offsets, so each case differs from a working font in one place. The search goes from the table
 * directory to the name table, then through its records in file order until one gives text. The
 * result tells a missing ID apart from one whose records gave only empty text.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/TrueTypeNames.h"
#include "platform/TestFonts.h"

namespace {

using plat::FontNameRecord;
using plat::makeTrueTypeFont;
using plat::utf16be;

// Where makeTrueTypeFont puts things: the second table record, and the name table itself.
constexpr std::size_t kSecondTableRecord = 12 + 16;
// A 12-byte header, two 16-byte table records and the 54 bytes of the first table come before it,
// so the name table starts at byte 98.
constexpr std::size_t kNameTable = 12 + 2 * 16 + 54;

// The font is taken by value, so the shared base font stays unchanged for the other cases.
std::string withByte(std::string font, std::size_t at, char value) {
    font[at] = value;
    return font;
}

std::string patched(std::string font, const std::function<void(std::string&)>& change) {
    change(font);
    return font;
}

}  // namespace

TEST(TrueTypeNamesTest, FirstRecordWithTextWinsAcrossPlatforms) {
    const std::string usual = makeTrueTypeFont("Demo Sans", "Bold");
    // Text ends at its first NUL. Big-endian UTF-16 for "Wide" begins with a zero byte and so
    // reads as empty, and the search moves on. That is why the usual font yields its later 8-bit
    // record although UTF-16 ones come first.
    struct Case {
        const char* name;
        std::string font;
        std::uint16_t id;
        TrueTypeName result;
        const char* text;
    } cases[] = {
        {"family of a usual font (UTF-16 records first)", usual, 1, TrueTypeName::kFound, "Demo Sans"},
        {"subfamily", usual, 2, TrueTypeName::kFound, "Bold"},
        {"no record with the ID", usual, 4, TrueTypeName::kMissing, ""},
        {"a Macintosh record before a Windows one wins",
         makeTrueTypeFont({{1, 0, 0, 1, "Mac Name"}, {3, 1, 0x409, 1, "Windows Name"}}), 1, TrueTypeName::kFound,
         "Mac Name"},
        {"8-bit text in a Windows record is taken as it stands",
         makeTrueTypeFont({{3, 1, 0x409, 1, "Plain"}, {1, 0, 0, 1, "Later"}}), 1, TrueTypeName::kFound, "Plain"},
        {"UTF-16 names only: met, but empty", makeTrueTypeFont({{3, 1, 0x409, 1, utf16be("Wide")}}), 1,
         TrueTypeName::kEmpty, ""},
        {"a text is cut at its first NUL", makeTrueTypeFont({{1, 0, 0, 1, std::string("Ab\0cd", 5)}}), 1,
         TrueTypeName::kFound, "Ab"},
        {"an empty text is passed over", makeTrueTypeFont({{1, 0, 0, 1, ""}, {1, 0, 0, 1, "Next"}}), 1,
         TrueTypeName::kFound, "Next"},
        {"no name records", makeTrueTypeFont(std::vector<FontNameRecord>{}), 1, TrueTypeName::kMissing, ""},
        {"the tag is compared ignoring case",
         patched(usual, [](std::string& f) { f.replace(kSecondTableRecord, 4, "NAME"); }), 1, TrueTypeName::kFound,
         "Demo Sans"},
        {"a tag cut by a NUL is no name tag", withByte(usual, kSecondTableRecord + 3, '\0'), 1, TrueTypeName::kMissing,
         ""},
        {"an empty tag ends the directory", withByte(usual, 12, '\0'), 1, TrueTypeName::kMissing, ""},
    };
    for (const auto& c : cases) {
        // The old text must be replaced even when nothing is found, so a caller never sees the
        // name from an earlier search.
        std::string text = "stale";
        EXPECT_EQ(findTrueTypeName(c.font, c.id, text), c.result) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

// Damaged and foreign files: every read stays inside the file.
TEST(TrueTypeNamesTest, DamagedFilesAreReadOnlyAsFarAsTheyGo) {
    const std::string usual = makeTrueTypeFont("Demo Sans", "Bold");
    // Two of the four letters of "Tail" are cut off while the record still claims four, so "Ta" is
    // what remains.
    const std::string storageAndBeyond = patched(makeTrueTypeFont({{1, 0, 0, 1, "Tail"}}), [](std::string& f) {
        f.resize(f.size() - 2);  // the text runs past the end
    });
    // In a table record the offset starts at byte 8, so 0x7F there points far past the end. In a
    // name record the string offset starts at byte 10, after the 6-byte table header. The cut at 6
    // + 12 + 5 leaves one whole record and part of a second. Inflated counts do no harm because a
    // usable record is met before the real ones run out.
    struct Case {
        const char* name;
        std::string font;
        TrueTypeName result;
        const char* text;
    } cases[] = {
        {"empty file", "", TrueTypeName::kMissing, ""},
        {"offset table cut short", usual.substr(0, 11), TrueTypeName::kMissing, ""},
        {"version 2.0", withByte(usual, 1, 2), TrueTypeName::kMissing, ""},
        {"an OpenType file with outlines ('OTTO')", patched(usual, [](std::string& f) { f.replace(0, 4, "OTTO"); }),
         TrueTypeName::kMissing, ""},
        {"table directory cut short", usual.substr(0, kSecondTableRecord + 10), TrueTypeName::kMissing, ""},
        {"name table past the end", withByte(usual, kSecondTableRecord + 8, 0x7F), TrueTypeName::kMissing, ""},
        {"name records cut short after a UTF-16 family", usual.substr(0, kNameTable + 6 + 12 + 5), TrueTypeName::kEmpty,
         ""},
        {"a text past the end is taken as far as the file goes", storageAndBeyond, TrueTypeName::kFound, "Ta"},
        {"a string offset past the end reads as empty",
         patched(makeTrueTypeFont({{1, 0, 0, 1, "Gone"}}), [](std::string& f) { f[kNameTable + 6 + 10] = '\x7F'; }),
         TrueTypeName::kEmpty, ""},
        {"a count larger than the records there", withByte(usual, kNameTable + 2, 0x7F), TrueTypeName::kFound,
         "Demo Sans"},
        {"65535 tables claimed", patched(usual, [](std::string& f) { f[4] = f[5] = '\xFF'; }), TrueTypeName::kFound,
         "Demo Sans"},
    };
    for (const auto& c : cases) {
        std::string text;
        // The search is for ID 1, the family name, in all of these cases.
        EXPECT_EQ(findTrueTypeName(c.font, 1, text), c.result) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}
