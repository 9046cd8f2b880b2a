/*
 * Checks where the control panel's buttons, slider and countdown land for a given client width and
 * set of options. A table pairs the inputs with the expected layout, and one parameterized test
 * compares them field by field. Positions are worked out from the right edge inwards, so a shown
 * button or countdown takes its width from the slider.
 */
#include "bank/panellayout.h"

#include <gtest/gtest.h>

namespace {

struct PanelCase {
    const char* name;
    // Filled by position, so the order of the flags matters: exam, mark, cheat, show answer,
    // countdown. An exam overrides the next three but not the countdown.
    kx::PanelOptions options;
    int clientWidth;
    // Rows that stop at the slider width rely on countdownShown defaulting to false.
    kx::ControlPanelLayout expected;
};

// Finish at 800 - 50 - 7 = 743 (or 640 - 57 = 583); each shown button 1 pixel
// left of its neighbour; the slider (left 144) ends 2 pixels before the leftmost.
const PanelCase kCases[] = {
    {"nothing_allowed", {}, 800, {743, false, 0, false, 50, 0, 0, 597}},
    {"mark_only", {false, true, false, false}, 800, {743, true, 692, false, 50, 0, 0, 546}},
    {"cheat_only_sits_next_to_finish",
     {false, false, true, false},
     800,
     {743, false, 0, true, 50, 692, 94, 546}},
    {"mark_and_cheat", {false, true, true, false}, 800, {743, true, 692, true, 50, 641, 94, 495}},
    {"show_answer_is_wide", {false, true, false, true}, 800, {743, true, 692, true, 100, 591, 88, 445}},
    {"cheat_wins_over_show_answer", {false, false, true, true}, 800, {743, false, 0, true, 50, 692, 94, 546}},
    {"exam_hides_both", {true, true, true, true}, 800, {743, false, 0, false, 50, 0, 0, 597}},
    {"small_window", {false, true, true, false}, 640, {583, true, 532, true, 50, 481, 94, 335}},
    // A time limit's countdown (60 wide) left of the leftmost button, in an exam too.
    {"countdown", {false, false, false, false, true}, 800, {743, false, 0, false, 50, 0, 0, 536, true, 682}},
    {"countdown_beside_mark_and_cheat",
     {false, true, true, false, true},
     800,
     {743, true, 692, true, 50, 641, 94, 434, true, 580}},
    {"countdown_in_an_exam",
     {true, true, true, false, true},
     800,
     {743, false, 0, false, 50, 0, 0, 536, true, 682}},
};

class PanelLayoutTest : public testing::TestWithParam<PanelCase> {};

TEST_P(PanelLayoutTest, PlacesButtonsAndSlider) {
    const PanelCase& c = GetParam();
    const auto got = kx::layoutControlPanel({c.clientWidth, 144, 50, 50}, c.options);
    EXPECT_EQ(got.finishLeft, c.expected.finishLeft);
    EXPECT_EQ(got.markShown, c.expected.markShown);
    // The position of a hidden button is not compared, so the numbers in such rows are fillers.
    if (c.expected.markShown) {
        EXPECT_EQ(got.markLeft, c.expected.markLeft);
    }
    EXPECT_EQ(got.cheatShown, c.expected.cheatShown);
    if (c.expected.cheatShown) {
        // The show-answer form is 100 wide: beside mark at 692 it starts at 692 - 1 - 100 = 591,
        // leaving the slider 591 - 2 - 144 = 445.
        EXPECT_EQ(got.cheatWidth, c.expected.cheatWidth);
        EXPECT_EQ(got.cheatLeft, c.expected.cheatLeft);
        EXPECT_EQ(got.cheatCaptionText, c.expected.cheatCaptionText);
    }
    EXPECT_EQ(got.sliderWidth, c.expected.sliderWidth);
    EXPECT_EQ(got.countdownShown, c.expected.countdownShown);
    if (c.expected.countdownShown) {
        EXPECT_EQ(got.countdownLeft, c.expected.countdownLeft);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelLayoutTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PanelCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PanelLayout, SliderNeverGetsANegativeWidth) {
    // Finish lands at 100 - 57 = 43, mark at -8 and cheat at -59. The slider sum would then be -59
    // - 2 - 144 = -205, which must be clamped to 0.
    EXPECT_EQ(kx::layoutControlPanel({100, 144, 50, 50}, {false, true, true, false}).sliderWidth, 0);
}

} // namespace
