/*
 * Draws toolbar rows in a test harness and checks the state they write. A test hands its
 * row-drawing code to a fixture, which runs it once per frame and records the drawn items in a
 * shared trace. Clicks look an item up there by its label and press the centre of its rectangle.
 * The rows edit the test's own variables through references, so results are read between frames.
 */
#include <gtest/gtest.h>

#include <functional>

#include "imgui.h"

#include "client/src/model/stamps.hpp"
#include "client/src/ui/toolbar/dispatch.hpp"
#include "client/src/ui/toolbar/instrument_rows.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::ui::toolbar {
namespace {

using theme::testing::Harness;

// Tracing is a global switch held on for the fixture's lifetime, so two of these should not
// overlap. Set `body` before the first frame: calling an empty std::function throws.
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
  // The first frame gives the label a current rectangle. The centre is computed before the harness
  // runs `wrapped()`, which clears the trace `t` points into. A missing label ends only this
  // helper; the calling test carries on.
  void click(std::string_view label) {
    frame();
    const TracedItem* t = traced(label);
    ASSERT_NE(t, nullptr) << label;
    h.click({t->rect.center().x, t->rect.center().y}, wrapped());
    frame();
  }
};

TEST(OptionsBarViolin, FingersCycle) {
  EXPECT_EQ(finger_text(std::nullopt), "\u2013");
  EXPECT_EQ(finger_text(uint8_t(0)), "0");
  std::optional<uint8_t> f;
  std::string seen;
  for (int i = 0; i < 7; ++i) {
    f = next_finger(f);
    seen += finger_text(f);
  }
  // Seven steps from no finger: 0, 1, 2, 3, 4, back to none (the dash), then 0 again.
  EXPECT_EQ(seen, "01234\u20130");
}

TEST(OptionsBarViolin, RulerTicksStayInOneToEight) {
  Frames fr;
  vg::ViolinGuideStyle s;
  s.subdivisions = 1;
  bool changed = false;
  fr.body = [&] {
    Row row;
    // The call stands left of `||` so the row is drawn even once `changed` is true; a click spans
    // several frames, and a later quiet one must not erase the report.
    changed = ruler_controls(row, s) || changed;
  };
  fr.click("\u2212");
  EXPECT_EQ(s.subdivisions, 1);
  EXPECT_FALSE(changed);
  s.subdivisions = 8;
  fr.click("+");
  EXPECT_EQ(s.subdivisions, 8);
  EXPECT_FALSE(changed);
  fr.click("Pt.");
  EXPECT_EQ(s.division, vg::BowDivisionPreset::Point);
  EXPECT_TRUE(changed);
  changed = false;
  fr.click("Pt.");  // the current value still reports a change
  EXPECT_TRUE(changed);
}

TEST(OptionsBarViolin, ShiftLineFingers) {
  Frames fr;
  vg::ViolinGuideStyle s;
  s.start_finger = uint8_t(4);
  s.end_finger = uint8_t(2);
  fr.body = [&] {
    Row row;
    shift_controls(row, s);
  };
  // Clicking the finger already chosen clears it.
  fr.click("4");
  EXPECT_FALSE(s.start_finger.has_value());
  fr.click("Ghost note");
  EXPECT_TRUE(s.show_guide_note);
  fr.click("Wavy");
  EXPECT_EQ(s.line_style, vg::ShiftLineStyle::Portamento);
  EXPECT_EQ(violin_stamp_badge(1), "III\u00aa Pos");
  EXPECT_EQ(violin_guide_badge(1), "\U0001f4cf Bow Division");
  client::model::AudioData note;
  note.id = "0b9c1e6e-4f1a-4d7e-9a52-6f0d2a1c3b44";
  note.page_index = 2;
  // The name is who recorded the note, and nothing else: a note of no author is named by nothing.
  EXPECT_EQ(voice_note_badge(voice_note_name(note)), "\U0001f50a Voice Note \u2022 ");
  note.author = "Ana";
  EXPECT_EQ(voice_note_badge(voice_note_name(note)), "\U0001f50a Voice Note \u2022 Ana");
  EXPECT_EQ(piano_badge_text(ToolType::PianoPedalStamp, "Ped."), "Ped. Pedal \u00b7 Ped.");
  EXPECT_EQ(piano_badge_text(ToolType::Pen, "x"), " Piano \u00b7 x");
}

struct NoStaff : StaffDocument {
  std::vector<std::string> times;
  bool set_time(const std::optional<sb::TimeSig>& t) override {
    times.push_back(t ? t->label() : "none");
    return true;
  }
};

TEST(OptionsBarStaffRow, CustomOpensTheFieldAndItsCommitArms) {
  Frames fr;
  sb::StaffArmed armed;
  TimeFieldState field;
  NoStaff doc;
  StaffRowInput in;
  in.shown_time = sb::TimeSig{3, 4};
  in.cards_at = {20, 120};
  bool custom = true;
  StaffRowOutput last;
  fr.body = [&] {
    Row row;
    StaffRowOutput o = draw_staff_row(row, armed, field, in, [&](Row&) {
      StaffResults r;
      r.custom_time = custom;
      // The request is made on the first frame only, so later frames do not ask for the field
      // again after "Set" closes it.
      custom = false;
      return r;
    }, doc);
    // Keeps the commit past the frames that follow it, which return none.
    if (o.committed_time) last.committed_time = o.committed_time;
  };
  fr.frame();
  EXPECT_TRUE(field.open);
  EXPECT_EQ(field.text, "3/4");
  EXPECT_NE(traced("Staff"), nullptr);
  field.text = "7/8";
  fr.click("Set");
  EXPECT_EQ(last.committed_time, (sb::TimeSig{7, 8}));
  EXPECT_EQ(armed.time, (sb::TimeSig{7, 8}));
  // A single entry shows the document was written once, although several frames ran.
  EXPECT_EQ(doc.times, (std::vector<std::string>{"7/8"}));
  EXPECT_FALSE(field.open);
  // With the field closed and a note selected, the note card shows instead.
  in.card = NoteCardView{2, 4, "G4", true, true};
  fr.frame();
  EXPECT_NE(traced("Note 2 of 4 \u00b7 G4"), nullptr);
}

}  // namespace
}  // namespace client::ui::toolbar
