#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/SortedList.h"

namespace {

// Like a path: ordered by its key alone, so two elements can be equal yet distinguishable.
struct Keyed {
    int key;
    std::string tag;
    bool operator==(const Keyed& o) const { return key == o.key; }
    bool operator<(const Keyed& o) const { return key < o.key; }
};

std::vector<std::string> tags(const SortedList<Keyed>& list) {
    std::vector<std::string> out;
    for (const Keyed& k : list) out.push_back(k.tag);
    return out;
}

}  // namespace

TEST(SortedList, EqualElementsGoBeforeTheOnesAlreadyHeld) {
    SortedList<Keyed> list(0);
    for (const Keyed& k : {Keyed{2, "2a"}, Keyed{1, "1a"}, Keyed{2, "2b"}, Keyed{3, "3a"}, Keyed{2, "2c"}})
        EXPECT_TRUE(list.insert(k));
    EXPECT_EQ(tags(list), (std::vector<std::string>{"1a", "2c", "2b", "2a", "3a"}));
    EXPECT_TRUE(list.contains(Keyed{2, "other"}));
    EXPECT_FALSE(list.contains(Keyed{4, ""}));
}

TEST(SortedList, RejectDuplicatesKeepsTheFirst) {
    SortedList<Keyed> list(SortedList<Keyed>::kRejectDuplicates);
    EXPECT_FALSE(list.contains(Keyed{1, ""}));
    EXPECT_TRUE(list.insert(Keyed{1, "first"}));
    EXPECT_FALSE(list.insert(Keyed{1, "second"}));
    EXPECT_TRUE(list.insert(Keyed{0, "zero"}));
    EXPECT_EQ(tags(list), (std::vector<std::string>{"zero", "first"}));

    // A copy is a snapshot with the same rules.
    SortedList<Keyed> copy = list;
    EXPECT_FALSE(copy.insert(Keyed{0, "again"}));
    list.clear();
    EXPECT_EQ(copy.size(), 2u);
}
