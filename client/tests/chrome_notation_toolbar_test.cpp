#include <gtest/gtest.h>

#include "client/src/ui/chrome/notation_toolbar.hpp"

namespace client::ui::chrome {
namespace {

using S = NotationSymbol;

TEST(NotationItems, CapOfNineMovesAndStoredText) {
  NotationToolbarItems items;
  EXPECT_EQ(items.encode(), "Staccato,Natural,Sharp,Flat");
  EXPECT_FALSE(items.add(S::Sharp));
  for (S s : {S::Accent, S::Tenuto, S::Fermata, S::Marcato, S::Trill}) EXPECT_TRUE(items.add(s));
  EXPECT_EQ(items.items.size(), 9u);
  EXPECT_FALSE(items.add(S::Mordent));  // nine is the most
  EXPECT_EQ(picker_cell_kind(items, S::Mordent), PickerCell::Full);
  EXPECT_EQ(picker_cell_kind(items, S::Sharp), PickerCell::OnBar);
  EXPECT_EQ(picker_count(items), "9 of 9");
  EXPECT_TRUE(items.remove(S::Trill));
  EXPECT_EQ(picker_cell_kind(items, S::Mordent), PickerCell::Addable);
  EXPECT_EQ(picker_cell_text(PickerCell::Full), "The bar is full: take one off first.");

  NotationToolbarItems m;
  EXPECT_TRUE(m.move_item(0, 3));
  EXPECT_EQ(m.encode(), "Natural,Sharp,Flat,Staccato");
  EXPECT_FALSE(m.move_item(1, 1));
  EXPECT_FALSE(m.move_item(0, 4));

  struct Case {
    std::optional<std::string_view> text;
    std::string encoded;
  };
  for (const Case& c : {Case{std::nullopt, "Staccato,Natural,Sharp,Flat"}, Case{"", ""},
                        Case{" fermata , SHARP,bogus,Sharp", "Fermata,Sharp"}, Case{"\tFlat\t,\n Trill\r\n", "Flat,Trill"},
                        Case{"Staccato,Natural,Sharp,Flat,Accent,Tenuto,Fermata,Marcato,Trill,Mordent",
                             "Staccato,Natural,Sharp,Flat,Accent,Tenuto,Fermata,Marcato,Trill"}})
    EXPECT_EQ(NotationToolbarItems::decode(c.text).encode(), c.encoded) << c.text.value_or("(absent)");
}

TEST(NotationToolbar, ArmAndDisarmGiveTheToolBack) {
  NotationToolbarState s;
  NotationToolbarItems items;
  CurrentTool tool = std::string("Pen");
  std::optional<std::array<float, 2>> stored;
  auto click = [&](S m, bool locked = false) {
    NotationRowReport r;
    r.clicked = m;
    return apply_report(s, items, tool, r, {0, 0}, locked, stored);
  };
  auto fx = click(S::Sharp);
  EXPECT_TRUE(fx.clear_selection);
  EXPECT_EQ(tool, "NotationStamp");
  EXPECT_EQ(s.saved_tool, "Pen");
  click(S::Flat);  // another mark: the saved tool stays the pencil
  EXPECT_EQ(s.armed, S::Flat);
  EXPECT_EQ(s.saved_tool, "Pen");
  click(S::Flat);  // the armed mark again: disarm
  EXPECT_EQ(tool, "Pen");
  EXPECT_FALSE(s.armed_now());
  click(S::Sharp, true);  // locked: nothing is armed
  EXPECT_FALSE(s.armed_now());
  EXPECT_EQ(tool, "Pen");

  tool.reset();  // no tool out: disarming puts none back
  click(S::Staccato);
  EXPECT_EQ(tool, "NotationStamp");
  NotationRowReport rm;
  rm.remove = S::Staccato;
  fx = apply_report(s, items, tool, rm, {0, 0}, false, stored);
  EXPECT_TRUE(fx.items_changed && fx.save_settings);
  EXPECT_EQ(tool, std::nullopt);
  EXPECT_FALSE(items.contains(S::Staccato));

  click(S::Natural);
  NotationRowReport close;
  close.close_clicked = true;
  s.picker_open = true;
  fx = apply_report(s, items, tool, close, {0, 0}, false, stored);
  EXPECT_FALSE(s.shown);
  EXPECT_FALSE(s.picker_open);
  EXPECT_EQ(tool, std::nullopt);
  EXPECT_TRUE(fx.save_settings);
}

// A digit picks the bar's mark at its place, as a click on that mark arms it; pressing the digit
// of the armed mark again keeps it armed (a click would disarm).
TEST(NotationToolbar, DigitsArmTheBarsMarks) {
  NotationToolbarState s;
  NotationToolbarItems items;  // Staccato, Natural, Sharp, Flat
  CurrentTool tool = std::string("Pen");
  struct Step {
    std::size_t digit;
    bool locked;
    bool armed;
    std::optional<S> mark;  // armed afterwards
  };
  for (const Step& st : {
           Step{5, false, false, std::nullopt},  // four marks on the bar
           Step{0, false, false, std::nullopt},
           Step{2, true, false, std::nullopt},  // annotating locked
           Step{2, false, true, S::Natural},
           Step{2, false, false, S::Natural},  // already armed: stays
           Step{4, false, true, S::Flat},
       }) {
    EXPECT_EQ(arm_by_digit(s, items, tool, st.digit, st.locked), st.armed) << st.digit;
    EXPECT_EQ(s.armed_now() ? s.armed : std::nullopt, st.mark) << st.digit;
  }
  EXPECT_EQ(tool, "NotationStamp");
  EXPECT_EQ(s.saved_tool, "Pen") << "the tool out before the first mark is the one kept";
  disarm(s, tool);
  EXPECT_EQ(tool, "Pen");
}

TEST(NotationToolbar, GripPlacesSavesAndDocks) {
  NotationToolbarState s;
  NotationToolbarItems items;
  CurrentTool tool;
  std::optional<std::array<float, 2>> stored;
  NotationRowReport drag;
  drag.grip_drag = Vec2{10, 5};
  auto fx = apply_report(s, items, tool, drag, {60, 40}, false, stored);
  EXPECT_EQ(s.position, (std::array<float, 2>{70, 45}));
  EXPECT_FALSE(fx.save_settings);
  NotationRowReport stop;
  stop.grip_stopped = true;
  EXPECT_TRUE(apply_report(s, items, tool, stop, {70, 45}, false, stored).save_settings);
  EXPECT_EQ(stored, s.position);
  EXPECT_FALSE(apply_report(s, items, tool, stop, {70, 45}, false, stored).save_settings);  // unchanged
  NotationRowReport dbl;
  dbl.grip_double_clicked = true;
  EXPECT_TRUE(apply_report(s, items, tool, dbl, {70, 45}, false, stored).save_settings);
  EXPECT_FALSE(s.position);
  EXPECT_FALSE(stored);
  EXPECT_FALSE(apply_report(s, items, tool, dbl, {70, 45}, false, stored).save_settings);
}

TEST(NotationToolbar, PlaceAnimationDragTargetAndPicker) {
  const Rect rail{{12, 100}, {56, 600}};
  EXPECT_EQ(docked_position(rail, Rect{{0, 20}, {800, 800}}, std::nullopt, std::nullopt, std::nullopt),
            (Vec2{64, 100}));
  EXPECT_EQ(docked_position(std::nullopt, Rect{{0, 20}, {800, 800}}, std::nullopt, std::nullopt, std::nullopt),
            (Vec2{12, 32}));
  // The settings pill overlaps the span and reaches below the top: pushed under it; the tip pill
  // does not overlap.
  EXPECT_EQ(
      docked_position(rail, Rect{{0, 20}, {800, 800}}, 44, Rect{{50, 30}, {400, 120}}, Rect{{500, 0}, {700, 300}}),
      (Vec2{64, 126}));
  // A metronome key beside the rail (a short window) pushes it below the key; one under the rail
  // does not.
  EXPECT_EQ(docked_position(rail, Rect{{0, 20}, {800, 800}}, 44, std::nullopt, Rect{{62, 37}, {528, 69}},
                            Rect{{62, 100}, {88, 126}}),
            (Vec2{64, 132}));
  EXPECT_EQ(docked_position(rail, Rect{{0, 20}, {800, 800}}, 44, std::nullopt, std::nullopt,
                            Rect{{12, 606}, {38, 632}}),
            (Vec2{64, 100}));
  // A toolbar that would reach past the bottom is raised, above the page pill when it stands
  // under it, but never up into the pills above it.
  const Rect low{{0, 20}, {800, 600}};
  const Rect page_pill{{12, 550}, {158, 588}};
  struct Raise {
    std::optional<Rect> tip, page;
    float height;
    float y;
  };
  for (const Raise& k : {Raise{std::nullopt, std::nullopt, 400, 100}, Raise{std::nullopt, std::nullopt, 520, 68},
                         Raise{std::nullopt, page_pill, 520, 32}, Raise{std::nullopt, page_pill, 400, 100},
                         Raise{Rect{{62, 37}, {528, 69}}, std::nullopt, 520, 75},
                         Raise{std::nullopt, Rect{{600, 550}, {780, 588}}, 450, 100}})
    EXPECT_EQ(docked_position(rail, low, 44, std::nullopt, k.tip, std::nullopt, k.height, k.page), (Vec2{64, k.y}))
        << k.height;
  EXPECT_FLOAT_EQ(appear_eased(1.0, 1.0), 0);
  EXPECT_FLOAT_EQ(appear_eased(1.11, 1.0), 1 - 0.125f);
  EXPECT_FLOAT_EQ(appear_eased(5, 1.0), 1);
  const std::vector<Rect> cells = {{{0, 0}, {36, 36}}, {{0, 39}, {36, 75}}, {{0, 78}, {36, 114}}};
  EXPECT_EQ(drag_target(cells, 1, 10.0f), 0u);
  EXPECT_EQ(drag_target(cells, 1, 80.0f), 2u);
  EXPECT_EQ(drag_target(cells, 1, 500.0f), 2u);
  EXPECT_EQ(drag_target(cells, 1, std::nullopt), 1u);
  const auto groups = picker_groups();
  ASSERT_EQ(groups.size(), 13u);
  EXPECT_EQ(groups[0], shared::notation_stamp::NotationGroup::Articulations);
  EXPECT_EQ(groups[1], shared::notation_stamp::NotationGroup::Accidentals);
  EXPECT_EQ(groups[2], shared::notation_stamp::NotationGroup::NotesStemUp);
  EXPECT_FLOAT_EQ(picker_height_limit(800, 700), 120);
  EXPECT_FLOAT_EQ(picker_height_limit(900, 100), 440);
}

}  // namespace
}  // namespace client::ui::chrome
