/*
 * Checks the registry's contract through its static calls: how ids are handed out, which lookups
 * create entries, and what remains once a window is destroyed. The registry's state is shared by
 * the whole process, so the fixture resets it before each test and the exact ids expected here
 * depend on that.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>

#include <atomic>
#include <thread>
#include <vector>

#include "gui/WindowRegistry.h"

namespace {
struct WindowRegistryTest : ::testing::Test {
    void SetUp() override { WindowRegistry::ResetForTests(); }
};
}  // namespace

TEST_F(WindowRegistryTest, IdsCountFromHundredAndAreNeverReused) {
    EXPECT_EQ(WindowRegistry::Register("Next"), 100);
    EXPECT_EQ(WindowRegistry::Register("next"), 101);
    EXPECT_EQ(WindowRegistry::GetIdByName("NEXT"), 100);
    WindowRegistry::Unregister(100);
    // Names match without regard to case, and the lowest id wins while it exists; with 100 gone,
    // the same lookup falls through to 101.
    EXPECT_EQ(WindowRegistry::GetIdByName("NEXT"), 101);
    EXPECT_EQ(WindowRegistry::Register("Back"), 102);
    // These take 103 to 1002, repeated names included, so the next id is 1003.
    for (int i = 0; i < 900; ++i) WindowRegistry::Register("x");
    EXPECT_EQ(WindowRegistry::Register("last"), 1003);
}

TEST_F(WindowRegistryTest, LookupsOfUnknownNamesCreateNothingButIdOperationsDo) {
    EXPECT_EQ(WindowRegistry::GetIdByName("missing"), -1);
    EXPECT_EQ(WindowRegistry::GetWindowByName("missing"), nullptr);
    EXPECT_EQ(WindowRegistry::GetWindowById(-1), nullptr);
    EXPECT_EQ(WindowRegistry::GetIdByName(""), -1);
    WindowRegistry::SetValue(555, "v");
    // Setting a value on the unknown id 555 created an entry with an empty name, which this lookup
    // now finds.
    EXPECT_EQ(WindowRegistry::GetIdByName(""), 555);
    EXPECT_EQ(WindowRegistry::GetValue(555), "v");
    int id = WindowRegistry::Register("Edit");
    EXPECT_EQ(WindowRegistry::GetValue(id), "");
    EXPECT_EQ(WindowRegistry::GetName(id), "Edit");
}

TEST_F(WindowRegistryTest, DestroyedWindowsDropOutAndDefaultButtonsFollowTheirState) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "t");
    auto* hidden = new wxButton(frame, wxID_ANY, "a");
    auto* shown = new wxButton(frame, wxID_ANY, "b");
    hidden->Hide();
    int id = WindowRegistry::Register("Progress");
    WindowRegistry::SetWindow(id, shown);
    WindowRegistry::AddDefaultButton(hidden);
    WindowRegistry::AddDefaultButton(shown);
    // Added twice on purpose: the single removal below must leave the button registered.
    WindowRegistry::AddDefaultButton(shown);
    EXPECT_EQ(WindowRegistry::GetDefaultButton(), shown);
    WindowRegistry::RemoveDefaultButton(shown);
    EXPECT_EQ(WindowRegistry::GetDefaultButton(), shown);
    shown->Disable();
    EXPECT_EQ(WindowRegistry::GetDefaultButton(), nullptr);
    shown->Enable();

    // Lookups from another thread while the GUI thread registers: each finds the window,
    // and each registration gets an id of its own, in order.
    std::atomic<int> wrong{0};
    // The thread only counts mismatches in an atomic; the count is read after the join.
    std::thread reader([&] {
        for (int i = 0; i < 2000; ++i)
            if (WindowRegistry::GetWindowByName("Progress") != shown) ++wrong;
    });
    std::vector<int> ids;
    for (int i = 0; i < 2000; ++i) ids.push_back(WindowRegistry::Register("other"));
    reader.join();
    EXPECT_EQ(wrong, 0);
    for (std::size_t i = 1; i < ids.size(); ++i) ASSERT_GT(ids[i], ids[i - 1]);
    EXPECT_GT(ids.front(), id);

    EXPECT_EQ(WindowRegistry::GetWindowByName("progress"), shown);
    // Deleting the frame also destroys both child buttons, so from here the registry may only
    // answer null for them.
    delete frame;
    EXPECT_EQ(WindowRegistry::GetWindowById(id), nullptr);
    EXPECT_EQ(WindowRegistry::GetDefaultButton(), nullptr);
}
