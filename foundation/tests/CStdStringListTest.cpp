#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/CStdStringList.h"

namespace {

std::vector<std::string> items(const CStdStringList& list) {
    return std::vector<std::string>(list.begin(), list.end());
}

}  // namespace

TEST(CStdStringList, FlagsDecideCaseAndDuplicates) {
    const struct {
        std::uint32_t flags;
        std::vector<bool> inserted;  // results of inserting b, A, a, c
        std::vector<std::string> order;
    } cases[] = {
        {0x01, {true, true, false, true}, {"A", "b", "c"}},
        {0x00, {true, true, true, true}, {"a", "A", "b", "c"}},  // the later 'a' before the equal 'A'
        {0x11, {true, true, true, true}, {"A", "a", "b", "c"}},
        {0x10, {true, true, true, true}, {"A", "a", "b", "c"}},
    };
    for (const auto& c : cases) {
        CStdStringList list(c.flags);
        std::vector<bool> inserted;
        for (const char* s : {"b", "A", "a", "c"}) inserted.push_back(list.insert(s));
        EXPECT_EQ(inserted, c.inserted) << c.flags;
        EXPECT_EQ(items(list), c.order) << c.flags;
        EXPECT_EQ(list.contains("B"), (c.flags & 0x10) == 0) << c.flags;
        EXPECT_TRUE(list.contains("b")) << c.flags;
    }
}

TEST(CStdStringList, HighBytesSortFirstIgnoringCaseButLastWithCase) {
    const CStdString accented("\xE9tat");
    CStdStringList noCase(0x01), withCase(0x11);
    for (CStdStringList* list : {&noCase, &withCase}) {
        list->insert("zeta");
        list->insert(accented);
        list->insert("Alpha");
    }
    EXPECT_EQ(items(noCase), (std::vector<std::string>{accented, "Alpha", "zeta"}));
    EXPECT_EQ(items(withCase), (std::vector<std::string>{"Alpha", "zeta", accented}));
    EXPECT_FALSE(noCase.contains("\xC9TAT"));  // only ASCII letters fold
    EXPECT_TRUE(noCase.contains("ALPHA"));
    EXPECT_FALSE(CStdStringList(0x01).contains("x"));
}

TEST(CStdStringList, SortUniqueNoCaseGivesTheListsOrder) {
    using Names = std::vector<CStdString>;
    const Names cases[] = {
        {"b", "A", "a", "c", "B"},
        {"file10.dat", "file1.dat", "FILE2.DAT", "file1.DAT", "file1.dat"},
        {"\xE9tat", "Etat", "zeta", "\xC9TAT", "alpha"},
        {CStdString("a\0x", 3), CStdString("a\0y", 3), "a", "A\0"},  // a NUL ends what the compare sees
        {"", " ", "_", "[", "Z", "z", "~", "\x7F"},
        // Names that share a long beginning, spelt in other cases; one is all of it.
        {"C:\\Dir\\Part1\\file10.dat", "c:\\dir\\part1\\FILE1.dat", "C:\\DIR\\Part1\\file2.dat", "C:\\Dir\\Part1",
         "C:\\Dir\\Part1\\file1.DAT"},
        {CStdString("Shared folder\0b", 15), CStdString("SHARED FOLDER\0a", 15)},
        {},
    };
    const auto check = [](const Names& names) {
        CStdStringList list(CStdStringList::kRejectDuplicates);
        list.insertEach(names.begin(), names.end());
        Names sorted = names;
        sortUniqueNoCase(sorted);
        EXPECT_EQ(sorted, Names(list.begin(), list.end())) << names.size();
        std::vector<std::string_view> views(names.begin(), names.end());  // each followed by a NUL
        sortUniqueNoCase(views);
        EXPECT_EQ(Names(views.begin(), views.end()), sorted) << names.size();
    };
    for (const Names& names : cases) check(names);
    // Names of the bytes where the compare is tricky, long enough for its word-wise part.
    std::mt19937 random(7);
    const char alphabet[] = {'a', 'A', 'z', 'Z', '\0', '\x80', '\xff', '@', '[', '`', '{', ' '};
    for (int round = 0; round < 200; ++round) {
        Names names(12);
        for (std::size_t n = 0; n < names.size(); ++n) {
            CStdString& name = names[n];
            // Half the rounds every name begins alike but for case.
            if (round % 2) name = n % 3 ? "Long Common Folder\\" : "LONG common FOLDER\\";
            const std::size_t size = random() % 20;
            for (std::size_t i = 0; i < size; ++i) name += alphabet[random() % sizeof alphabet];
        }
        check(names);
    }
}
