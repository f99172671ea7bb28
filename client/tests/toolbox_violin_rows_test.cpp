/*
 * Drives the violin rows of the toolbar through a theme harness and finds their controls by label
 * in the toolbar's trace. Frames switches the trace on and clears it at the start of each frame,
 * so a lookup sees the latest frame only. A test draws its row in a body function, clicks by
 * label, and then checks the armed values, the outputs the row returned, or the trace. A frame has
 * to be drawn before the first click, because the click takes its position from that trace. Other
 * tests check labels, pitch limits and symbol families without drawing.
 */
#include <gtest/gtest.h>

#include "client/src/ui/toolbar/violin_rows.hpp"
#include "shared/src/violin_fingerboard/fingerboard_layout.hpp"
#include "client/tests/theme_harness.hpp"
#include "client/src/theme/draw.hpp"

namespace client::ui::toolbar {
namespace {

namespace vh = shared::violin_harmonic;

// The trace switch is shared by the whole toolbar, so it is tied to this object's lifetime: a test
// that stops early on a failed ASSERT still turns it off again.
struct Frames {
  theme::testing::Harness h;
  Frames() { ui::toolbar::set_trace(true); }
  ~Frames() { ui::toolbar::set_trace(false); }
  void frame(const std::function<void()>& body) {
    h.frame([&] {
      // Cleared inside the harness's frame, before the body draws, so that items from an earlier
      // frame cannot satisfy a lookup.
      ui::toolbar::trace().clear();
      body();
    });
  }
  // Presses on the control in one frame and releases in the next; returns false when absent.
  bool click(std::string_view label, const std::function<void()>& body) {
    const ui::toolbar::TracedItem* t = ui::toolbar::traced(label);
    if (!t) return false;
    // The rectangle is read before any frame runs, since the next frame clears the trace that t
    // points into. A true result means the control was drawn and clicked at its centre, not that
    // it reacted.
    h.move({t->rect.center().x, t->rect.center().y});
    h.press(true);
    frame(body);
    h.press(false);
    frame(body);
    return true;
  }
};

TEST(ToolboxViolinRows, PitchStepsStopAtTheEdgesYetReportAChange) {
  struct Case {
    uint8_t from;
    int step;
    uint8_t to;
  };
  // The pitch stays within 55..96. A step against either edge keeps the value but still sets
  // changed, so callers cannot take that flag as proof of a different pitch.
  for (const Case c : {Case{55, -1, 55}, Case{96, +1, 96}, Case{60, +1, 61}, Case{60, -1, 59}}) {
    HarmonicCopy copy;
    copy.style.stopped_pitch = c.from;
    step_stopped_pitch(copy, c.step);
    EXPECT_EQ(copy.style.stopped_pitch, c.to);
    EXPECT_TRUE(copy.changed);
  }
}

// The stopped note's name reads in the theme's own ink; with no theme set, in Sonata Gold's.
TEST(ToolboxViolinRows, PitchNameInkPerTheme) {
  struct Case {
    std::optional<theme::AppTheme> theme;
    theme::Color32 ink;
  };
  const Case cases[] = {
      {theme::AppTheme::DarkRosewood, theme::rgb(0xf5, 0xe1, 0xb4)},
      {theme::AppTheme::IvoryWhite, theme::rgb(0x12, 0x12, 0x14)},
      {theme::AppTheme::SonataGold, theme::rgb(0x1c, 0x15, 0x0d)},
      {theme::AppTheme::Spruce, theme::rgb(0x1c, 0x15, 0x0d)},
      {theme::AppTheme::Nocturn, theme::rgb(0x0e, 0x1a, 0x2a)},
      {std::nullopt, theme::rgb(0x1c, 0x15, 0x0d)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theme ? static_cast<int>(*c.theme) : -1);
    EXPECT_EQ(pitch_name_colour(c.theme), c.ink);
  }
}

TEST(ToolboxViolinRows, ArtificialShowsTheNoteControlsInTheSameFrame) {
  Frames f;
  HarmonicCopy armed;
  armed.style.harmonic_type = vh::HarmonicType::Natural;
  bool saw_note_with_click = false;
  auto body = [&] {
    ui::toolbar::Row row;
    HarmonicCopy copy = armed;
    // The flag is cleared on the copy in each frame, so a set flag below can only come from a
    // click handled in this very frame.
    copy.changed = false;
    show_violin_harmonic_row(row, copy, theme::AppTheme::SonataGold);
    if (copy.changed) {
      // Looked up while the body is still running: the note controls must already be in the trace
      // of the frame that took the click, not one frame later.
      saw_note_with_click = ui::toolbar::traced("‹") != nullptr;
      armed = copy;
    }
  };
  f.frame(body);
  f.frame(body);
  EXPECT_TRUE(ui::toolbar::traced("String: A"));
  EXPECT_FALSE(ui::toolbar::traced("‹"));
  ASSERT_TRUE(f.click("Artificial", body));
  EXPECT_EQ(armed.style.harmonic_type, vh::HarmonicType::Artificial);
  EXPECT_TRUE(saw_note_with_click);
  // The last frame drawn is the one in which the button was released, so the natural harmonic's
  // string control has to be gone from that same frame.
  EXPECT_FALSE(ui::toolbar::traced("String: A"));
}

TEST(ToolboxViolinRows, TouchSegmentCyclesFourLabelsAlwaysMarked) {
  Frames f;
  HarmonicCopy armed;
  armed.style.touch_interval = vh::TouchInterval::Octave;
  auto body = [&] {
    ui::toolbar::Row row;
    show_violin_harmonic_row(row, armed, theme::AppTheme::Nocturn);
  };
  f.frame(body);
  std::vector<std::string> seen;
  // Four clicks go once round the cycle, from the octave through the fifth, the fourth and the
  // major third, which is why the interval is back at the octave afterwards.
  for (int i = 0; i < 4; ++i) {
    const std::string label(touch_label(armed.style.touch_interval));
    ASSERT_TRUE(ui::toolbar::traced(label)) << label;
    EXPECT_TRUE(ui::toolbar::traced(label)->selected);
    seen.push_back(label);
    ASSERT_TRUE(f.click(label, body));
    f.frame(body);  // the new label shows from the next frame
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Touch 8ve", "Touch 5th", "Touch 4th", "Touch M3"}));
  EXPECT_EQ(armed.style.touch_interval, vh::TouchInterval::Octave);
  EXPECT_EQ(pitch_name_colour(std::nullopt), theme::rgb(0x1c, 0x15, 0x0d));
  EXPECT_EQ(pitch_name_colour(theme::AppTheme::DarkRosewood), theme::rgb(0xf5, 0xe1, 0xb4));
}

TEST(ToolboxViolinRows, FingerboardScaleWrapsAndTheCurrentSwatchStillCounts) {
  // 1.5 is the largest step, so the next one wraps round to the smallest, 0.6.
  EXPECT_FLOAT_EQ(shared::violin_fingerboard::next_scale(1.5f), 0.6f);
  EXPECT_EQ(shared::violin_fingerboard::scale_label(shared::violin_fingerboard::next_scale(1.5f)), "60%");
  EXPECT_EQ(shared::violin_fingerboard::scale_label(1.0f), "100%");
  EXPECT_EQ(instrument_entry(BowedInstrument::Violin), "Violin (G D A E)");
  EXPECT_EQ(instrument_entry(BowedInstrument::Cello), "Cello (C G D A)");
  EXPECT_EQ(preset_entry(FingerboardPreset::FirstLow1), "1st Pos · Low 1");
  EXPECT_EQ(preset_button(FingerboardPreset::Fifth), "5th Pos");

  Frames f;
  FingerboardArmed armed;
  // The same colour as the swatch3a3a3c clicked below, so that click picks the colour already in
  // use; it must be reported as a style change nevertheless.
  armed.color = {0x3a, 0x3a, 0x3c, 255};
  armed.scale = 1.5f;
  FingerboardOutputs seen;
  auto body = [&] {
    ui::toolbar::Row row;
    const FingerboardOutputs o = show_violin_fingerboard_row(row, armed, false, false);
    // A click spans two frames, each with its own outputs. Collecting them with |= keeps a report
    // that appears in just one of the two.
    seen.style_changed |= o.style_changed;
    seen.edit_grid |= o.edit_grid;
  };
  f.frame(body);
  f.frame(body);
  ASSERT_TRUE(ui::toolbar::traced("Preset: 1st Hi 2 ⏷"));
  ASSERT_TRUE(f.click("swatch3a3a3c", body));
  EXPECT_TRUE(seen.style_changed);
  // Forgets the swatch's report, so the next expectation can be met by the scale button alone.
  seen = {};
  ASSERT_TRUE(f.click("Scale: 150%", body));
  EXPECT_TRUE(seen.style_changed);
  EXPECT_FLOAT_EQ(armed.scale, 0.6f);
  // No diagram in hand: "Edit Grid" takes no click.
  ASSERT_TRUE(f.click("Edit Grid ⏷", body));
  // The assertion above only proves that the button was drawn and clicked; the missing report is
  // what shows it disabled.
  EXPECT_FALSE(seen.edit_grid);
}

}  // namespace
}  // namespace client::ui::toolbar

namespace client::ui::toolbar {
namespace {
using shared::violin_guide::ViolinGuideKind;

TEST(ToolboxViolinStampRow, FamiliesAndTheirSymbols) {
  std::vector<std::string> bow;
  for (auto s : family_symbols(ViolinStampFamily::Bow)) bow.emplace_back(shared::violin_stamp::chip_label(s));
  EXPECT_EQ(bow, (std::vector<std::string>{"Down", "Up", "𝄒", "Fr.", "Pt."}));
  EXPECT_EQ(family_symbols(ViolinStampFamily::Position).size(), 8u);
  EXPECT_EQ(family_symbols(ViolinStampFamily::String).size(), 8u);
  EXPECT_EQ(family_symbols(ViolinStampFamily::Articulation).size(), 6u);
  EXPECT_EQ(shared::violin_stamp::chip_label(family_symbols(ViolinStampFamily::Articulation).back()), "senza sord.");
  EXPECT_EQ(symbol_tooltip(ViolinSymbol::HalfPosition), "½ Pos.");
  EXPECT_EQ(symbol_tooltip(ViolinSymbol::Pos3), shared::violin_stamp::chip_label(ViolinSymbol::Pos3));
  // A pick arms its own family only.
  std::array<ViolinSymbol, 4> armed = {ViolinSymbol::DownBow, ViolinSymbol::HalfPosition, ViolinSymbol::StringI,
                                       ViolinSymbol::LeftHandPizz};
  // The array has one slot per family, in the order bow, position, string, articulation. SulD
  // belongs to the strings, so only the third slot changes, from StringI to SulD.
  arm_violin_symbol(armed, ViolinSymbol::SulD);
  EXPECT_EQ(armed, (std::array<ViolinSymbol, 4>{ViolinSymbol::DownBow, ViolinSymbol::HalfPosition,
                                                ViolinSymbol::SulD, ViolinSymbol::LeftHandPizz}));
}

TEST(ToolboxViolinStampRow, ShownSymbolIsMarkedAndAPickIsReported) {
  Frames f;
  std::optional<ViolinSymbol> picked;
  auto body = [&] {
    ui::toolbar::Row row;
    // The shown symbol is passed in fresh each frame and the row only reports a pick, leaving it
    // to the caller to store it. The pick is copied out when present, so a frame without one does
    // not erase it.
    const auto r = show_violin_stamp_row(row, ViolinStampFamily::Bow, ViolinSymbol::UpBow, {});
    if (r.symbol_picked) picked = r.symbol_picked;
  };
  f.frame(body);
  f.frame(body);
  EXPECT_TRUE(ui::toolbar::traced("Up")->selected);
  EXPECT_FALSE(ui::toolbar::traced("Down")->selected);
  ASSERT_TRUE(f.click("Fr.", body));
  EXPECT_EQ(picked, ViolinSymbol::Frog);
}

TEST(ToolboxViolinGuideRow, KindSwapsOnlyItsOwnControls) {
  Frames f;
  ViolinGuideValues v;
  // One set of values serves both kinds, so switching the kind must swap the controls without
  // touching the values: the bow lengths belong to the ruler, the wavy line to the shift, and the
  // swatches to both.
  for (ViolinGuideKind kind : {ViolinGuideKind::BowRuler, ViolinGuideKind::Shift}) {
    f.frame([&] {
      ui::toolbar::Row row;
      show_violin_guide_row(row, kind, v);
    });
    EXPECT_EQ(ui::toolbar::traced("W.B.") != nullptr, kind == ViolinGuideKind::BowRuler);
    EXPECT_EQ(ui::toolbar::traced("Wavy") != nullptr, kind == ViolinGuideKind::Shift);
    EXPECT_TRUE(ui::toolbar::traced("swatch3a3a3c"));
    EXPECT_TRUE(ui::toolbar::traced("swatch3a3a3c")->selected);
  }
  // Drawing by itself must not count as an edit; the flag is set only by the click that follows.
  EXPECT_FALSE(v.changed);
  auto body = [&] {
    ui::toolbar::Row row;
    show_violin_guide_row(row, ViolinGuideKind::BowRuler, v);
  };
  f.frame(body);
  ASSERT_TRUE(f.click("Pont.", body));
  EXPECT_TRUE(v.changed);
  EXPECT_EQ(v.style.contact_point, shared::violin_guide::ContactPointZone::Ponticello);
}

// After the swatches and the 26-point picker the row keeps their 4-point spacing: "Weight"
// stands 4 + 6 points after the picker.
TEST(ToolboxViolinGuideRow, TheWeightSliderStandsTenPointsAfterThePicker) {
  Frames f;
  ViolinGuideValues v;
  f.frame([&] {
    ui::toolbar::Row row;
    show_violin_guide_row(row, ViolinGuideKind::Shift, v);
  });
  // Both pointers lead into the trace of the one frame drawn above, and they stay usable because
  // no further frame runs before they are read.
  const ui::toolbar::TracedItem* green = ui::toolbar::traced("swatch1b8a3a");
  const ui::toolbar::TracedItem* weight = ui::toolbar::traced("Weight");
  ASSERT_TRUE(green && weight);
  // The slider's frame: 8 points, the label at 11 points, 7 points, then the track.
  const float frame_left = weight->rect.min.x - 7 - theme::measure_text("Weight", 11).x - 8;
  // Counted from the right edge of the green swatch: 4 points of spacing, the 26-point picker,
  // then 4 + 6 up to the slider's frame, 40 in all.
  EXPECT_NEAR(frame_left - green->rect.max.x, 4 + 26 + 10, 0.01);
}

// The stamp row too keeps the swatches' spacing before the 6-point gap of its "Size" slider.
TEST(ToolboxViolinStampRow, TheSizeSliderStandsTenPointsAfterThePicker) {
  Frames f;
  f.frame([&] {
    ui::toolbar::Row row;
    show_violin_stamp_row(row, ViolinStampFamily::Bow, ViolinSymbol::DownBow, StampValues{});
  });
  const ui::toolbar::TracedItem* green = ui::toolbar::traced("swatch1b8a3a");
  const ui::toolbar::TracedItem* size = ui::toolbar::traced("Size");
  ASSERT_TRUE(green && size);
  // The trace holds the slider's track, not its frame, so the left edge is found by walking back
  // over the 7-point gap, the label and the 8-point inset.
  const float frame_left = size->rect.min.x - 7 - theme::measure_text("Size", 11).x - 8;
  EXPECT_NEAR(frame_left - green->rect.max.x, 4 + 26 + 10, 0.01);
}

}  // namespace
}  // namespace client::ui::toolbar
