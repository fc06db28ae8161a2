/*
 * Drives ColorPicker through FakeDialogs, which replays queued answers and records the colour each
 * dialog opens on. Each call is checked three ways: the colour the dialog is opened on, the
 * boolean show_color returns, and the colour the picker keeps afterwards. Separate tests cover the
 * picker without kInitialColorFlag, the one-way cancel-raises switch, and the ColorValue layout
 * converted to and from QColor.
 */
#include "ui/color_picker.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ui/fake_dialogs.h"

namespace bookloom {
namespace {

using testing::FakeDialogs;

// One call of show_color: the cancel-raises setting asked for just before it, what the dialog
// answers, and what the picker must report.
struct Pick {
    // When this is left empty the setting is not touched for this call; when it holds a value,
    // set_cancel_raises is called even if the value would change nothing.
    std::optional<bool> cancel_raises;  // set_cancel_raises(value) before the call
    std::optional<ColorValue> answer;   // nothing = the user cancels
    ColorValue expected_initial;        // the colour the dialog opens on
    bool expected_result;
    ColorValue expected_color;  // the picker's colour afterwards
};

struct Scenario {
    const char* name;
    std::vector<Pick> picks;
};

TEST(ColorPicker, FollowsConfirmedPicksAndTheCancelRules) {
    const Scenario scenarios[] = {
        {"first pick opens on black, a confirm is kept and opened on next time",
         {{{}, 255, 0, true, 255}, {{}, 0x00FF00, 255, true, 0x00FF00}}},
        {"a cancel without cancel-raises reads as picking the colour opened on",
         {{{}, 0x123456, 0, true, 0x123456},
          {{}, std::nullopt, 0x123456, true, 0x123456},
          {{}, std::nullopt, 0x123456, true, 0x123456}}},
        {"a cancel on a fresh picker keeps black", {{{}, std::nullopt, 0, true, 0}}},
        {"with cancel-raises a cancel fails and changes nothing",
         {{{}, 0xFF0000, 0, true, 0xFF0000},
          {true, std::nullopt, 0xFF0000, false, 0xFF0000},
          {{}, 0x0000FF, 0xFF0000, true, 0x0000FF}}},
        {"cancel-raises cannot be turned off again",
         {{true, std::nullopt, 0, false, 0},
          {false, std::nullopt, 0, false, 0},
          {false, 0x808080, 0, true, 0x808080},
          {{}, std::nullopt, 0x808080, false, 0x808080}}},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // Each scenario gets a new fake and a new picker, so a confirmed colour or a cancel-raises
        // setting cannot carry over into the next scenario.
        FakeDialogs dialogs;
        ColorPicker picker(dialogs);
        // With this flag the dialog opens on the last confirmed colour. In the first scenario,
        // after 255 is confirmed, the next dialog opens on 255.
        picker.set_flags(ColorPicker::kInitialColorFlag);
        for (std::size_t n = 0; n < scenario.picks.size(); ++n) {
            SCOPED_TRACE(n);
            const Pick& pick = scenario.picks[n];
            if (pick.cancel_raises) picker.set_cancel_raises(*pick.cancel_raises);
            // Queues this call's answer. The fake hands answers out front-first and answers as a
            // cancel once the queue is empty.
            dialogs.colors.push_back(pick.answer ? std::optional(to_qcolor(*pick.answer))
                                                 : std::nullopt);
            EXPECT_EQ(picker.show_color(nullptr), pick.expected_result);
            // The running count must be n + 1 after call n, so each show_color call opened the
            // dialog exactly once.
            ASSERT_EQ(dialogs.color_dialog_initials.size(), n + 1);
            // The opened-on colour is recorded as a QColor, so the expected ColorValue goes
            // through the same conversion before comparing.
            EXPECT_EQ(dialogs.color_dialog_initials.back(), to_qcolor(pick.expected_initial));
            EXPECT_EQ(picker.color(), pick.expected_color);
        }
    }
}

TEST(ColorPicker, WithoutTheInitialColorFlagOpensOnBlack) {
    FakeDialogs dialogs;
    ColorPicker picker(dialogs);
    // Confirms 255, then cancels.
    dialogs.colors = {to_qcolor(255), std::nullopt};
    EXPECT_TRUE(picker.show_color(nullptr));
    EXPECT_TRUE(picker.show_color(nullptr));
    // Without the flag both dialogs open on black, even though 255 was confirmed in between. The
    // cancel still returns true, and 255 is kept.
    EXPECT_EQ(dialogs.color_dialog_initials, (std::vector{QColor(0, 0, 0), QColor(0, 0, 0)}));
    EXPECT_EQ(picker.color(), 255u);
}

TEST(ColorPicker, CancelRaisesStartsOffAndStaysOnOnceSet) {
    FakeDialogs dialogs;
    ColorPicker picker(dialogs);
    EXPECT_FALSE(picker.cancel_raises());
    picker.set_cancel_raises(false);
    EXPECT_FALSE(picker.cancel_raises());
    picker.set_cancel_raises(true);
    picker.set_cancel_raises(false);
    EXPECT_TRUE(picker.cancel_raises());
}

TEST(ColorPicker, ColorValuesHoldRedInTheLowByte) {
    // Example: 0x123456 splits into red 0x56 in the low byte, green 0x34 and blue 0x12.
    const std::pair<ColorValue, QColor> cases[] = {
        {255, QColor(255, 0, 0)},      {0x00FF00, QColor(0, 255, 0)},
        {0xFF0000, QColor(0, 0, 255)}, {0x123456, QColor(0x56, 0x34, 0x12)},
        {0, QColor(0, 0, 0)},          {0xFFFFFF, QColor(255, 255, 255)},
    };
    for (const auto& [value, color] : cases) {
        EXPECT_EQ(to_qcolor(value), color) << value;
        EXPECT_EQ(to_color_value(color), value) << value;
        // Both directions and the round trip must agree for every case.
        EXPECT_EQ(to_color_value(to_qcolor(value)), value) << value;
    }
    // Only the low 24 bits are a colour.
    EXPECT_EQ(to_qcolor(0x80000000u | 255u), QColor(255, 0, 0));
    // A colour held in another model converts by its RGB value.
    EXPECT_EQ(to_color_value(QColor(255, 0, 0).toHsv()), 255u);
}

}  // namespace
}  // namespace bookloom
