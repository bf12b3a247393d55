#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/IniFile.h"
#include "foundation/tests/IniFileTestSupport.h"
#include "platform/AsciiCase.h"
#include "platform/TestMachine.h"

namespace {

using namespace std::string_literals;
using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs walk(IniSection& section) {
    Pairs out;
    CStdString name, value;
    for (bool more = section.First(); more && section.GetCurrentValue(name, value); section.Next())
        out.emplace_back(name, value);
    return out;
}

Pairs walkWithDups(IniSection& section) {
    Pairs out;
    CStdString name, value;
    while (section.GetCurrentValueWithDups(name, value)) {
        out.emplace_back(name, value);
        section.Next();
    }
    return out;
}

std::vector<std::string> sectionNames(const IniFile& ini) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < ini.GetSectionCount(); ++i) names.push_back(ini.GetSectionAt(i)->GetName());
    return names;
}

}  // namespace

TEST(IniFileTest, SplitNameValueAndUnquote) {
    struct Case {
        const char* line;
        bool ok;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"a=1", true, "a", "1"},
        {"  a  =  1 ; note ", true, "  a", "1 ; note"},  // the caller trims the line's left side
        {"a=b=c", true, "a", "b=c"},
        {"bare line ", true, "bare line", ""},
        {"=value", false, "", ""},
        {"a=\"quoted\"", true, "a", "quoted"},
        {"a= \" padded \" ", true, "a", " padded "},  // no trimming after the quotes go
        {"a=\"x\"y\"", true, "a", "x\"y"},
        {"a=\"", true, "a", "\""},
        {"a='single'", true, "a", "'single'"},
        {"a=\"\"", true, "a", ""},
    };
    for (const auto& c : cases) {
        CStdString name = "n", value = "v";
        EXPECT_EQ(splitNameValue(c.line, name, value), c.ok) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
    CStdString text = "  \"\"a\"\"  ";
    trimAndUnquote(text);
    EXPECT_EQ(text, "\"a\"");
}

TEST(IniFileTest, MakeListKeyName) {
    const std::pair<int, const char*> cases[] = {{1, "KEY#001"}, {9, "KEY#009"},   {10, "KEY#010"},
                                                 {42, "KEY#042"}, {100, "KEY#100"}, {1234, "KEY#1234"}};
    for (const auto& [number, expected] : cases) {
        CStdString name;
        IniFile::MakeListKeyName(number, name);
        EXPECT_EQ(name, expected);
    }
}

TEST(IniFileTest, ReadsSectionsCommentsAndRepeatsAndLogsBadLines) {
    plat::TestMachine tm;
    LogCapture log(tm);
    tm.writeFile("C:\\t\\a.ini",
                 "orphan=1\r\n"                // line 1: before any header
                 "\r\n"                        // 2
                 "; comment\r\n"               // 3
                 "[  First  ]\r\n"             // 4
                 "   # indented comment\r\n"   // 5
                 "Name = one ; not a comment\r\n"
                 "=lost\r\n"                   // 7
                 "[ ]\r\n"                     // 8: empty name, the current section stays
                 "other=2\r\n"
                 "[second\r\n"                 // a pair whose name begins with the bracket
                 "[FIRST]\r\n"                 // the same section again
                 "NAME=three\r\n"
                 "bare\n");
    IniFile ini;
    ASSERT_TRUE(ini.Read("C:\\t\\a.ini"));
    EXPECT_EQ(sectionNames(ini), std::vector<std::string>{"First"});
    IniSection* first = ini.GetSection("first");
    ASSERT_NE(first, nullptr);
    // The repeats walk first: a plain walk's Next() moves its cursor too.
    EXPECT_EQ(walkWithDups(*first),
              (Pairs{{"Name", "one ; not a comment"}, {"other", "2"}, {"[second", ""}, {"NAME", "three"}, {"bare", ""}}));
    EXPECT_EQ(walk(*first), (Pairs{{"Name", "three"}, {"other", "2"}, {"[second", ""}, {"bare", ""}}));
    EXPECT_EQ(ini.GetValue("FIRST", "name"), "three");
    EXPECT_EQ(ini.GetValue("missing", "name"), "");
    EXPECT_EQ(log.text(),
              "IniFile::Read C:\\t\\a.ini [line 1]: Data found that does not belong to any section\r\n"
              "IniFile::Read C:\\t\\a.ini [line 7]: Could not parse name=value line\r\n"
              "IniFile::Read C:\\t\\a.ini [line 8]: Empty section\r\n");

    // Reading adds to what the model holds; a missing file changes nothing.
    tm.writeFile("C:\\t\\b.ini", "[Second]\r\nx=1\r\n[first]\r\nname=four\r\n");
    EXPECT_TRUE(ini.Read("C:\\t\\b.ini"));
    EXPECT_FALSE(ini.Read("C:\\t\\none.ini"));
    EXPECT_EQ(sectionNames(ini), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(ini.GetValue("first", "NAME"), "four");
    EXPECT_EQ(ini.GetFileName(), "");
}

TEST(IniFileTest, WritesTheExactFormat) {
    plat::TestMachine tm;
    tm.writeFile("C:\\t\\in.ini",
                 "[S1]\n"
                 "b = \"two\"\n"
                 "a=1\n"
                 "B=2nd\n"
                 "bare\n"
                 "[Empty]\n"
                 "[s1]\n"
                 "c=3\n");
    IniFile ini;
    ASSERT_TRUE(ini.Read("C:\\t\\in.ini"));
    ini.SetValue("New", "k", "v");
    ASSERT_TRUE(ini.Write("C:\\t\\out.ini"));
    EXPECT_EQ(tm.readFile("C:\\t\\out.ini"),
              "[S1]\r\nb=2nd\r\na=1\r\nbare=\r\nc=3\r\n\r\n"
              "[Empty]\r\n\r\n"
              "[New]\r\nk=v\r\n\r\n");
    EXPECT_EQ(ini.GetEncoding(), IniFile::kAnsi);
}

namespace {

// A section that hides one name and rewrites the others, as a derived section may.
class FilteringSection : public IniSection {
public:
    using IniSection::IniSection;
    bool GetValue(const CStdString& name, CStdString& value) const override {
        if (name.EqualsNoCase("hidden") || !IniSection::GetValue(name, value)) return false;
        value += "!";
        return true;
    }
};

}  // namespace

TEST(IniFileTest, DerivedSectionsDecideWhatIsWritten) {
    plat::TestMachine tm;
    std::filesystem::create_directories(tm.host("C:\\t"));
    IniFile ini;
    auto* section = new FilteringSection("F");
    section->AddValue("a", "1");
    section->AddValue("hidden", "2");
    ini.AddSection(section);
    ASSERT_TRUE(ini.Write("C:\\t\\f.ini"));
    EXPECT_EQ(tm.readFile("C:\\t\\f.ini"), "[F]\r\na=1!\r\n\r\n");
}

TEST(IniFileTest, ListModeNamesBareLinesAndWritesThemBack) {
    plat::TestMachine tm;
    tm.writeFile("C:\\t\\list.ini",
                 "[Files]\r\n"
                 "a.dll\r\n"
                 "b.dll\r\n"
                 "word=\r\n"
                 "name=value\r\n"
                 "[Other]\r\n"
                 "x\r\n"
                 "[files]\r\n"
                 "c.dll\r\n");
    IniFile ini(1);
    ASSERT_TRUE(ini.Read("C:\\t\\list.ini"));
    IniSection* files = ini.GetSection("Files");
    ASSERT_NE(files, nullptr);
    // The second header starts at KEY#001 again: the map keeps the last value, the record both.
    EXPECT_EQ(walkWithDups(*files), (Pairs{{"KEY#001", "a.dll"},
                                          {"KEY#002", "b.dll"},
                                          {"KEY#003", "word"},
                                          {"name", "value"},
                                          {"KEY#001", "c.dll"}}));
    EXPECT_EQ(walk(*files), (Pairs{{"KEY#001", "c.dll"}, {"KEY#002", "b.dll"}, {"KEY#003", "word"}, {"name", "value"}}));
    EXPECT_EQ(ini.GetValue("Other", "KEY#001"), "x");
    ASSERT_TRUE(ini.Write("C:\\t\\out.ini"));
    EXPECT_EQ(tm.readFile("C:\\t\\out.ini"),
              "[Files]\r\nc.dll\r\nb.dll\r\nword\r\nname=value\r\n\r\n"
              "[Other]\r\nx\r\n\r\n");
}

TEST(IniFileTest, CursorsAndRemovedValues) {
    IniSection section("S");
    EXPECT_FALSE(section.First());
    section.AddValue("a", "1");
    section.AddValue("b", "2");
    section.AddValue("A", "3");
    section.AddValue("c", "4");

    // A walk with repeats stopped part-way continues there; First() does not rewind it.
    CStdString name, value;
    ASSERT_TRUE(section.GetCurrentValueWithDups(name, value));
    section.Next();
    EXPECT_EQ(walk(section), (Pairs{{"a", "3"}, {"b", "2"}, {"c", "4"}}));  // Next() also moved it
    EXPECT_FALSE(section.GetCurrentValueWithDups(name, value));

    IniSection fresh("S");
    fresh.AddValue("a", "1");
    fresh.AddValue("b", "2");
    fresh.AddValue("a", "3");
    ASSERT_TRUE(fresh.GetCurrentValueWithDups(name, value));
    fresh.Next();
    fresh.Next();
    EXPECT_TRUE(fresh.First());
    ASSERT_TRUE(fresh.GetCurrentValueWithDups(name, value));
    EXPECT_EQ(std::make_pair(std::string(name), std::string(value)), std::make_pair("a"s, "3"s));

    // Removal leaves the record of every pair and does not move the cursors.
    fresh.RemoveValue("A");
    EXPECT_FALSE(fresh.GetValue("a", value));
    EXPECT_EQ(walkWithDups(fresh), (Pairs{{"a", "3"}}));
    EXPECT_EQ(walk(fresh), (Pairs{{"b", "2"}}));
    fresh.AddValue("z", "9");
    EXPECT_EQ(walk(fresh), (Pairs{{"b", "2"}, {"z", "9"}}));
    value = "untouched";
    EXPECT_FALSE(fresh.GetValue("missing", value));
    EXPECT_EQ(value, "untouched");
}

// A pair walk has a position of its own: walks nest, the section's cursors stay where they
// were, the body changes only its copy and meets what it adds.
TEST(IniFileTest, PairWalksHaveAPositionOfTheirOwn) {
    IniSection section("S");
    section.AddValue("a", "1");
    section.AddValue("b", "2");
    section.AddValue("A", "3");

    Pairs crossed;
    for (auto& [outer, unused] : IniPairs(section))
        for (auto& [inner, value] : IniPairs(&section)) crossed.emplace_back(outer, inner + "=" + value);
    EXPECT_EQ(crossed, (Pairs{{"a", "a=3"}, {"a", "b=2"}, {"b", "a=3"}, {"b", "b=2"}}));

    ASSERT_TRUE(section.First());
    section.Next();
    for (auto& pair : IniPairs(section)) pair.value = "changed";
    CStdString name, value;
    ASSERT_TRUE(section.GetCurrentValue(name, value));
    EXPECT_EQ(std::make_pair(std::string(name), std::string(value)), std::make_pair("b"s, "2"s));
    ASSERT_TRUE(section.GetCurrentValueWithDups(name, value));
    EXPECT_EQ(std::make_pair(std::string(name), std::string(value)), std::make_pair("b"s, "2"s));

    Pairs seen;
    for (const auto& [entry, text] : IniPairs(section)) {
        seen.emplace_back(entry, text);
        if (entry == "b") section.AddValue("c", "4");
    }
    EXPECT_EQ(seen, (Pairs{{"a", "3"}, {"b", "2"}, {"c", "4"}}));
    EXPECT_TRUE(IniPairs(nullptr).begin() == IniPairs(nullptr).end());
}

// A section large enough to grow its name index several times, with names removed, added
// again in another spelling and changed, answers as a plain list of pairs does: look-ups,
// walks by place (which see each removal's gap closed at once), merges and writes.
TEST(IniFileTest, LargeSectionsAgreeWithAPlainListThroughRemovals) {
    plat::TestMachine tm;
    std::filesystem::create_directories(tm.host("C:\\t"));
    IniFile file;
    IniSection& section = *file.GetOrAddSection("S");
    Pairs model;  // the live names in order, each with its latest value
    const auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const auto place = [&](const std::string& name) {
        for (std::size_t i = 0; i < model.size(); ++i)
            if (lower(model[i].first) == lower(name)) return static_cast<int>(i);
        return -1;
    };
    const auto add = [&](const std::string& name, const std::string& value) {
        section.AddValue(name, value);
        if (const int i = place(name); i >= 0) model[i].second = value;
        else model.emplace_back(name, value);
    };
    for (int i = 0; i < 300; ++i) add("Name" + std::to_string(i), std::to_string(i));
    const auto pairWalk = [](const IniSection& walked) {
        Pairs pairs;
        for (const auto& [name, value] : IniPairs(walked)) pairs.emplace_back(name, value);
        return pairs;
    };
    for (int i = 0; i < 300; i += 3) {
        section.RemoveValue("NAME" + std::to_string(i));
        model.erase(model.begin() + place("Name" + std::to_string(i)));
        if (i % 60 == 0) {
            EXPECT_EQ(pairWalk(section), model) << i;
        }
    }
    for (int i = 0; i < 300; i += 6) add("name" + std::to_string(i), "again");
    for (int i = 1; i < 300; i += 5) add("NAME" + std::to_string(i), "changed");
    section.RemoveValue("absent");

    EXPECT_EQ(walk(section), model);
    CStdString value;
    for (int i = 0; i < 310; ++i) {
        const std::string name = "nAmE" + std::to_string(i);
        const int at = place(name);
        EXPECT_EQ(section.GetValue(name, value), at >= 0) << name;
        if (at >= 0) { EXPECT_EQ(value, model[at].second) << name; }
    }
    EXPECT_EQ(section.GetValueCount(), model.size());

    for (int i = 2; i < 300; i += 7) {
        section.RemoveValue("Name" + std::to_string(i));
        if (const int at = place("Name" + std::to_string(i)); at >= 0) model.erase(model.begin() + at);
    }
    IniSection merged("M");
    merged.Merge(section, true);
    EXPECT_EQ(merged.GetValueCount(), model.size());
    for (const auto& [name, latest] : model) EXPECT_TRUE(merged.GetValue(name, value) && value == latest) << name;
    ASSERT_TRUE(file.Write("C:\\t\\large.ini"));
    IniFile back("C:\\t\\large.ini");
    ASSERT_NE(back.GetSection("S"), nullptr);
    EXPECT_EQ(walk(*back.GetSection("S")), model);
    EXPECT_EQ(pairWalk(section), model);

    // Emptied, then used again.
    for (const auto& [name, unused] : model) section.RemoveValue(name);
    EXPECT_EQ(section.GetValueCount(), 0u);
    EXPECT_FALSE(section.First());
    EXPECT_TRUE(pairWalk(section).empty());
    section.AddValue("Name5", "new");
    EXPECT_EQ(walk(section), (Pairs{{"Name5", "new"}}));
}

// A section as read (kept packed until its first change) answers as one built pair by pair:
// few pairs or many, names repeated or not, a header repeated, then changed.
TEST(IniFileTest, ReadSectionsAnswerAsBuiltOnes) {
    plat::TestMachine tm;
    std::string many;
    for (int i = 0; i < 40; ++i) many += "n" + std::to_string(i % 25) + "=" + std::to_string(i) + "\r\n";
    const std::string texts[] = {
        "[S]\r\na=1\r\n",
        "[S]\r\na=1\r\nb=2\r\nA=3\r\nc=\r\nB=4\r\n",
        "[S]\r\na=1\r\n[T]\r\nt=1\r\n[s]\r\nb=2\r\na=3\r\n",
        "[S]\r\n[T]\r\n[S]\r\nx=1\r\n",
        "[S]\r\n" + many,
    };
    const auto answers = [](IniSection& section) {
        Pairs out = walkWithDups(section);
        out.emplace_back("count", std::to_string(section.GetValueCount()));
        for (const auto& [name, value] : IniPairs(section)) {
            CStdString upper = name, found;
            upper.MakeUpper();
            out.emplace_back(name, section.GetValue(upper, found) ? std::string(found) : "missing");
        }
        const Pairs walked = walk(section);
        out.insert(out.end(), walked.begin(), walked.end());
        return out;
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        tm.writeFile("C:\\t\\r.ini", text);
        IniFile read("C:\\t\\r.ini");
        IniSection built("S");
        CStdString name, value;
        IniSection& section = *read.GetSection("S");
        while (section.GetCurrentValueWithDups(name, value)) {
            built.AddValue(name, value);
            section.Next();
        }
        IniFile fresh("C:\\t\\r.ini");
        IniSection& again = *fresh.GetSection("S");
        EXPECT_EQ(answers(again), answers(built));
        again.AddValue("a", "new");
        built.AddValue("a", "new");
        again.RemoveValue("b");
        built.RemoveValue("b");
        EXPECT_EQ(answers(again), answers(built));
    }
}

TEST(IniFileTest, MergeWalksTheOtherSectionInDescendingOrder) {
    IniSection from("from");
    for (const char* n : {"beta", "Alpha", "gamma", "_under", "Zed", "delta"}) from.AddValue(n, CStdString(n) + "!");
    IniSection into("into");
    into.AddValue("delta", "kept");
    into.Merge(from, false);
    // Case folds to lower case, so "_" sorts below the letters.
    EXPECT_EQ(walk(into), (Pairs{{"delta", "kept"},
                                 {"Zed", "Zed!"},
                                 {"gamma", "gamma!"},
                                 {"beta", "beta!"},
                                 {"Alpha", "Alpha!"},
                                 {"_under", "_under!"}}));
    into.Merge(from, true);
    CStdString value;
    ASSERT_TRUE(into.GetValue("DELTA", value));
    EXPECT_EQ(value, "delta!");
}

// Sections removed in any order, many names sharing their slots' neighbourhood and some names
// repeated: every other section is still found, the first of a repeated name first, and the
// order of the rest is kept.
TEST(IniFileTest, SectionsRemovedInAnyOrderLeaveEveryOtherOneFoundInItsPlace) {
    IniFile ini;
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) names.push_back("S" + std::to_string(i));
    for (const auto& name : names) ini.GetOrAddSection(name);
    for (int i = 0; i < 3000; i += 7) ini.AddSection(new IniSection("s" + std::to_string(i)));  // repeats
    std::vector<std::string> order = sectionNames(ini);
    // Every third name goes, in an order that jumps around the table.
    for (int step = 0; step < 3000; ++step) {
        const std::string name = "S" + std::to_string((step * 1777) % 3000);
        if ((step * 1777) % 3000 % 3 != 0) continue;
        ASSERT_EQ(ini.RemoveSection(name, false), nullptr);
        order.erase(std::find_if(order.begin(), order.end(),
                                 [&](const std::string& n) { return plat::equalsNoCaseAscii(n, name); }));
        ASSERT_EQ(sectionNames(ini), order) << "after " << name;
    }
    for (int i = 0; i < 3000; ++i) {
        const IniSection* found = ini.GetSection("s" + std::to_string(i));
        const bool removed = i % 3 == 0;
        ASSERT_EQ(found == nullptr, removed && i % 7 != 0) << i;
        // A repeat stands in for the first of its name once that went.
        if (found) {
            EXPECT_EQ(found->GetName(), (removed ? "s" : "S") + std::to_string(i));
        }
    }
}

// Many sections removed one after another without a walk in between, then more added and
// removed: the count, the order and every look-up stay those of the sections left.
TEST(IniFileTest, SectionsRemovedInARowKeepTheRestInOrder) {
    IniFile ini;
    std::vector<std::string> order;
    for (int i = 0; i < 100; ++i) {
        order.push_back("P" + std::to_string(i));
        ini.GetOrAddSection(order.back())->AddValue("k", order.back());
    }
    const auto remove = [&](const std::string& name) {
        ASSERT_EQ(ini.RemoveSection(name, false), nullptr) << name;
        order.erase(std::find(order.begin(), order.end(), name));
        ASSERT_EQ(ini.GetSectionCount(), order.size()) << name;
    };
    for (int step = 0; step < 70; ++step) remove("P" + std::to_string((step * 37) % 100));
    for (int i = 100; i < 110; ++i) {
        order.push_back("P" + std::to_string(i));
        ini.GetOrAddSection(order.back())->AddValue("k", order.back());
    }
    remove("P105");
    remove(order.front());
    EXPECT_EQ(sectionNames(ini), order);
    for (const auto& name : order) {
        const IniSection* found = ini.FindSection(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(ini.GetValue(name, "k"), name);
    }
    EXPECT_EQ(ini.GetSectionCount(), order.size());
    IniSection* detached = ini.RemoveSection(order.back(), true);
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(detached->GetName(), order.back());
    delete detached;
    order.pop_back();
    EXPECT_EQ(sectionNames(ini), order);
}

TEST(IniFileTest, SectionsAddRemoveAndSetValue) {
    plat::TestMachine tm;
    LogCapture log(tm);
    IniFile ini;
    ini.AddSection(nullptr);
    ini.AddSection(new IniSection("Dup"));
    ini.AddSection(new IniSection("dup"));  // not checked for repeats
    ini.SetValue("", "n", "v");
    ini.SetValue("s", "", "v");
    ini.SetValue("DUP", "n", "first");
    IniSection* other = ini.GetOrAddSection("Other");
    EXPECT_EQ(ini.GetSection("OTHER"), other);
    EXPECT_EQ(ini.GetOrAddSection("other"), other);
    EXPECT_EQ(sectionNames(ini), (std::vector<std::string>{"Dup", "dup", "Other"}));
    EXPECT_EQ(ini.GetValue("dup", "n"), "first");

    IniSection* detached = ini.RemoveSection("dup", true);
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(detached->GetName(), "Dup");
    delete detached;
    EXPECT_EQ(ini.GetSection("DUP")->GetName(), "dup");
    EXPECT_EQ(ini.RemoveSection("dup", false), nullptr);
    EXPECT_EQ(ini.GetSection("dup"), nullptr);
    EXPECT_EQ(ini.RemoveSection("dup", true), nullptr);
    EXPECT_EQ(sectionNames(ini), std::vector<std::string>{"Other"});
    ini.Clear();
    EXPECT_EQ(ini.GetSectionCount(), 0u);
    EXPECT_EQ(ini.GetSection("Other"), nullptr);

    ini.SetFileName("C:\\x.ini");
    ini.SetFileName(ini.GetFileName());
    EXPECT_EQ(ini.GetFileName(), "C:\\x.ini");
    EXPECT_EQ(log.text(),
              "IniFile::AddSection: attempted to add a NULL section!\r\n"
              "IniFile::SetValue: section name cannot be empty\r\n"
              "IniFile::SetValue: value name cannot be empty\r\n");
}

TEST(IniFileTest, Utf16FileRoundTrips) {
    plat::TestMachine tm;
    const std::string bytes = utf16File("[Sec]\r\nname=caf\xE9\r\n\r\n");
    tm.writeFile("C:\\t\\w.ini", bytes);
    IniFile ini("C:\\t\\w.ini");
    EXPECT_EQ(ini.GetFileName(), "C:\\t\\w.ini");
    EXPECT_EQ(ini.GetEncoding(), IniFile::kUtf16Le);
    EXPECT_EQ(ini.GetValue("sec", "NAME"), "caf\xE9");
    ASSERT_TRUE(ini.Write("C:\\t\\w2.ini"));
    EXPECT_EQ(tm.readFile("C:\\t\\w2.ini"), bytes);
}

// A header behind bytes that show nothing (blanks, DEL, no-break spaces, byte-order marks) or
// behind a control character (which then ends the line before it) is a header, at the file's
// start or on a later line, and so is one with such bytes behind its "]": its pairs never
// join the section before it, in either encoding.
TEST(IniFileTest, HeadersBehindStrayBytesAreHeaders) {
    plat::TestMachine tm;
    // A zero unit after the first text of a UTF-16 line ends it, so that mix is read as ANSI only.
    const std::pair<std::string, bool> prefixes[] = {{"\0"s, true},
                                                     {"\xEF\xBB\xBF"s, true},
                                                     {"\0\0 \t"s, true},
                                                     {"\xEF\xBB\xBF\0\xEF\xBB\xBF"s, false},
                                                     {"\xFF\xFE"s, true},
                                                     {"\xFE\xFF"s, true},
                                                     {"\x1A"s, true},
                                                     {"\xA0"s, true},
                                                     {"\x7F \xA0\x1B"s, true},
                                                     {"\r"s, true},
                                                     {"\x0B\x0C"s, true},
                                                     {"\xA0\x1A\xFF\xFE\xEF\xBB\xBF"s, true}};
    for (const auto& [prefix, asUtf16] : prefixes) {
        for (const bool wide : {false, true}) {
            if (wide && !asUtf16) continue;
            SCOPED_TRACE(::testing::PrintToString(prefix) + (wide ? " UTF-16" : " ANSI"));
            // An ANSI file that begins with FF FE is read as UTF-16: such a prefix starts a later line.
            const std::string start = !wide && prefix.starts_with("\xFF\xFE") ? "; note\r\n" : "";
            const std::string text = start + prefix + "[First]" + prefix + "\r\na=1\r\n" + prefix +
                                     "[Second]\r\nb=2\r\n" + prefix + "c=3\r\n";
            tm.writeFile("C:\\t\\h.ini", wide ? utf16File(text) : text);
            IniFile ini;
            ASSERT_TRUE(ini.Read("C:\\t\\h.ini"));
            ASSERT_EQ(sectionNames(ini), (std::vector<std::string>{"First", "Second"}));
            EXPECT_EQ(walk(*ini.GetSection("First")), (Pairs{{"a", "1"}}));
            // A pair line keeps what it holds; only a header is looked for behind such bytes.
            EXPECT_EQ(walk(*ini.GetSection("Second")).size(), 2u);
            EXPECT_EQ(ini.GetDoubtfulLine(), 0u);
        }
    }

    // Inside a line: a control character ends the pair before the header, whatever it is. A
    // line without a header among its pieces keeps its control characters.
    for (const std::string& breaker : {"\r"s, "\x1A"s, "\x0C"s, "\x1B"s, "\0"s}) {
        SCOPED_TRACE(::testing::PrintToString(breaker));
        tm.writeFile("C:\\t\\h.ini",
                     "[First]\r\na=1" + breaker + "[Second]" + breaker + "b=2\r\nc=C:\\d" + breaker + "e.dll\r\n");
        IniFile ini;
        ASSERT_TRUE(ini.Read("C:\\t\\h.ini"));
        ASSERT_EQ(sectionNames(ini), (std::vector<std::string>{"First", "Second"}));
        EXPECT_EQ(walk(*ini.GetSection("First")), (Pairs{{"a", "1"}}));
        EXPECT_EQ(walk(*ini.GetSection("Second")), (Pairs{{"b", "2"}, {"c", "C:\\d" + breaker + "e.dll"}}));
    }
}

// A line that starts with "[" is a header named up to its first "]", whatever follows: a comment,
// text, or blanks of UTF-8 and of code pages that the reader does not skip. Its pairs never join
// the section before it.
TEST(IniFileTest, HeadersWithTextBehindAreHeaders) {
    plat::TestMachine tm;
    const struct {
        std::string header;
        std::string name;
    } cases[] = {
        {"[Foreign_Files,OTHER] ;old", "Foreign_Files,OTHER"},
        {"[Foreign_Files,OTHER]x", "Foreign_Files,OTHER"},
        {"[Foreign_Files,OTHER]\xC2\xA0", "Foreign_Files,OTHER"},      // no-break space
        {"[Foreign_Files,OTHER]\xE2\x80\x8B", "Foreign_Files,OTHER"},  // zero-width space
        {"[Foreign_Files,OTHER]\xE3\x80\x80", "Foreign_Files,OTHER"},  // ideographic space
        {"[Foreign_Files,OTHER]\x85", "Foreign_Files,OTHER"},
        {"[Foreign_Files,OTHER]=1", "Foreign_Files,OTHER"},
        {"\xA0[ Foreign ]] x=[y]", "Foreign"},
        {"[a[b]c]", "a[b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.header));
        tm.writeFile("C:\\t\\h.ini", "[Suite_Files,SUITE]\r\na=1\r\n" + c.header + "\r\nC:\\Other\\o.dll=1\r\n");
        IniFile ini;
        ASSERT_TRUE(ini.Read("C:\\t\\h.ini"));
        ASSERT_EQ(sectionNames(ini), (std::vector<std::string>{"Suite_Files,SUITE", c.name}));
        EXPECT_EQ(walk(*ini.GetSectionAt(0)), (Pairs{{"a", "1"}}));
        EXPECT_EQ(walk(*ini.GetSectionAt(1)), (Pairs{{"C:\\Other\\o.dll", "1"}}));
        EXPECT_EQ(ini.GetDoubtfulLine(), 0u);
    }

    // A list of lines (a component file's actions) is no file of Windows': a line may begin with
    // a bracketed label, and a header has nothing after its "]". Such a list is written back.
    tm.writeFile("C:\\t\\l.cif", "[P_Actions]\r\nA\r\n[XP]B\r\n[2K,XP]C=1\r\n[Q] ;x\r\n");
    IniFile list(1);
    ASSERT_TRUE(list.Read("C:\\t\\l.cif"));
    EXPECT_EQ(sectionNames(list), std::vector<std::string>{"P_Actions"});
    EXPECT_EQ(walk(*list.GetSectionAt(0)),
              (Pairs{{"KEY#001", "A"}, {"KEY#002", "[XP]B"}, {"[2K,XP]C", "1"}, {"KEY#003", "[Q] ;x"}}));
    EXPECT_TRUE(list.Write("C:\\t\\l2.cif"));
}

// Lines that may still hide a header are told by their number: a bracketed name at the end of
// a line with visible text before it and no "=", or a UTF-16 line whose text went on after a
// zero unit. Pairs that merely hold brackets are no such lines.
TEST(IniFileTest, LinesThatMayHideAHeaderAreTold) {
    plat::TestMachine tm;
    const struct {
        std::string line;
        unsigned doubtful;  // as the third line
    } cases[] = {
        {"x[Second]", 3},
        {"?[Second]", 3},
        {"\xDC[Second]", 3},
        {"\xAD[Second]", 3},
        {"\xA0x\xA0[Second]", 3},
        {"C:\\a\\to[Second]\xA0", 3},
        {"x\x1A?[Second]", 3},
        {"x=1\x1Ay[Second]", 3},
        {"\x1Ax=1[Second]", 0},
        {"\xA0[Sec=ond]", 0},
        {"name=[Second]", 0},
        {"C:\\Foo [beta]=1", 0},
        {"Path=C:\\Foo [beta]", 0},
        {"[Second]", 0},
        {"plain", 0},
        // Only bytes beyond ASCII before the "[": blanks Windows may skip, whatever follows.
        {"\xC2\xA0[Second] ;old", 3},
        {"\xE2\x80\x8B[Second]x", 3},
        {"\x85[Second]=1", 3},
        {"a=1\x1A\xE3\x80\x80[Second", 3},
        // A "[" that opens no name, a header of no name.
        {"[Second", 3},
        {"[Second=1", 3},
        {"[]", 3},
        {" [ \t] ;x", 3},
        {"C:\\Temp\\a[1].txt=1", 0},
        {"\xC3\xA9t\xC3\xA9[1]=1", 0},
        {"; [Second", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.line));
        tm.writeFile("C:\\t\\d.ini", "[First]\r\na=1\r\n" + c.line + "\r\nb=2\r\n");
        IniFile ini;
        ASSERT_TRUE(ini.Read("C:\\t\\d.ini"));
        EXPECT_EQ(ini.GetDoubtfulLine(), c.doubtful);
    }
    // UTF-16: text after a zero unit (a CR before the LF is no text).
    for (const auto& [line, doubtful] : {std::pair{"a=1\0[Second]"s, 2u}, std::pair{"a=1\0\0"s, 0u}}) {
        tm.writeFile("C:\\t\\d.ini", utf16File("[First]\r\n" + line + "\r\nb=2\r\n"));
        IniFile ini;
        ASSERT_TRUE(ini.Read("C:\\t\\d.ini"));
        EXPECT_EQ(ini.GetDoubtfulLine(), doubtful) << ::testing::PrintToString(line);
    }
}

TEST(IniFileTest, LineBreaksCannotInjectLines) {
    plat::TestMachine tm;
    std::filesystem::create_directories(tm.host("C:\\t"));
    IniFile ini;
    ini.SetValue("S", "name\nx=y", "one\r\n[Injected]\r\nz=1");
    // A control character before a header ends the line when read: each of that line is written as a blank.
    ini.SetValue("S2", "k\x1A[Hidden]", CStdString("v\x0C[Also]\x1B\0w\tx"s));
    // A line that would read as it is keeps them.
    ini.SetValue("S2", "path", "C:\\a\x01b");
    ASSERT_TRUE(ini.Write("C:\\t\\out.ini"));
    EXPECT_EQ(tm.readFile("C:\\t\\out.ini"),
              "[S]\r\nname x=y=one  [Injected]  z=1\r\n\r\n"
              "[S2]\r\nk [Hidden]=v [Also]  w\tx\r\npath=C:\\a\x01b\r\n\r\n");
    IniFile back("C:\\t\\out.ini");
    EXPECT_EQ(sectionNames(back), (std::vector<std::string>{"S", "S2"}));
    EXPECT_EQ(back.GetValue("S2", "path"), "C:\\a\x01b");
    // The model itself keeps what was set.
    EXPECT_EQ(ini.GetValue("S", "name\nx=y"), "one\r\n[Injected]\r\nz=1");
}

// A header is written as it is, control characters and all, when it reads back as its own
// section's; else nothing is written (a line break, a "]", blanks the reader trims, a control
// character that cuts a header out of it; in a UTF-16 file, a zero unit or a byte the code page
// does not hold). A pair's line may lose its control characters, never its section. Whatever is
// written reads back with every pair in its own section.
TEST(IniFileTest, EveryLineReadsBackInItsOwnSectionOrNothingIsWritten) {
    plat::TestMachine tm;
    LogCapture log(tm);
    enum Width { kBoth, kAnsiOnly, kWideOnly };
    const struct {
        std::string section, name;
        bool listMode;
        bool written;
        Width width = kBoth;
    } cases[] = {
        // Section names.
        {"\x0Fprinters", "k", false, true},
        {"Lab\x01Colour", "k", false, true},
        {"a\rb", "k", false, true},
        {"a\x1A", "k", false, true},
        {"x\ty", "k", false, true},
        {"\xA0x\x7F", "k", false, true, kAnsiOnly},
        {"caf\xE9", "k", false, true},
        {"[a", "k", false, true},
        {"=;#3 Laser", "k", false, true},
        {"a\0b"s, "k", false, true, kAnsiOnly},
        {"a\0b"s, "k", false, false, kWideOnly},
        {"\x81x", "k", false, false, kWideOnly},
        {"a]b", "k", true, true},
        {"a]b", "k", false, false},
        {"[Lab] Colour Laser", "k", false, false},
        {"a\nb", "k", false, false},
        {"a\r\nb", "k", false, false},
        {" x", "k", false, false},
        {"x ", "k", true, false},
        {"\tx", "k", false, false},
        {"x\x0B", "k", false, false},
        {"\x0C[x]", "k", false, false},
        {"x\x1B[y]", "k", true, false},
        {"", "k", false, false},
        // Pair names.
        {"S", "k\x0F[x]", false, true},
        {"S", "\x1A[x]", false, false},
        {"S", "[x]\x01", false, false},
        {"S", "k\r\n[x]", false, true},
        {"S", "k\x0F[x]", true, true},
    };
    for (const auto& c : cases) {
        for (const bool wide : {false, true}) {
            if ((wide && c.width == kAnsiOnly) || (!wide && c.width == kWideOnly)) continue;
            SCOPED_TRACE(::testing::PrintToString(c.section) + " " + ::testing::PrintToString(c.name) +
                         (c.listMode ? " list" : "") + (wide ? " UTF-16" : " ANSI"));
            tm.writeFile("C:\\t\\in.ini", wide ? utf16File("[First]\r\na=1\r\n") : "[First]\r\na=1\r\n"s);
            tm.writeFile("C:\\t\\out.ini", "[Old]\r\n");
            IniFile ini(c.listMode);
            ASSERT_TRUE(ini.Read("C:\\t\\in.ini"));
            ini.GetOrAddSection(c.section)->AddValue(c.name, "v");
            ini.SetValue("Last", "b", "2");
            if (!c.written) {
                const std::size_t logged = log.text().size();
                EXPECT_FALSE(ini.Write("C:\\t\\out.ini"));
                EXPECT_EQ(tm.readFile("C:\\t\\out.ini"), "[Old]\r\n");
                EXPECT_TRUE(
                    log.text().substr(logged).starts_with("IniFile::Write: not writing C:\\t\\out.ini: the line "))
                    << log.text();
                continue;
            }
            ASSERT_TRUE(ini.Write("C:\\t\\out.ini")) << log.text();
            if (!wide) {
                EXPECT_NE(tm.readFile("C:\\t\\out.ini").find("\r\n[" + c.section + "]\r\n"), std::string::npos);
            }
            IniFile back(c.listMode);
            ASSERT_TRUE(back.Read("C:\\t\\out.ini"));
            ASSERT_EQ(sectionNames(back), (std::vector<std::string>{"First", c.section, "Last"}));
            EXPECT_EQ(walk(*back.GetSectionAt(0)), (Pairs{{"a", "1"}}));
            EXPECT_EQ(back.GetSectionAt(1)->GetValueCount(), 1u);
            EXPECT_EQ(walk(*back.GetSectionAt(2)), (Pairs{{"b", "2"}}));
        }
    }

    // A second section named as the first but for a control character in front: read, written
    // and read again, it stays a section of its own.
    tm.writeFile("C:\\t\\in.ini", "[Printers]\r\nOffice=2\r\n[\x0Fprinters]\r\n\" Lab Colour\"=2\r\n");
    IniFile read("C:\\t\\in.ini");
    ASSERT_EQ(sectionNames(read), (std::vector<std::string>{"Printers", "\x0Fprinters"}));
    CStdString line;
    EXPECT_TRUE(read.WritesDoubtfulLine(line));
    EXPECT_EQ(line, "[\x0Fprinters]");
    ASSERT_TRUE(read.Write("C:\\t\\out.ini"));
    EXPECT_EQ(tm.readFile("C:\\t\\out.ini"),
              "[Printers]\r\nOffice=2\r\n\r\n[\x0Fprinters]\r\n\" Lab Colour\"=2\r\n\r\n");
    IniFile again("C:\\t\\out.ini");
    EXPECT_EQ(walk(*again.GetSection("Printers")), (Pairs{{"Office", "2"}}));
}

// A model with a line that would read back in another section's place is not written, the old
// file left as it was: a section name that would be cut at its "]", at a line break, or read as
// no name (its pairs would join another section), a pair that would read as a header.
TEST(IniFileTest, LinesThatWouldReadOtherwiseAreNotWritten) {
    plat::TestMachine tm;
    LogCapture log(tm);
    const struct {
        std::string section, name, value;
        bool listMode;
        std::string line;  // the first line that would read otherwise
    } cases[] = {
        {"A]B", "k", "v", false, "[A]B]"},
        {"", "k", "v", false, "[]"},
        {" \t", "k", "v", false, "[ \t]"},
        {"S", "[x]", "1", false, "[x]=1"},
        {"S", "\xA0[x]y", "", false, "\xA0[x]y="},
        {"S", "KEY#001", "[x]", true, "[x]"},
        // In a list, bytes that show nothing before a whole line's "[" leave it a header.
        {"S", "\xA0[a", "b]", true, "\xA0[a=b]"},
        // The log shows a control character as "?", so that its line stays one.
        {"S\r\n[Evil", "k", "v", false, "[S??[Evil]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.line));
        tm.writeFile("C:\\t\\keep.ini", "[Old]\r\na=1\r\n\r\n");
        IniFile ini(c.listMode);
        ini.SetValue("First", "a", "1");
        ini.GetOrAddSection(c.section)->AddValue(c.name, c.value);
        ini.SetValue("Last", "b", "2");
        EXPECT_FALSE(ini.Write("C:\\t\\keep.ini"));
        EXPECT_EQ(tm.readFile("C:\\t\\keep.ini"), "[Old]\r\na=1\r\n\r\n");
        EXPECT_TRUE(log.has("IniFile::Write: not writing C:\\t\\keep.ini: the line \"" + c.line +
                            "\" would not read back as written.\r\n"));
    }
}

// A model read by the reader's rules is written back byte for byte, also where a name begins
// with "[" and holds no "]" (read as a bare name), or has only bytes beyond ASCII before its "[":
// the reader takes those lines back as the same pairs. It tells them as doubtful (Windows' reader
// may take them for headers), and so does the writer, for files that must not hold one.
TEST(IniFileTest, PairsTheReaderOnlyDoubtsAreWrittenByteForByte) {
    plat::TestMachine tm;
    const Pairs pairs = {{"[NoEnd", ""}, {"[x", "1"}, {"\xE2\x80\x8B[x]", "1"}, {"b", "2"}};
    tm.writeFile("C:\\t\\in.ini", "[S]\r\n[NoEnd\r\n[x=1\r\n\xE2\x80\x8B[x]=1\r\nb=2\r\n");
    IniFile ini("C:\\t\\in.ini");
    EXPECT_EQ(walk(*ini.GetSection("S")), pairs);
    EXPECT_EQ(ini.GetDoubtfulLine(), 2u);
    CStdString line;
    EXPECT_TRUE(ini.WritesDoubtfulLine(line));
    EXPECT_EQ(line, "[NoEnd=");
    ASSERT_TRUE(ini.Write("C:\\t\\out.ini"));
    EXPECT_EQ(tm.readFile("C:\\t\\out.ini"), "[S]\r\n[NoEnd=\r\n[x=1\r\n\xE2\x80\x8B[x]=1\r\nb=2\r\n\r\n");
    IniFile back("C:\\t\\out.ini");
    EXPECT_EQ(walk(*back.GetSection("S")), pairs);

    // A name with a blank in front goes down as it is (the reader trims it off).
    IniFile blank;
    blank.SetValue("S", " [y", "1");
    EXPECT_TRUE(blank.WritesDoubtfulLine(line));
    EXPECT_EQ(line, " [y=1");
    ASSERT_TRUE(blank.Write("C:\\t\\out.ini"));
    EXPECT_EQ(tm.readFile("C:\\t\\out.ini"), "[S]\r\n [y=1\r\n\r\n");

    // Brackets in values and inside names are no such lines.
    IniFile plain;
    plain.SetValue("S", "a", "[x");
    plain.SetValue("S", "C:\\Temp\\a[1].txt", "1");
    EXPECT_FALSE(plain.WritesDoubtfulLine(line));
}

// Whether a name is held: a pair of it, written and read back, is that very pair and no line is
// doubtful, whatever its value (a value that holds a control character before a "[" loses that
// character, the name keeps its own).
TEST(IniFileTest, ANameIsHeldWhenItReadsBackAsItself) {
    plat::TestMachine tm;
    std::filesystem::create_directories(tm.host("C:\\t"));
    const std::pair<std::string, bool> cases[] = {
        {"Office Laser", true},
        {"B\xFCro Drucker", true},
        {"\\\\server\\Lab (2nd floor)", true},
        {"C:\\Foo [beta]", true},
        {"\"quoted\"", true},
        {"a\x01b", true},
        {"LC\x01\x1E\xC9\x94\"[Lab] Colour Laser\"", true},
        {"Lab;Colour #3", true},
        {"[Lab] Colour Laser", false},
        {"[NoEnd", false},
        {"Lab=Colour", false},
        {";Lab Colour", false},
        {"#3 Colour Laser", false},
        {" Lab Colour", false},
        {"Lab Colour ", false},
        {"\xA0;Lab", false},
        {"\xEF\xBB\xBF#Lab", false},
        {"\xE2\x80\x8B[x]", false},
        {"Lab\r\nColour", false},
        {"Lab\x1A[Colour]", false},
        {"", false},
    };
    const std::pair<std::string, std::string> values[] = {
        {"2", "2"}, {"3\r\x10[Drivers", "3  [Drivers"}, {"\x1A[x]\x1B", "[x]"}};
    for (const auto& [name, held] : cases) {
        EXPECT_EQ(IniFile::HoldsName(name), held) << ::testing::PrintToString(name);
        for (const auto& [written, readBack] : values) {
            SCOPED_TRACE(::testing::PrintToString(name) + " = " + ::testing::PrintToString(written));
            IniFile ini;
            ini.SetValue("Printers", "First", "2");
            ini.GetSection("Printers")->AddValue(name, written);
            ini.SetValue("Printers", "Last", "2");
            if (!ini.Write("C:\\t\\held.ini")) {
                EXPECT_FALSE(held);
                continue;
            }
            IniFile back("C:\\t\\held.ini");
            const IniSection* printers = back.FindSection("Printers");
            ASSERT_NE(printers, nullptr);
            CStdString value;
            const bool same = back.GetSectionCount() == 1 && printers->GetValueCount() == 3 &&
                              printers->GetValue(name, value) && value == readBack && back.GetDoubtfulLine() == 0;
            EXPECT_EQ(same, held);
        }
    }
    // A UTF-16 file cuts a line at a NUL and turns a byte its code page lacks into "?".
    for (const auto& [name, held] :
         {std::pair{"B\xFCro Drucker"s, true}, std::pair{"a\x01b"s, true}, std::pair{"a\0b"s, false},
          std::pair{"\0ab"s, false}, std::pair{"\x81x"s, false}}) {
        EXPECT_TRUE(IniFile::HoldsName(name)) << ::testing::PrintToString(name);
        EXPECT_EQ(IniFile::HoldsName(name, IniFile::kUtf16Le), held) << ::testing::PrintToString(name);
    }
}

TEST(IniFileTest, WriteFailuresKeepTheOldFile) {
    plat::TestMachine tm;
    LogCapture log(tm);
    IniFile empty;
    EXPECT_FALSE(empty.Write(""));
    EXPECT_FALSE(empty.Write("C:\\missing\\out.ini"));
    EXPECT_FALSE(std::filesystem::exists(tm.host("C:\\missing")));

    tm.writeFile("C:\\t\\keep.ini", "[Old]\r\na=1\r\n\r\n");
    IniFile big;
    const std::string value(1000, 'v');
    for (int i = 0; i < 3000; ++i) big.SetValue("S" + std::to_string(i / 10), "k" + std::to_string(i), value);
    {
        FileSizeLimit limit(1 << 20);  // the model needs about 3 MB
        EXPECT_FALSE(big.Write("C:\\t\\keep.ini"));
    }
    EXPECT_EQ(tm.readFile("C:\\t\\keep.ini"), "[Old]\r\na=1\r\n\r\n");
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(tm.host("C:\\t"))) entries.push_back(e.path().filename());
    EXPECT_EQ(entries, std::vector<std::string>{"keep.ini"});
    EXPECT_EQ(log.text(),
              "IniFile::Write: empty file name!\r\n"
              "TextFile::Open: open of C:\\missing\\out.ini failed.\r\n"
              "IniFile::Write: Failed to open C:\\missing\\out.ini for writing.\r\n"
              "TextFile::WriteString: write to C:\\t\\keep.ini failed.\r\n"
              "TextFile::Close: could not write C:\\t\\keep.ini.\r\n"
              "IniFile::Write: Failed to write C:\\t\\keep.ini.\r\n");
    EXPECT_TRUE(big.Write("C:\\t\\keep.ini"));
    EXPECT_EQ(IniFile("C:\\t\\keep.ini").GetValue("s299", "K2999"), value);
}

// Readers of one section at once, while nobody changes it: its const calls write nothing, not
// even to close the gaps removals left in its order. (Run under ThreadSanitizer.)
TEST(IniThreadsTest, ReadersOfOneSectionShareIt) {
    plat::TestMachine tm;
    tm.writeFile("C:\\t\\r.ini", "[Small]\r\na=1\r\nb=2\r\n");
    IniFile file("C:\\t\\r.ini");
    IniSection& large = *file.GetOrAddSection("Large");
    for (int i = 0; i < 100; ++i) large.AddValue("Name" + std::to_string(i), std::to_string(i));
    for (int i = 0; i < 100; i += 3) large.RemoveValue("name" + std::to_string(i));
    const IniSection& small = *file.FindSection("small");
    const auto read = [&](std::size_t& pairs) {
        CStdString value, faulty;
        for (int round = 0; round < 20; ++round) {
            for (const IniSection* section : {const_cast<const IniSection*>(&large), &small}) {
                for (const auto& [name, text] : IniPairs(section))
                    pairs += section->GetValue(name, value) && value == text;
                pairs += section->readsBack(false, faulty) ? 0 : 1000;
            }
        }
    };
    std::size_t first = 0, second = 0;
    std::thread other(read, std::ref(second));
    read(first);
    other.join();
    EXPECT_EQ(first, 20u * (66 + 2));
    EXPECT_EQ(second, first);
}
