/*
 * Tests how a script file becomes sections of lines and how values are looked up in them. Files
 * are written to the test machine, loaded with CGFFile::Load, and checked section by section or
 * through FindSection and GetValue. The lookup rules are also checked on sections built by hand,
 * without a file.
 */
#include <gtest/gtest.h>

#include "platform/TestMachine.h"
#include "script/CGFFile.h"

namespace {

struct Line {
    std::string section;
    std::vector<std::string> lines;
};

std::vector<Line> contents(const CGFFile& file) {
    std::vector<Line> out;
    for (const auto& section : file.GetSections())
        out.push_back({section->GetName(), {section->GetLines().begin(), section->GetLines().end()}});
    return out;
}

// EXPECT_EQ on two std::vector<Line> compares their elements with this operator, which
// argument-dependent lookup finds in Line's namespace.
bool operator==(const Line& a, const Line& b) { return a.section == b.section && a.lines == b.lines; }

TEST(CGFFile, LinesAreTrimmedCommentsAndBlanksDroppedAndHeadersOpenSections) {
    plat::TestMachine machine;
    machine.writeFile("C:\\s\\main.cgf",
                      "stray line before any header\r\n"
                      "; comment\r\n"
                      "  [Main.Load]  \r\n"
                      "\tShowWindow(A,1)   \r\n"
                      "\r\n"
                      "   \r\n"
                      "# another comment\n"
                      "x = 1 ; note\n"
                      "[ Main ]\n"
                      "[]\n"
                      "[A]\n"
                      "first\n"
                      "[a]\n"
                      "second");
    CGFFile file;
    ASSERT_TRUE(file.Load("C:\\s\\main.cgf"));
    const std::vector<Line> expected = {
        {"Main.Load", {"ShowWindow(A,1)", "x = 1 ; note"}},
        {" Main ", {}},
        {"", {}},
        {"A", {"first"}},
        {"a", {"second"}},
    };
    EXPECT_EQ(contents(file), expected);

    EXPECT_EQ(file.FindSection("main.load"), file.GetSections()[0].get());
    EXPECT_EQ(file.FindSection("Main"), nullptr);  // its name keeps the blanks
    EXPECT_EQ(file.FindSection("A")->GetLines().front(), "first");
    CStdString value;
    // The line is split at "=" and both sides are trimmed. A ";" starts a comment only at the
    // start of a line, so "; note" belongs to the value.
    EXPECT_TRUE(file.GetValue("MAIN.LOAD", "x", value));
    EXPECT_EQ(value, "1 ; note");
}

TEST(CGFFile, Utf16FilesAreReadAsNarrowTextAndMissingFilesAddNothing) {
    plat::TestMachine machine;
    const std::string narrow = "[ScriptVersion]\r\nVersion=1.0\r\n";
    std::string wide = "\xFF\xFE";
    // Braces make a two-character string, the character and a zero byte, low byte first as the FF
    // FE mark says. Parentheses would mean a count and a fill character.
    for (char c : narrow) wide += std::string{c, '\0'};
    machine.writeFile("C:\\s\\wide.cgf", wide);
    machine.writeFile("C:\\s\\only-comments.cgf", "; a\r\n\r\n# b\r\nline\r\n");

    CGFFile file;
    ASSERT_TRUE(file.Load("C:\\s\\wide.cgf"));
    CStdString value;
    EXPECT_TRUE(file.GetValue("scriptversion", "version", value));
    EXPECT_EQ(value, "1.0");

    // Emptied first, so that sections from wide.cgf can't be mistaken for something the next two
    // loads added.
    file.Clear();
    EXPECT_FALSE(file.Load("C:\\s\\missing.cgf"));
    EXPECT_TRUE(file.GetSections().empty());
    // True means the file was read; "line" stands before any header and opens no section.
    EXPECT_TRUE(file.Load("C:\\s\\only-comments.cgf"));
    EXPECT_TRUE(file.GetSections().empty());
}

TEST(CGFFile, KeyValueLookups) {
    struct Case {
        std::vector<std::string> lines;
        const char* key;
        bool found;
        const char* value;
    } cases[] = {
        {{"Version = \"1.0\""}, "version", true, "1.0"},
        {{"Version"}, "Version", true, ""},            // no "=": all key, empty value
        {{"=5", "Version=2"}, "Version", true, "2"},   // "=5" is never a value
        {{"=5"}, "", false, ""},
        {{"Other=1", "VERSION=0.1", "Version=9"}, "version", true, "0.1"},
        {{"Other=1"}, "Version", false, ""},
        {{"Version=\" quoted twice \""}, "Version", true, "quoted twice"},
    };
    for (const auto& c : cases) {
        CGFFileSection section("ScriptVersion");
        for (const auto& line : c.lines) section.AddLine(line);
        // A failed lookup must empty the value, and this text would show if it didn't.
        CStdString value = "left over";
        EXPECT_EQ(CGFFile::GetSectionValue(&section, c.key, value), c.found) << c.lines.front();
        EXPECT_EQ(value, c.value) << c.lines.front();
    }
    CStdString value = "left over";
    EXPECT_FALSE(CGFFile::GetSectionValue(nullptr, "Version", value));
    EXPECT_EQ(value, "");
}

}  // namespace
