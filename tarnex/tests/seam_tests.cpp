// The entries each layer of the program fills for the layers below it, in a process that links
// the program's libraries as the program does: the listing comes from their units alone.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "screenview.h"
#include "seam.h"

TEST(Entries, EveryListedEntryIsFilledOnceTheProgramIsLoaded) {
    const std::vector<seam_record>& entries = seam_entries();
    std::set<std::string> names;
    for (const seam_record& r : entries) {
        names.insert(r.name);
        EXPECT_TRUE(r.filled()) << r.name << " is left unfilled";
    }
    EXPECT_EQ(names.size(), entries.size()) << "an entry is listed twice";
    // Entries of every layer that fills some: the listing sees them all.
    for (const char* name :
         {"message_window.show", "message_window.modal", "defview_entry", "defpanels_entry",
          "engineview_entry", "procedureview_entry", "mainwindow_entry", "commentview_entry",
          "settingvalues_entry", "measurefile_entry", "gauss_channel_entry",
          "autoeval_toggle_entry", "export_show_entry"})
        EXPECT_EQ(names.count(name), 1u) << name << " is not listed";
    EXPECT_GE(entries.size(), 40u);
}

TEST(Entries, AnUnfilledEntryAnswersItsEmptyValueAndNamesItselfOnce) {
    auto& entry = screenview::discspace_limit_entry;
    const auto fill = entry.fill;
    ASSERT_NE(fill, nullptr);
    entry.fill = nullptr;
    testing::internal::CaptureStderr();
    const int32_t first = screenview::discspace_limit();
    const int32_t second = screenview::discspace_limit();
    const std::string said = testing::internal::GetCapturedStderr();
    entry.fill = fill;
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(said,
              "tarnex: nothing fills the entry discspace_limit_entry; its call does nothing\n");
    EXPECT_NE(screenview::discspace_limit(), 0);  // filled again, it answers
}
