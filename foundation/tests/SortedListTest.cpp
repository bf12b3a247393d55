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

// Inserting a whole sequence into an empty list gives the list one insert after another gives,
// whatever the flags and however the sequence repeats itself.
TEST(SortedList, InsertEachMatchesInsertOneByOne) {
    std::uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (std::uint32_t flags : {0u, 1u}) {
        for (int round = 0; round < 200; ++round) {
            std::vector<Keyed> input;
            const int count = static_cast<int>(next() % 30);
            for (int i = 0; i < count; ++i) input.push_back(Keyed{static_cast<int>(next() % 8), std::to_string(i)});
            SortedList<Keyed> one(flags), all(flags);
            for (const Keyed& k : input) one.insert(k);
            all.insertEach(input.begin(), input.end());
            EXPECT_EQ(tags(all), tags(one)) << flags << " " << round;
            // Into a list that holds something already, element by element.
            all.insertEach(input.begin(), input.end());
            for (const Keyed& k : input) one.insert(k);
            EXPECT_EQ(tags(all), tags(one)) << flags << " " << round;
        }
    }
}
