// The rules of the media layer that need no window: when a movie starts by
// itself, what a spoken-message key names, and the reading order.
#include "media/readingorder.h"
#include "media/spokenkey.h"
#include "media/videostart.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoStart, TableOfAutoPlayPanelAndEntries) {
    struct Case {
        bool autoPlay;
        const char* feedback;
        int autoStart, showControls;
        bool starts;
    };
    const Case cases[] = {
        {true, "0", 1, 0, true},     {true, "0", 1, 1, true},
        {true, "0", 0, 0, true},                                  // no play bar of its own to start it from
        {true, "0", 0, 1, false},                                 // the candidate starts it from the bar
        {false, "0", 1, 0, false},                                // Auto Play off: page movies wait
        {false, "0", 0, 0, false},   {false, "good", 1, 0, true}, // a panel just shown
        {false, "good", 0, 0, true}, {false, "good", 0, 1, false},
        {true, "good", 0, 1, false}, {true, "0", 2, 1, false}, // only 1 means yes
    };
    for (const Case& c : cases)
        EXPECT_EQ(kx::videoStartsByItself(c.autoPlay, c.feedback, c.autoStart, c.showControls), c.starts)
            << c.autoPlay << " " << c.feedback << " " << c.autoStart << " " << c.showControls;
}

TEST(SpokenKey, WhatEachKeyNames) {
    using Kind = kx::SpokenKey::Kind;
    struct Case {
        const char* key;
        Kind kind;
        int number;
        const char* name;
    };
    const Case cases[] = {
        {"x23", Kind::Numbered, 23, ""},
        {"x104", Kind::Numbered, 104, ""},
        {"xh2", Kind::HelpPage, 2, ""},
        {"Hint3", Kind::Hint, 3, ""},
        {"Hint14", Kind::Hint, 14, ""},
        {"xResultsSaveFailed", Kind::Named, 0, "ResultsSaveFailed"},
        {"xhelp", Kind::Named, 0, "help"},
        {"0", Kind::None, 0, ""},
        {"", Kind::None, 0, ""},
        {"x", Kind::None, 0, ""},
        {"Hint", Kind::None, 0, ""},
        {"Hintx", Kind::None, 0, ""},
        {"x99999", Kind::Named, 0, "99999"}, // too long for a text number
    };
    for (const Case& c : cases) {
        const kx::SpokenKey parsed = kx::parseSpokenKey(c.key);
        EXPECT_EQ(parsed.kind, c.kind) << c.key;
        if (c.kind != Kind::Named && c.kind != Kind::None) {
            EXPECT_EQ(parsed.number, c.number) << c.key;
        }
        EXPECT_EQ(parsed.name, c.name) << c.key;
    }
}

TEST(ReadingOrder, TopToBottomThenLeftToRightKeepingTies) {
    const auto order = kx::inReadingOrder({{100, 300, "right"},
                                           {100, 20, "left"},
                                           {10, 500, "title"},
                                           {250, 0, "last"},
                                           {100, 20, "left again"}});
    EXPECT_EQ(order, (std::vector<std::string>{"title", "left", "left again", "right", "last"}));
    EXPECT_TRUE(kx::inReadingOrder({}).empty());
}

} // namespace
