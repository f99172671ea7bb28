#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <optional>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/ui/toolbar/rows_gui.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "shared/src/audition/tempo.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::ui::toolbar {
namespace {

using theme::testing::Harness;
using T = ToolType;

struct Frames {
  Harness h;
  std::function<void()> body;
  Frames() { set_trace(true); }
  ~Frames() { set_trace(false); }
  std::function<void()> wrapped() {
    return [this] {
      trace().clear();
      body();
    };
  }
  void frame() { h.frame(wrapped()); }
  // A frame first (so a card that appeared is laid out), then the click, then a frame.
  void click(std::string_view label) {
    frame();
    const TracedItem* t = traced(label);
    ASSERT_NE(t, nullptr) << label;
    h.click({t->rect.center().x, t->rect.center().y}, wrapped());
    frame();
  }
};

TEST(OptionsBarStaffCards, TimeFieldSetsOnlyValidTimes) {
  Frames f;
  TimeFieldState field{true, "7/6"};
  TimeFieldResult last;
  f.body = [&] {
    TimeFieldResult r = draw_staff_time_field(field, {20, 80});
    if (r.commit) last.commit = r.commit;
  };
  f.click("Set");  // disabled: nothing
  EXPECT_FALSE(last.commit.has_value());
  EXPECT_TRUE(field.open);
  field.text = "17/4";
  f.click("Set");
  EXPECT_FALSE(last.commit.has_value());
  field.text = "7/8";
  f.click("Set");
  EXPECT_EQ(last.commit, (sb::TimeSig{7, 8}));
  EXPECT_FALSE(field.open);
  // "Done" closes without a commit; Escape too.
  field = {true, "3/4"};
  last = {};
  f.click("Done");
  EXPECT_FALSE(field.open);
  EXPECT_FALSE(last.commit.has_value());
  field = {true, "3/4"};
  f.h.tap(ImGuiKey_Escape, f.wrapped());
  EXPECT_FALSE(field.open);
}

// A step chip's rectangle as the note card keeps it: the left edge under the id, the other corners
// under ids made from it.
std::optional<Rect> recorded_chip_rect(uint32_t id) {
  double v[4];
  for (int k = 0; k < 4; ++k) {
    const std::optional<double> c = theme::temp_get(k == 0 ? id : ImHashData(&k, sizeof k, id));
    if (!c) return std::nullopt;
    v[k] = *c;
  }
  return Rect{{float(v[0]), float(v[1])}, {float(v[2]), float(v[3])}};
}

TEST(OptionsBarStaffCards, NoteCardSteps) {
  Frames f;
  NoteCardView v{1, 3, "C4 E4", true, true};
  NoteCardAction act = NoteCardAction::None;
  f.body = [&] {
    NoteCardAction a = draw_staff_note_card(v, {20, 80});
    if (a != NoteCardAction::None) act = a;
  };
  f.click("Earlier");  // the first note: disabled
  EXPECT_EQ(act, NoteCardAction::None);
  f.click("Later");
  EXPECT_EQ(act, NoteCardAction::Later);
  EXPECT_EQ(note_card_delta(NoteCardAction::OctaveDown), -7);
  EXPECT_EQ(note_card_delta(NoteCardAction::StepUp), 1);
  act = NoteCardAction::None;
  v.has_stem = false;
  f.click("Flip stem");
  EXPECT_EQ(act, NoteCardAction::None);
  f.click("Delete");
  EXPECT_EQ(act, NoteCardAction::Delete);
  EXPECT_NE(traced("Note 1 of 3 \u00b7 C4 E4"), nullptr);
  // Each chip's rectangle is kept under "bar_fixer_button" and its tooltip: 28 by 22, 3 apart.
  ImGuiWindow* card = ImGui::FindWindowByName("##staff_note_card");
  ASSERT_NE(card, nullptr);
  std::optional<Rect> before;
  for (const char* tip : {"One step higher", "One step lower", "An octave higher", "An octave lower"}) {
    const std::optional<Rect> r = recorded_chip_rect(card->GetID((std::string("bar_fixer_button") + tip).c_str()));
    ASSERT_TRUE(r) << tip;
    EXPECT_FLOAT_EQ(r->width(), 28) << tip;
    EXPECT_FLOAT_EQ(r->height(), 22) << tip;
    if (before) {
      EXPECT_FLOAT_EQ(r->min.x, before->max.x + 3) << tip;
    }
    before = r;
  }
}

// Each card holds one row 26 points tall, or as tall as a segment with the theme's button
// margins when that is taller, its controls centred on the row's middle.
TEST(OptionsBarStaffCards, EachCardIsOneRow26PointsTall) {
  struct Case {
    const char* window;
    const char* caption;
    std::function<void()> draw;
  };
  TimeFieldState field{true, "3/4"};
  const NoteCardView v{2, 3, "C4", true, true};
  for (const Case& c : {Case{"##staff_time_field", "Time signature", [&] { draw_staff_time_field(field, {20, 80}); }},
                        Case{"##staff_note_card", "Note 2 of 3 \u00b7 C4", [&] { draw_staff_note_card(v, {20, 80}); }}}) {
    SCOPED_TRACE(c.window);
    Frames f;
    f.body = c.draw;
    f.frame();
    f.frame();
    const ImGuiWindow* w = ImGui::FindWindowByName(c.window);
    ASSERT_NE(w, nullptr);
    const float row = std::max(26.0f, theme::measure_text("Done", 11).y + 2 * button_margin().y);
    EXPECT_FLOAT_EQ(w->ContentSize.y, row);
    const float middle = w->Pos.y + w->WindowPadding.y + row / 2;
    for (const char* label : {c.caption, "Done"}) {
      const TracedItem* t = traced(label);
      ASSERT_NE(t, nullptr) << label;
      EXPECT_NEAR(t->rect.center().y, middle, 0.5f) << label;
    }
  }
}

// The floating cards stand in the menu frame, as the program's menus and tooltips do: the popup's
// corner radius (10), edge, fill and margin (6), on the popup shadow laid first in the card's
// list after the frame, in a light theme and the dark one.
TEST(OptionsBarCards, EachCardStandsInTheMenuFrame) {
  struct Case {
    const char* window;
    std::function<void()> draw;
  };
  TimeFieldState field{true, "3/4"};
  const NoteCardView v{2, 3, "C4", true, true};
  ChordBuilderState builder{true, "", std::nullopt};
  const cs::Chord chord;
  for (AppTheme th : {AppTheme::SonataGold, AppTheme::DarkRosewood}) {
    for (const Case& c : {Case{"##staff_time_field", [&] { draw_staff_time_field(field, {20, 80}); }},
                          Case{"##staff_note_card", [&] { draw_staff_note_card(v, {20, 80}); }},
                          Case{"##chord_builder", [&] { draw_chord_builder(builder, chord, {20, 80}, nullptr, false); }}}) {
      SCOPED_TRACE(std::string(c.window) + (th == AppTheme::DarkRosewood ? " dark" : " light"));
      Harness h(th);
      h.before_render = [&] { theme::toolkit_shadows(h.context()); };
      h.frame(c.draw);
      h.frame(c.draw);
      const ImGuiWindow* w = ImGui::FindWindowByName(c.window);
      ASSERT_NE(w, nullptr);
      const ImGuiStyle& style = ImGui::GetStyle();
      EXPECT_FLOAT_EQ(w->WindowRounding, 10.0f);
      EXPECT_FLOAT_EQ(w->WindowRounding, style.PopupRounding);
      EXPECT_FLOAT_EQ(w->WindowBorderSize, style.PopupBorderSize);
      EXPECT_FLOAT_EQ(w->WindowPadding.x, 6.0f);
      EXPECT_FLOAT_EQ(w->WindowPadding.y, 6.0f);
      const theme::ShadowShape shadow =
          theme::popup_shadow(th, {{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}}, 10);
      ImDrawList alone(ImGui::GetDrawListSharedData());
      alone._ResetForNewFrame();
      alone.PushClipRectFullScreen();
      theme::paint(&alone, shadow);
      ASSERT_GT(alone.VtxBuffer.Size, 0);
      ASSERT_GT(w->DrawList->VtxBuffer.Size, alone.VtxBuffer.Size);
      for (int i = 0; i < alone.VtxBuffer.Size; ++i) {
        ASSERT_EQ(w->DrawList->VtxBuffer[i].col, alone.VtxBuffer[i].col) << i;
        ASSERT_FLOAT_EQ(w->DrawList->VtxBuffer[i].pos.y, alone.VtxBuffer[i].pos.y) << i;
      }
      // Then the card's own fill, in the popup fill.
      EXPECT_EQ(w->DrawList->VtxBuffer[alone.VtxBuffer.Size].col, ImGui::GetColorU32(ImGuiCol_PopupBg));
    }
  }
}

TEST(OptionsBarChordBuilder, ChipsBassAndAlterations) {
  Frames f;
  ChordBuilderState state{true, "", std::nullopt};
  cs::Chord chord;  // C major
  std::optional<cs::Chord> changed;
  bool closed = false;
  f.body = [&] {
    ChordBuilderResult r = draw_chord_builder(state, chord, {20, 80}, nullptr, false);
    if (r.chips) changed = r.chips;
    closed |= r.close;
  };
  f.frame();
  // The bass accidentals are disabled until a bass is chosen.
  f.click("/E");
  ASSERT_TRUE(changed);
  ASSERT_TRUE(changed->bass);
  EXPECT_EQ(changed->bass->letter, cs::Letter::E);
  EXPECT_EQ(changed->bass->accidental, cs::Accidental::Natural);
  chord = *changed;
  changed.reset();
  f.click("maj7");
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->kind, cs::ChordKind::Major7);
  EXPECT_EQ(chord_kind_tooltip(cs::ChordKind::Minor7), "Minor7 (written m7 or -7)");
  // An alteration the kind refuses: the chip is disabled and says why.
  for (std::size_t i = 0; i < base::enum_count<cs::Alteration>(); ++i) {
    const auto a = cs::Alteration(i);
    const auto [tip, enabled] = alteration_chip(cs::Chord{}, a);
    if (!cs::allows(cs::ChordKind::Major, a)) {
      EXPECT_FALSE(enabled);
      EXPECT_EQ(tip, "Not on this kind of chord");
    }
  }
  f.click("Done");
  EXPECT_TRUE(closed);
  EXPECT_FALSE(state.open);
}

// The "Chord" row holds 29 kinds: it wraps, and each line it wraps to starts in its content cell,
// beside the row's label, as its first line does.
TEST(OptionsBarChordBuilder, WrappedChipsStayBesideTheLabel) {
  Frames f;
  ChordBuilderState state{true, "", std::nullopt};
  f.body = [&] { draw_chord_builder(state, cs::Chord{}, {20, 80}, nullptr, false); };
  f.frame();
  f.frame();
  const TracedItem* first = traced("maj");
  ASSERT_NE(first, nullptr);
  float lowest = first->rect.min.y;
  for (std::size_t i = 0; i < base::enum_count<cs::ChordKind>(); ++i) {
    const std::string label(cs::chip_label(cs::ChordKind(i)));
    const TracedItem* t = traced(label);
    ASSERT_NE(t, nullptr) << label;
    EXPECT_GE(t->rect.min.x, first->rect.min.x - 0.5f) << label;
    lowest = std::max(lowest, t->rect.min.y);
  }
  EXPECT_GT(lowest, first->rect.max.y) << "the row no longer wraps: the case shows nothing";
}

// Each row's label cell is 84 points wide and one row tall: a line of 11-point text and a
// segment's margins, at least 19 points; the chips start beside it.
TEST(OptionsBarChordBuilder, LabelCellsAreOneRowTall) {
  Frames f;
  ChordBuilderState state{true, "", std::nullopt};
  f.body = [&] { draw_chord_builder(state, cs::Chord{}, {20, 80}, nullptr, false); };
  f.frame();
  f.frame();
  const float row = std::max(chip_row_height() + 2 * button_margin().y, 19.0f);
  EXPECT_GT(chip_row_height(), 10.0f);
  struct Case {
    const char* label;
    const char* chip;  // a chip of the row
  };
  for (const Case c : {Case{"Root", "C"}, Case{"Chord", "maj"}, Case{"Alter", "\u266d5"}, Case{"Mode", "Phrygian"}}) {
    const TracedItem* cell = traced(c.label);
    const TracedItem* chip = traced(c.chip);
    ASSERT_NE(cell, nullptr) << c.label;
    ASSERT_NE(chip, nullptr) << c.chip;
    EXPECT_NEAR(cell->rect.width(), 84, 0.5f) << c.label;
    EXPECT_NEAR(cell->rect.height(), row, 0.5f) << c.label;
    EXPECT_NEAR(cell->rect.min.y, chip->rect.min.y, 0.5f) << c.label << ": top-aligned";
    EXPECT_GE(chip->rect.min.x, cell->rect.max.x - 0.5f) << c.label;
  }
}

TEST(OptionsBarChordBuilder, ReaderErrorsAreShown) {
  Frames f;
  ChordBuilderState state{true, "H7", std::nullopt};
  const ChordReader reader = [](std::string_view, std::optional<cs::ChordError>* e) -> std::optional<cs::Chord> {
    *e = cs::chord_error::NoRoot{};
    return std::nullopt;
  };
  f.body = [&] { draw_chord_builder(state, cs::Chord{}, {20, 80}, reader, false); };
  f.frame();
  EXPECT_NE(traced("Start with a root, A to G"), nullptr);
  // An empty field shows nothing.
  state.text.clear();
  f.frame();
  EXPECT_EQ(traced("Start with a root, A to G"), nullptr);
}

TEST(OptionsBarMaskingTapeGui, OptionsAndPeek) {
  Frames f;
  MaskOptions o;
  o.flash_ms = 1500;  // not a legal length: shown as off
  shared::masking_tape::HoldToPeek hold;
  uint64_t now = 1000;
  bool peek_enabled = true;
  MaskOptionsResult last;
  f.body = [&] {
    Row row;
    MaskOptionsResult r = draw_masking_tape_options(row, o, peek_enabled, hold, now);
    last.changed |= r.changed;
    last.mask_all |= r.mask_all;
    if (r.peek != PeekResult::None) last.peek = r.peek;
  };
  f.frame();
  EXPECT_NE(traced("Flash off \u23f7"), nullptr);
  f.click("Box");
  EXPECT_EQ(o.shape, shared::masking_tape::MaskShape::Box);
  EXPECT_TRUE(last.changed);
  f.click("Flash off \u23f7");
  EXPECT_TRUE(traced("Off")->selected);
  f.click("2s");
  EXPECT_EQ(o.flash_ms, 2000u);
  f.frame();
  EXPECT_NE(traced("Flash 2s \u23f7"), nullptr);
  // Hold "Peek All" five seconds: everything at once while still pressed.
  f.frame();
  const TracedItem* peek = traced("Peek All");
  ASSERT_NE(peek, nullptr);
  f.h.move({peek->rect.center().x, peek->rect.center().y});
  f.h.press(true);
  f.frame();
  EXPECT_TRUE(hold.pressed_at.has_value());
  now = 6000;
  f.frame();
  EXPECT_EQ(last.peek, PeekResult::ShowAll);
  last.peek = PeekResult::None;
  f.h.press(false);
  now = 6100;
  f.frame();
  EXPECT_EQ(last.peek, PeekResult::None);
  EXPECT_FALSE(hold.pressed_at.has_value());
  // A non-host guest: both disabled, the tooltips say why.
  peek_enabled = false;
  f.click("Mask All");
  EXPECT_FALSE(last.mask_all);
  const std::string reason = " (the room's host only)";
  EXPECT_EQ(peek_tooltip(false).substr(peek_tooltip(false).size() - reason.size()), reason);
  EXPECT_EQ(peek_tooltip(true).find(reason), std::string::npos);
  EXPECT_EQ(mask_all_tooltip(true), "Put every tape back down, for everyone");
}

// Press and hold on the drawn "Peek All" control, frame by frame: where the pointer is, whether
// the primary button is down and the time, then what the frame reports and whether a hold runs.
TEST(OptionsBarMaskingTapeGui, PeekAllPressAndHold) {
  enum At { On, Edge, Off };
  using enum PeekResult;
  struct Step {
    At at;
    bool down;
    uint64_t now;
    PeekResult got;
    bool holding;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"held 4.9 s and released: uncover slowly",
       {{On, true, 1000, None, true}, {On, true, 5899, None, true}, {On, false, 5900, UncoverSlowly, false}}},
      {"held 5 s: everything at once while still pressed, once; the release adds nothing",
       {{On, true, 10000, None, true},
        {On, true, 15000, ShowAll, true},
        {On, true, 15500, None, true},
        {On, false, 16000, None, false}}},
      {"released after 5 s with no frame pressed at 5 s: everything at once",
       {{On, true, 1000, None, true}, {On, true, 4000, None, true}, {On, false, 6000, ShowAll, false}}},
      {"pressed, then held and released on the control's edge: still inside",
       {{On, true, 1000, None, true}, {Edge, true, 3000, None, true}, {Edge, false, 3100, UncoverSlowly, false}}},
      {"slid off while held: cancelled; back on and released: nothing",
       {{On, true, 20000, None, true},
        {Off, true, 26000, None, false},
        {On, true, 26050, None, false},
        {On, false, 26100, None, false}}},
      {"a quick click: uncover slowly", {{On, true, 1000, None, true}, {On, false, 1100, UncoverSlowly, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frames f;
    MaskOptions o;
    shared::masking_tape::HoldToPeek hold;
    uint64_t now = 0;
    PeekResult got = None;
    f.body = [&] {
      Row row;
      got = draw_masking_tape_options(row, o, true, hold, now).peek;
    };
    f.frame();
    const TracedItem* peek = traced("Peek All");
    ASSERT_NE(peek, nullptr);
    const theme::Rect r = peek->rect;
    for (const Step& s : c.steps) {
      const float y = r.center().y;
      f.h.move(s.at == On ? ImVec2{r.center().x, y} : s.at == Edge ? ImVec2{r.max.x, y} : ImVec2{r.max.x + 60, y + 60});
      f.h.press(s.down);
      now = s.now;
      f.frame();
      EXPECT_EQ(got, s.got) << "at " << s.now;
      EXPECT_EQ(hold.pressed_at.has_value(), s.holding) << "at " << s.now;
    }
  }
}

// While a hold runs its bar fills "Peek All" from the left by the hold's progress (elapsed ÷ 5 s).
TEST(OptionsBarMaskingTapeGui, PeekAllHoldProgress) {
  shared::masking_tape::HoldToPeek hold{1000};
  EXPECT_NEAR(hold.progress(5899), 0.9798f, 1e-4);
  EXPECT_FLOAT_EQ(hold.progress(20000), 1);
  EXPECT_FLOAT_EQ(hold.progress(500), 0);
  hold = {};
  EXPECT_FLOAT_EQ(hold.progress(5000), 0);
}

TEST(OptionsBarAuditionGui, StepperAndDrag) {
  Frames f;
  uint16_t bpm = 238;
  std::optional<uint16_t> handed;
  // As the row: what the stepper hands back is stored within 30..240.
  f.body = [&] {
    Row row;
    if (auto v = tempo_stepper(row, bpm)) {
      handed = v;
      bpm = shared::audition::clamp_base_bpm(*v);
    }
  };
  f.click("+");
  EXPECT_EQ(handed, uint16_t(243)) << "the plain step";
  EXPECT_EQ(bpm, 240);
  f.click("+");  // disabled at 240
  EXPECT_EQ(bpm, 240);
  bpm = 100;
  f.frame();
  const TracedItem* minus = traced("\u2212");
  ASSERT_NE(minus, nullptr);
  // The field sits right of "−": drag 20 points to the right.
  const ImVec2 start{minus->rect.max.x + 4 + 22, minus->rect.center().y};
  f.h.move(start);
  f.h.press(true);
  f.frame();
  for (int i = 1; i <= 4; ++i) {
    f.h.move({start.x + 5 * i, start.y});
    f.frame();
  }
  EXPECT_EQ(bpm, 105);
  f.h.move(start);  // back to the start within the same drag
  f.frame();
  EXPECT_EQ(bpm, 100);
  f.h.press(false);
  f.frame();
}

TEST(OptionsBarAuditionGui, StepperPillAndField) {
  Frames f;
  uint16_t bpm = 30;
  f.body = [&] {
    Row row;
    if (auto v = tempo_stepper(row, bpm)) bpm = *v;
  };
  f.frame();
  const TracedItem* minus = traced("\u2212");
  const TracedItem* tempo = traced("audition_tempo");
  const TracedItem* plus = traced("+");
  ASSERT_TRUE(minus && tempo && plus);
  // Frameless capsules at least 18 by 18 touching the field, which is its text's width + 10 by 18.
  EXPECT_GE(minus->rect.width(), 18);
  EXPECT_FLOAT_EQ(minus->rect.height(), 18);
  EXPECT_FLOAT_EQ(tempo->rect.min.x, minus->rect.max.x);
  EXPECT_FLOAT_EQ(plus->rect.min.x, tempo->rect.max.x);
  EXPECT_FLOAT_EQ(tempo->rect.height(), 18);
  float unit = 0;
  for (char c : std::string_view(" BPM")) unit += theme::measure_text(std::string_view(&c, 1), 8.5f).x + 0.6f;
  EXPECT_NEAR(tempo->rect.width(), theme::measure_text("30", 12, theme::Family::Monospace).x + unit + 10, 0.01);
  EXPECT_FALSE(tempo->selected);
  // Hovered: the green rounded box shows under the number.
  f.h.move({tempo->rect.center().x, tempo->rect.center().y});
  f.frame();
  f.frame();
  ASSERT_NE(traced("audition_tempo"), nullptr);
  EXPECT_TRUE(traced("audition_tempo")->selected);
  EXPECT_EQ(traced("audition_tempo")->fill, theme::rgb(0xEA, 0xF3, 0xEC));
  // "−" is disabled at 30.
  f.click("\u2212");
  EXPECT_EQ(bpm, 30);
}

// A typed tempo committed with Enter: a number is clamped to 30..240 and handed back only when it
// changes the tempo; a text that does not read hands back nothing; the field closes either way.
TEST(OptionsBarAuditionGui, TypedTempoIsHandedBackOnlyWhenItChangesTheTempo) {
  struct Case {
    const char* text;
    std::optional<uint16_t> handed;
  };
  const Case cases[] = {{" +96 ", uint16_t(96)}, {"0", uint16_t(30)},  {"999", uint16_t(240)}, {"100", std::nullopt},
                        {"+100", std::nullopt},  {"70000", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
                        // Longer than any fixed buffer of a few characters: read whole.
                        {"        +000000000000000096        ", uint16_t(96)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Frames f;
    std::optional<uint16_t> handed;
    // The text being typed, where the field keeps it: under the id of "audition_tempo" in the
    // window the stepper is drawn in.
    const std::string* typing = nullptr;
    bool put = false;
    f.body = [&] {
      std::any& slot = theme::temp_slot(nullptr, ImGui::GetID("audition_tempo"));
      if (!put) slot = std::string(c.text);
      put = true;
      Row row;
      if (auto v = tempo_stepper(row, 100)) handed = v;
      typing = std::any_cast<std::string>(&slot);
    };
    f.frame();
    ASSERT_NE(typing, nullptr) << "the field is being typed in";
    EXPECT_EQ(*typing, c.text) << "the whole text is kept for the next frame";
    // The typed text at 11 points: the field is that high with its margins of 2 above and below.
    const TracedItem* field = traced("audition_tempo_typed");
    ASSERT_NE(field, nullptr);
    EXPECT_FLOAT_EQ(field->rect.height(), 11 + 2 * 2);
    // 42 points of text with its margins of 4 either side, filling its place in the pill: "+"
    // follows it at once.
    EXPECT_FLOAT_EQ(field->rect.width(), 42 + 2 * 4);
    const TracedItem* plus = traced("+");
    ASSERT_NE(plus, nullptr);
    EXPECT_FLOAT_EQ(plus->rect.min.x, field->rect.max.x);
    f.h.tap(ImGuiKey_Enter, f.wrapped());
    f.frame();
    EXPECT_EQ(handed, c.handed);
    EXPECT_EQ(typing, nullptr) << "the field closes and forgets the text";
  }
}

// The badge's two texts: "Audition" at 10 points in the colour asked, "Exp" at 7 in the chip's
// brown whatever is asked, and the width they make with the icon, the gaps and the chip's margin.
TEST(OptionsBarAuditionGui, BadgeGalleysAndWidth) {
  Frames f;
  f.body = [] {
    const theme::Color32 green = theme::rgb(0x22, 0x54, 0x38);
    const BadgeGalleys g = badge_galleys(green);
    EXPECT_EQ(g.word.text.text, "Audition");
    EXPECT_EQ(g.word.text.size, 10.0f);
    EXPECT_EQ(g.word.text.color, green);
    EXPECT_EQ(g.exp.text.text, "Exp");
    EXPECT_EQ(g.exp.text.size, 7.0f);
    EXPECT_EQ(g.exp.text.color, theme::rgb(0x34, 0x20, 0x06));
    EXPECT_EQ(g.word.text.family, theme::Family::Proportional);
    EXPECT_FLOAT_EQ(g.width, theme::measure_text("Audition", 10).x + 15 + 2 + theme::measure_text("Exp", 7).x + 5 + 3);
  };
  f.frame();
}

TEST(OptionsBarMagicPenGui, DialPanel) {
  Frames f;
  MagicPenBase base;
  base.dial = {T::Mover};
  base.offered = 1;  // the application's count of the tools the dial offers
  MagicPenBaseResult last;
  f.body = [&] {
    Row row;
    MagicPenBaseResult r = draw_magic_pen_base(row, base);
    last.refused |= r.refused;
    if (r.dial) last.dial = r.dial;
  };
  f.click("Dial Tools \u00b7 1 \u23f7");
  ASSERT_TRUE(base.panel_open);
  f.click("Mover");  // the last tool: refused
  EXPECT_TRUE(last.refused);
  EXPECT_EQ(base.dial, (std::vector<T>{T::Mover}));
  f.click("Select All");
  EXPECT_EQ(base.dial.size(), 7u);  // no guitar group
  EXPECT_TRUE(base.panel_open);  // a click inside keeps it open
  EXPECT_EQ(traced("Guitar Tools"), nullptr);
  f.h.click({1200, 780}, f.wrapped());
  EXPECT_FALSE(base.panel_open);
}

// The Dial Tools segment shows the count the application gives (its tools in force), not one
// of its own over the stored list.
TEST(OptionsBarMagicPenGui, DialToolsSegmentShowsTheApplicationsCount) {
  Frames f;
  MagicPenBase base;
  base.dial = {T::Text, T::Barre};
  base.guitar_group = true;
  base.offered = 1;
  f.body = [&] {
    Row row;
    (void)draw_magic_pen_base(row, base);
  };
  f.frame();
  EXPECT_NE(traced("Dial Tools \u00b7 1 \u23f7"), nullptr);
  EXPECT_EQ(traced("Dial Tools \u00b7 2 \u23f7"), nullptr);
}

// Each tool row of the panel shows its icon, name and shortcut letter; a tool the dial cannot
// offer shows "?" and no name or letter.
TEST(OptionsBarMagicPenGui, DialToolFaces) {
  const std::vector<std::pair<T, DialToolFace>> cases = {
      {T::Eraser, {"\u2702", "Eraser", "E"}},
      {T::Text, {"\U0001F524", "Text", "T"}},
      {T::Barre, {"\u03B2", "Barre", "B"}},
      {T::Comment, {"\U0001F4AC", "Comment", "C"}},
      {T::Mover, {"\u2196", "Mover", "V"}},
      {T::Audio, {"\U0001F50A", "Audio", "A"}},
      {T::ZorvStamp, {"\u270B", "ZORV", "S"}},
      {T::LhStamp, {"1", "LH", "F"}},
      {T::StringStamp, {"\u25CE", "String", "N"}},
      {T::Ligado, {"~", "Ligado", "L"}},
      {T::FretboardDiagram, {"", "Fretboard", "G"}},  // drawn as a small fretboard
      {T::NotationStamp, {"\U0001D110", "Notation", "M"}},
      {T::Pen, {"?", "", ""}},
      {T::Staff, {"?", "", ""}},
  };
  for (const auto& [tool, face] : cases) {
    SCOPED_TRACE(static_cast<int>(tool));
    EXPECT_EQ(dial_tool_face(tool), face);
  }
}

// The Dial Tools panel stands in its own frame: #1A1613 in DarkRosewood, the theme's panel fill
// (the page background of a light theme) in every other theme.
TEST(OptionsBarMagicPenGui, DialPanelFillByTheme) {
  using theme::AppTheme;
  const std::vector<std::pair<AppTheme, theme::Color32>> cases = {
      {AppTheme::DarkRosewood, theme::hex(0x1A1613)},
      {AppTheme::IvoryWhite, theme::tokens_for(AppTheme::IvoryWhite).background},
      {AppTheme::SonataGold, theme::tokens_for(AppTheme::SonataGold).background},
      {AppTheme::Nocturn, theme::tokens_for(AppTheme::Nocturn).background},
  };
  for (const auto& [th, fill] : cases) {
    SCOPED_TRACE(static_cast<int>(th));
    Harness h(th);
    set_trace(true);
    MagicPenBase base;
    base.dial = {T::Mover};
    base.offered = 1;
  base.offered = 1;  // the application's count of the tools the dial offers
    const auto body = [&] {
      trace().clear();
      Row row;
      (void)draw_magic_pen_base(row, base);
    };
    h.frame(body);
    const TracedItem* seg = traced("Dial Tools \u00b7 1 \u23f7");
    ASSERT_NE(seg, nullptr);
    h.click({seg->rect.center().x, seg->rect.center().y}, body);
    h.frame(body);
    ASSERT_TRUE(base.panel_open);
    const ImGuiWindow* panel = ImGui::FindWindowByName("##magic_pen_dial_tools_panel");
    ASSERT_NE(panel, nullptr);
    const ImVec2 min = panel->Pos, max{panel->Pos.x + panel->Size.x, panel->Pos.y + panel->Size.y};
    EXPECT_GT(theme::testing::vertices_in(fill, min, max), 0) << "the panel's fill";
    set_trace(false);
  }
}

// Between two groups of the panel: the usual spacing (4) and 2 points, the separator (no height of
// its own in this toolkit) and a spacing, the group's name and a spacing, then 1 point.
TEST(OptionsBarMagicPenGui, DialPanelGroupGaps) {
  Frames f;
  MagicPenBase base;
  base.dial = {T::Mover};
  base.offered = 1;  // the application's count of the tools the dial offers
  f.body = [&] {
    Row row;
    (void)draw_magic_pen_base(row, base);
  };
  f.click("Dial Tools \u00b7 1 \u23f7");
  ASSERT_TRUE(base.panel_open);
  f.frame();
  const TracedItem* mover = traced("Mover");  // the last of "General"
  const TracedItem* ligado = traced("Ligado");  // the first of "Music"
  const TracedItem* eraser = traced("Eraser");
  const TracedItem* text = traced("Text");
  ASSERT_TRUE(mover && ligado && eraser && text);
  EXPECT_NEAR(text->rect.min.y - eraser->rect.max.y, 4, 0.5f) << "two rows of one group";
  const float name = theme::measure_text("Music", 11).y;
  EXPECT_NEAR(ligado->rect.min.y - mover->rect.max.y, 4 + 2 + 4 + name + 4 + 1, 1.0f) << "one group to the next";
}

}  // namespace
}  // namespace client::ui::toolbar
