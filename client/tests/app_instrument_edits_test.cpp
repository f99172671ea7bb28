// The application's own operations on the piano and string guides and diagrams, driven on the
// running application over a blank score of 300 × 400 points: what each places, opens, writes and
// commits, with the armed values the tool styles hold.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "client/src/board/board_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/tests/app_instrument_fixture.hpp"
#include "shared/src/piano_keyboard/keyboard_layout.hpp"
#include "shared/src/piano_keyboard/mark_layout.hpp"
#include "shared/src/piano_stamp/piano_dial.hpp"

namespace client::app {
namespace {

using namespace instrument_testing;
using tools::SelectedItem;
using tools::SelKind;
namespace pg = shared::piano_guide;
namespace pk = shared::piano_keyboard;
namespace vg = shared::violin_guide;
namespace vf = shared::violin_fingerboard;
namespace vs = shared::violin_stamp;
using EditPoint = std::array<float, 2>;

constexpr float kPageW = 300, kPageH = 400;

sh::Harness& edits_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class AppInstrumentEditsTest : public InstrumentApp {
 protected:
  AppInstrumentEditsTest() : InstrumentApp(edits_harness(), 1) {}
  tools::ToolStyles& styles() { return *app->tool_styles; }
  std::optional<SelectedItem>& selected() { return app->board->tools->selection; }
};

// The end of a piano guide drag: a pedal line is written at once (a click gives it a fifth of the
// page, up to the right edge), a substitution or a hand distribution waits for its dial and a
// click without a drag gives none; a byte that names no kind does nothing.
TEST_F(AppInstrumentEditsTest, APianoGuideDragEndWritesAPedalLineAndKeepsTheOthersForTheDial) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    EditPoint start;
    std::optional<EditPoint> end;
    bool written;
    bool waits;
    float end_x;  // the written line's end, when written
  };
  const Case cases[] = {
      {"pedal click", 0, {0.3f, 0.5f}, std::nullopt, true, false, 0.5f},
      {"pedal click at the right edge", 0, {0.9f, 0.5f}, std::nullopt, true, false, 1.0f},
      {"pedal drag stays level", 0, {0.2f, 0.5f}, EditPoint{0.6f, 0.7f}, true, false, 0.6f},
      {"substitution click", 1, {0.3f, 0.5f}, std::nullopt, false, false, 0},
      {"hand distribution drag", 2, {0.3f, 0.5f}, EditPoint{0.5f, 0.6f}, false, true, 0},
      {"no such kind", 7, {0.3f, 0.5f}, EditPoint{0.5f, 0.6f}, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->board->tools->instruments->piano_guides.pending.reset();
    const std::size_t before = stored_count(*app, Stored::PianoGuides);
    const auto id = app->finish_piano_guide_drag(c.kind, 0, c.end, c.start, kPageW, kPageH);
    EXPECT_EQ(id.has_value(), c.written);
    EXPECT_EQ(piano_guide_pending(*app), c.waits);
    EXPECT_EQ(stored_count(*app, Stored::PianoGuides), before + (c.written ? 1 : 0));
    if (!id) continue;
    const pg::PianoGuideData g = stored_piano_guides(*app).at(*id);
    EXPECT_EQ(g.kind, pg::PianoGuideKind::PedalLine);
    EXPECT_NEAR(g.end[0], c.end_x, 1e-5f);
    EXPECT_FLOAT_EQ(g.end[1], c.start[1]) << "a pedal line is horizontal";
  }
}

// The guide waiting for its dial is written in the armed style, colour and width (the width
// clamped), by the local user, under a "piano-guide-" id; each write is one undo step.
TEST_F(AppInstrumentEditsTest, TheWaitingPianoGuideIsWrittenInTheArmedLookAsAnUndoStepOfItsOwn) {
  styles().piano_guide_style.hand = pg::HandMark::ClefCrossUp;
  styles().piano_guide_color = {200, 10, 20, 255};
  styles().piano_guide_width = 40.0f;
  ASSERT_FALSE(app->finish_piano_guide_drag(1, 0, EditPoint{0.5f, 0.4f}, {0.2f, 0.4f}, kPageW, kPageH));
  ASSERT_TRUE(piano_guide_pending(*app));
  const auto id = app->resolve_piano_guide_dial();
  ASSERT_TRUE(id);
  EXPECT_FALSE(piano_guide_pending(*app));
  EXPECT_FALSE(app->resolve_piano_guide_dial()) << "nothing waits any more";
  EXPECT_EQ(id->rfind("piano-guide-", 0), 0u);
  const pg::PianoGuideData g = stored_piano_guides(*app).at(*id);
  EXPECT_EQ(g.kind, pg::PianoGuideKind::Substitution);
  EXPECT_EQ(g.style, styles().piano_guide_style);
  EXPECT_EQ(g.color, (std::array<std::uint8_t, 4>{200, 10, 20, 255}));
  EXPECT_FLOAT_EQ(g.width, 6.0f);
  EXPECT_EQ(g.author, app->local_user());

  // A second guide right after: undo takes back only the second.
  const std::string second =
      app->write_new_piano_guide(pg::PianoGuideKind::HandDistribution, 0, g.style, {0.1f, 0.8f}, {0.4f, 0.8f});
  ASSERT_EQ(stored_count(*app, Stored::PianoGuides), 2u);
  ASSERT_TRUE(app->document_undo_step(true, nullptr));
  EXPECT_EQ(stored_ids(*app, Stored::PianoGuides), std::vector<std::string>{*id});
  // A restyled guide written again is a step of its own too.
  pg::PianoGuideData restyled = g;
  restyled.width = 3.0f;
  app->write_piano_guide(restyled);
  EXPECT_FLOAT_EQ(stored_piano_guides(*app).at(*id).width, 3.0f);
  ASSERT_TRUE(app->document_undo_step(true, nullptr));
  EXPECT_FLOAT_EQ(stored_piano_guides(*app).at(*id).width, 6.0f);
  (void)second;
}

// A keyboard diagram from the dial: the dead zone places the armed preset and saves nothing; a
// slot arms its preset and saves it; the diagram is selected and kept whole on the page.
TEST_F(AppInstrumentEditsTest, TheKeyboardDialPlacesTheArmedPresetOrTheSlotPickedAndSelectsIt) {
  styles().piano_keyboard_preset = pk::KeyboardPreset::Octave;
  app->history->config.last_piano_keyboard_preset = pk::KeyboardPreset::FiveFinger;
  const std::string first = app->place_keyboard_from_dial(0, {0.99f, 0.99f}, {3.0f, -2.0f}, kPageW, kPageH);
  EXPECT_EQ(first.rfind("keyboard-", 0), 0u);
  // The dots a preset lays on a diagram of this one's size.
  const auto preset_keys = [](const pk::PianoKeyboardData& d, pk::KeyboardPreset preset) {
    return pk::PianoKeyboardData::from_preset(d.id, d.author, d.page_index, d.pos, preset, d.octaves, d.labels, d.hand,
                                              d.scale, d.color)
        .keys;
  };
  const pk::PianoKeyboardData a = stored_piano_keyboards(*app).at(first);
  EXPECT_EQ(a.keys, preset_keys(a, pk::KeyboardPreset::Octave));
  EXPECT_EQ(app->history->config.last_piano_keyboard_preset, pk::KeyboardPreset::FiveFinger)
      << "the dead zone leaves the settings as they were";
  EXPECT_EQ(selected(), (SelectedItem{tools::selected::PianoKeyboard{first}}));
  const auto box = pk::box_size(a.octaves, a.scale);
  EXPECT_LE(a.pos[0] * kPageW + box[0], kPageW + 1e-3f);
  EXPECT_LE(a.pos[1] * kPageH + box[1], kPageH + 1e-3f);

  const EditPoint up{0.0f, -60.0f};
  const auto slot = shared::piano_stamp::keyboard_dial_pick(up[0], up[1]);
  ASSERT_TRUE(slot && *slot < 5);
  const std::string second = app->place_keyboard_from_dial(0, {0.2f, 0.2f}, up, kPageW, kPageH);
  const auto picked = static_cast<pk::KeyboardPreset>(*slot);
  const pk::PianoKeyboardData b = stored_piano_keyboards(*app).at(second);
  EXPECT_EQ(b.keys, preset_keys(b, picked));
  EXPECT_NE(b.keys, preset_keys(b, pk::KeyboardPreset::Octave)) << "a slot other than the armed one";
  EXPECT_EQ(styles().piano_keyboard_preset, picked);
  EXPECT_EQ(app->history->config.last_piano_keyboard_preset, picked);
  EXPECT_EQ(selected(), (SelectedItem{tools::selected::PianoKeyboard{second}}));
}

// The keyboard editor: opening arms the diagram's look; an unchanged commit writes nothing; a
// commit with every dot gone deletes the diagram and the selection naming it; the armed style
// carries only scale and colour into the selected diagram.
TEST_F(AppInstrumentEditsTest, TheKeyboardEditorArmsItsLookCommitsOnlyChangesAndDeletesAnEmptiedDiagram) {
  const std::string id = app->place_keyboard_from_dial(0, {0.2f, 0.2f}, {0, 0}, kPageW, kPageH);
  pk::PianoKeyboardData d = stored_piano_keyboards(*app).at(id);
  d.octaves = 3;
  d.hand = pk::KeyboardHand::Left;
  d.color = {10, 120, 30, 255};
  app->write_piano_keyboard(d);
  ASSERT_EQ(app->stored_piano_keyboard(id)->octaves, 3);

  app->edit_piano_keyboard(id);
  EXPECT_EQ(keyboard_editor_id(*app), id);
  EXPECT_EQ(styles().piano_keyboard_octaves, 3);
  EXPECT_EQ(styles().piano_keyboard_hand, pk::KeyboardHand::Left);
  EXPECT_EQ(styles().piano_keyboard_color, d.color);
  EXPECT_FALSE(app->commit_piano_keyboard_editor()) << "unchanged";
  EXPECT_FALSE(keyboard_editor_id(*app));
  EXPECT_FALSE(app->commit_piano_keyboard_editor()) << "no editor";

  selected() = SelectedItem{tools::selected::PianoKeyboard{id}};
  styles().piano_keyboard_color = {1, 2, 3, 255};
  styles().piano_keyboard_labels = pk::KeyLabels::Pitches;
  EXPECT_TRUE(app->apply_piano_keyboard_style());
  const pk::PianoKeyboardData restyled = *app->stored_piano_keyboard(id);
  EXPECT_EQ(restyled.color, (std::array<std::uint8_t, 4>{1, 2, 3, 255}));
  EXPECT_EQ(restyled.labels, d.labels) << "labels reach a diagram from its row, not from here";
  EXPECT_FALSE(app->apply_piano_keyboard_style()) << "nothing left to change";

  app->edit_piano_keyboard(id);
  clear_keyboard_editor_keys(*app);
  EXPECT_TRUE(app->commit_piano_keyboard_editor());
  EXPECT_FALSE(app->stored_piano_keyboard(id));
  EXPECT_FALSE(selected());
  app->edit_piano_keyboard(id);
  EXPECT_FALSE(keyboard_editor_id(*app)) << "a diagram that is not stored opens nothing";
}

// The end of a string guide drag: a bow ruler stays level and a click gives it a fifth of the
// page; a shift line follows the pointer and a click gives none; the armed style is sanitised.
TEST_F(AppInstrumentEditsTest, AStringGuideDragEndPlacesAGuideInTheSanitisedArmedStyle) {
  styles().violin_guide_style.start_finger = 9;
  styles().violin_guide_style.end_finger = 3;
  struct Case {
    const char* name;
    std::uint8_t kind;
    EditPoint start;
    std::optional<EditPoint> end;
    std::optional<EditPoint> stored_end;
  };
  const Case cases[] = {
      {"bow ruler click", 1, {0.3f, 0.4f}, std::nullopt, EditPoint{0.5f, 0.4f}},
      {"bow ruler drag stays level", 1, {0.3f, 0.4f}, EditPoint{0.7f, 0.9f}, EditPoint{0.7f, 0.4f}},
      {"shift click", 0, {0.3f, 0.4f}, std::nullopt, std::nullopt},
      {"shift drag up and left", 0, {0.6f, 0.6f}, EditPoint{0.2f, 0.1f}, EditPoint{0.2f, 0.1f}},
      {"no such kind", 4, {0.3f, 0.4f}, EditPoint{0.7f, 0.9f}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto id = app->place_violin_guide(c.kind, 0, c.end, c.start, kPageW, kPageH);
    ASSERT_EQ(id.has_value(), c.stored_end.has_value());
    if (!id) continue;
    EXPECT_EQ(id->rfind("guide-", 0), 0u);
    const vg::ViolinGuideData g = stored_violin_guides(*app).at(*id);
    EXPECT_NEAR(g.end[0], (*c.stored_end)[0], 1e-5f);
    EXPECT_NEAR(g.end[1], (*c.stored_end)[1], 1e-5f);
    EXPECT_EQ(g.style.start_finger, std::nullopt) << "a finger out of range is stored as none";
    EXPECT_EQ(g.style.end_finger, std::optional<std::uint8_t>{3});
  }
  // A guide written again as it is given.
  const auto id = stored_ids(*app, Stored::ViolinGuides).front();
  vg::ViolinGuideData g = stored_violin_guides(*app).at(id);
  g.width = 4.5f;
  app->write_violin_guide(g);
  EXPECT_FLOAT_EQ(stored_violin_guides(*app).at(id).width, 4.5f);
}

// A new string guide takes the armed colour and the armed width held to 0.5..6 (1.5 when it is not
// a number) and the user as its author; a guide written again keeps what it is given, even a width
// the armed one could not have, and each write is an undo step of its own.
TEST_F(AppInstrumentEditsTest, AStringGuideTakesTheArmedLookAndEachWriteIsAnUndoStep) {
  styles().violin_guide_color = {200, 40, 10, 230};
  const struct {
    float armed, stored;
  } widths[] = {{2.5f, 2.5f}, {9.0f, 6.0f}, {0.1f, 0.5f}, {std::nanf(""), 1.5f}};
  std::string last;
  for (const auto& w : widths) {
    SCOPED_TRACE(w.armed);
    styles().violin_guide_width = w.armed;
    const auto id = app->place_violin_guide(1, 0, EditPoint{0.7f, 0.4f}, {0.3f, 0.4f}, kPageW, kPageH);
    ASSERT_TRUE(id);
    const vg::ViolinGuideData g = stored_violin_guides(*app).at(*id);
    EXPECT_FLOAT_EQ(g.width, w.stored);
    EXPECT_EQ(g.color, (std::array<std::uint8_t, 4>{200, 40, 10, 230}));
    EXPECT_EQ(g.author, app->local_user());
    EXPECT_EQ(g.kind, vg::ViolinGuideKind::BowRuler);
    last = *id;
  }
  const vg::ViolinGuideData placed = stored_violin_guides(*app).at(last);
  vg::ViolinGuideData wide = placed;
  wide.width = 9.0f;
  app->write_violin_guide(wide);
  EXPECT_FLOAT_EQ(stored_violin_guides(*app).at(last).width, 9.0f) << "a guide is written unsanitised";
  ASSERT_TRUE(app->document_undo_step(true, nullptr));
  EXPECT_FLOAT_EQ(stored_violin_guides(*app).at(last).width, placed.width) << "one undo takes back the rewrite alone";
  ASSERT_TRUE(app->document_undo_step(true, nullptr));
  EXPECT_EQ(stored_violin_guides(*app).count(last), 0u) << "the next undo takes back the placing";
}

// A hairpin guide written through the application is stored as it is given, and each write is
// an undo step of its own: undoing the second write gives the first back.
TEST_F(AppInstrumentEditsTest, AHairpinGuideIsWrittenAsItIsAndEachWriteIsAnUndoStepOfItsOwn) {
  shared::hairpin_guide::HairpinGuideData h;
  h.id = "hairpin-guide-one";
  h.author = app->local_user();
  h.kind = shared::hairpin_guide::HairpinKind::Decrescendo;
  h.start = {0.2f, 0.3f};
  h.end = {0.6f, 0.3f};
  h.aperture = 20.0f;
  h.color = {10, 120, 30, 255};
  h.width = 2.5f;
  app->write_hairpin_guide(h);
  ASSERT_EQ(stored_hairpin_guides(*app).count(h.id), 1u);
  EXPECT_EQ(stored_hairpin_guides(*app).at(h.id), h);
  shared::hairpin_guide::HairpinGuideData wider = h;
  wider.aperture = 30.0f;
  app->write_hairpin_guide(wider);
  EXPECT_FLOAT_EQ(stored_hairpin_guides(*app).at(h.id).aperture, 30.0f);
  ASSERT_TRUE(app->document_undo_step(true, nullptr));
  EXPECT_EQ(stored_hairpin_guides(*app).at(h.id), h) << "one undo takes back the second write alone";
  ASSERT_TRUE(app->document_undo_step(true, nullptr));
  EXPECT_EQ(stored_hairpin_guides(*app).count(h.id), 0u);
}

// A click with the harmonic tool places a marking of the armed style where clicked and selects
// it; a click on that marking places none on top of it.
TEST_F(AppInstrumentEditsTest, AHarmonicClickPlacesOneMarkingUnderThePointAndSelectsIt) {
  styles().violin_harmonic_color = {9, 8, 7, 255};
  const auto id = app->violin_harmonic_click(0, {0.4f, 0.3f}, kPageW, kPageH, 1.0f);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->rfind("harmonic-", 0), 0u);
  EXPECT_EQ(selected(), (SelectedItem{tools::selected::ViolinHarmonic{*id}}));
  const auto stored = app->stored_violin_harmonic(*id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->pos, (std::array<float, 2>{0.4f, 0.3f}));
  EXPECT_EQ(stored->color, (std::array<std::uint8_t, 4>{9, 8, 7, 255}));
  EXPECT_FALSE(app->violin_harmonic_click(0, {0.4f, 0.3f}, kPageW, kPageH, 1.0f));
  EXPECT_EQ(stored_count(*app, Stored::ViolinHarmonics), 1u);
  auto restyled = *stored;
  restyled.color = {1, 1, 1, 255};
  app->write_violin_harmonic(restyled);
  EXPECT_EQ(app->stored_violin_harmonic(*id)->color, (std::array<std::uint8_t, 4>{1, 1, 1, 255}));
  EXPECT_FALSE(app->stored_violin_harmonic("harmonic-none"));
}

// The fingerboard editor: opening a cello diagram arms Cello and shows its inspector; an unchanged
// commit writes nothing; a commit with everything taken off deletes the diagram and the selection
// naming it.
TEST_F(AppInstrumentEditsTest, TheFingerboardEditorArmsTheInstrumentAndDeletesAnEmptiedDiagram) {
  vf::ViolinFingerboardData d;
  d.id = "fingerboard-cello";
  d.author = app->local_user();
  d.pos = {0.2f, 0.2f};
  d.instrument = vf::BowedInstrument::Cello;
  d.string_dots[0] = {vf::FingerboardDot{0, 1}};
  app->write_violin_fingerboard(d);
  ASSERT_TRUE(app->stored_violin_fingerboard(d.id));
  selected() = SelectedItem{tools::selected::ViolinFingerboard{d.id}};

  styles().violin_fingerboard_instrument = vf::BowedInstrument::Violin;
  app->edit_violin_fingerboard(d.id);
  EXPECT_EQ(styles().violin_fingerboard_instrument, vf::BowedInstrument::Cello);
  ASSERT_TRUE(fingerboard_panel_open(*app));
  EXPECT_FALSE(app->commit_violin_fingerboard_editor()) << "unchanged";
  EXPECT_FALSE(fingerboard_panel_open(*app));
  EXPECT_TRUE(app->stored_violin_fingerboard(d.id));

  app->edit_violin_fingerboard(d.id);
  auto& editor = app->board->tools->instruments->fingerboard.editor;
  ASSERT_TRUE(editor);
  for (auto& dots : editor->working.string_dots) dots.clear();
  EXPECT_TRUE(app->commit_violin_fingerboard_editor());
  EXPECT_FALSE(app->stored_violin_fingerboard(d.id));
  EXPECT_FALSE(selected());
  EXPECT_FALSE(app->commit_violin_fingerboard_editor()) << "no editor";
}

// The piano stamps through the application, with the dials' remembered values the board's tools
// keep: a pedal-dial slot and a fingering-dial slot each give their symbol (the fingering slot
// its hand too, and a hand's own colour), a release in the dead zone places the last pick again;
// the pedal tool's click flips a pedal mark to its partner, leaves a sostenuto alone,
// and on bare paper places the remembered pedal; with another tool in hand a click does nothing.
TEST_F(AppInstrumentEditsTest, ThePianoStampsArePlacedFromTheDialsAndFlippedThroughTheApplication) {
  namespace pst = shared::piano_stamp;
  using P = pst::PianoSymbol;
  // An offset of 30 points from the dial's centre, `deg` clockwise from straight up.
  auto clockwise = [](double deg) {
    const double r = 30, a = deg * 3.14159265358979 / 180;
    return EditPoint{float(r * std::sin(a)), float(-r * std::cos(a))};
  };
  auto stamp = [&](const std::string& id) { return stored_piano_stamps(*app).at(id); };
  tools::set_stamp_style(*app->tool_styles, {0x10, 0x20, 0x30, 0xFF}, 20.0f);

  struct Dial {
    const char* name;
    bool pedal;
    double deg;
    P symbol;
    pst::HandPrefix hand;
    std::array<std::uint8_t, 4> colour;
  };
  const Dial dials[] = {
      {"pedal slot 0", true, 0, P::PedalDown, pst::HandPrefix::None, {0x10, 0x20, 0x30, 0xFF}},
      {"pedal slot 2", true, 144, P::UnaCorda, pst::HandPrefix::None, {0x10, 0x20, 0x30, 0xFF}},
      {"finger slot 2", false, 48, P::Finger3, pst::HandPrefix::None, {0x10, 0x20, 0x30, 0xFF}},
      {"finger slot 6, right hand", false, 144, P::Finger2, pst::HandPrefix::Right, {0x1C, 0x42, 0x96, 0xFF}},
      {"finger slot 14, left hand", false, 336, P::Finger5, pst::HandPrefix::Left, {0xC8, 0x78, 0x00, 0xFF}},
  };
  for (const Dial& c : dials) {
    SCOPED_TRACE(c.name);
    const std::string id = c.pedal ? app->place_pedal_from_dial(0, {0.3f, 0.3f}, clockwise(c.deg))
                                   : app->place_fingering_from_dial(0, {0.3f, 0.3f}, clockwise(c.deg));
    ASSERT_EQ(id.rfind("piano-", 0), 0u);
    EXPECT_EQ(selected(), (SelectedItem{tools::selected::PianoStamp{id}}));
    const pst::PianoStampData r = stamp(id);
    EXPECT_EQ(r.symbol, c.symbol);
    EXPECT_EQ(r.hand, c.hand);
    EXPECT_EQ(r.color, c.colour);
    // The dead zone places the last pick again.
    const std::string again = c.pedal ? app->place_pedal_from_dial(0, {0.6f, 0.6f}, {0, 0})
                                      : app->place_fingering_from_dial(0, {0.6f, 0.6f}, {0, 0});
    EXPECT_EQ(stamp(again).symbol, c.symbol);
    EXPECT_EQ(stamp(again).hand, c.hand);
  }

  app->chrome->current_tool = tools::ToolType::PianoPedalStamp;
  const std::string down = app->place_pedal_from_dial(0, {0.2f, 0.8f}, clockwise(0));
  EXPECT_EQ(app->piano_stamp_click(0, {0.2f, 0.8f}, kPageW, kPageH, 1.0f), down);
  EXPECT_EQ(stamp(down).symbol, P::PedalUp);
  const std::string sost = app->place_pedal_from_dial(0, {0.8f, 0.8f}, clockwise(288));
  EXPECT_FALSE(app->piano_stamp_click(0, {0.8f, 0.8f}, kPageW, kPageH, 1.0f));
  EXPECT_EQ(stamp(sost).symbol, P::Sostenuto);
  const std::size_t before = stored_count(*app, Stored::PianoStamps);
  const auto bare = app->piano_stamp_click(0, {0.9f, 0.1f}, kPageW, kPageH, 1.0f);
  ASSERT_TRUE(bare);
  EXPECT_EQ(stamp(*bare).symbol, P::Sostenuto) << "the remembered pedal";
  app->chrome->current_tool = tools::ToolType::Pen;
  EXPECT_FALSE(app->piano_stamp_click(0, {0.5f, 0.1f}, kPageW, kPageH, 1.0f));
  EXPECT_EQ(stored_count(*app, Stored::PianoStamps), before + 1);
}

// Touch and harmony marks through the application: a touch dial's slot is placed, selected and
// remembered (the dead zone places it again); a harmony track with a numeral is placed and
// remembered, one without places the remembered harmony; the harmony shown is the selected
// harmony mark's as the document holds it, else the remembered one.
TEST_F(AppInstrumentEditsTest, TouchAndHarmonyMarksArePlacedFromTheDialsThroughTheApplication) {
  auto clockwise = [](double deg) {
    const double r = 30, a = deg * 3.14159265358979 / 180;
    return EditPoint{float(r * std::sin(a)), float(-r * std::cos(a))};
  };
  auto mark = [&](const std::string& id) { return stored_piano_marks(*app).at(id); };
  tools::set_stamp_style(*app->tool_styles, {0x10, 0x20, 0x30, 0xFF}, 20.0f);

  const std::string lift = app->place_touch_from_dial(0, {0.3f, 0.3f}, clockwise(90));
  ASSERT_EQ(lift.rfind("pianomark-", 0), 0u);
  EXPECT_EQ(selected(), (SelectedItem{tools::selected::PianoMark{lift}}));
  EXPECT_EQ(mark(lift).mark, pk::PianoMark(pk::Touch{pk::TouchMark::WristLift}));
  EXPECT_EQ(mark(lift).color, (std::array<std::uint8_t, 4>{0x10, 0x20, 0x30, 0xFF}));
  EXPECT_EQ(mark(lift).size, 20.0f);
  const std::string again = app->place_touch_from_dial(0, {0.6f, 0.3f}, {0, 0});
  EXPECT_EQ(mark(again).mark, pk::PianoMark(pk::Touch{pk::TouchMark::WristLift})) << "the dead zone";

  pk::HarmonyDialTrack track;
  track.numeral_slot = 4;
  const std::string chord = app->place_harmony_from_dial(0, track, {0.3f, 0.6f});
  const pk::PianoMarkData chord_mark = mark(chord);
  const auto* placed = std::get_if<pk::Harmony>(&chord_mark.mark);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->mark.numeral, static_cast<pk::Numeral>(4));
  EXPECT_FALSE(placed->mark.figure);
  const std::string same = app->place_harmony_from_dial(0, pk::HarmonyDialTrack{}, {0.6f, 0.6f});
  EXPECT_EQ(mark(same).mark, mark(chord).mark) << "no numeral: the remembered harmony";

  // The selected harmony mark rewritten through the application shows its own harmony.
  selected() = SelectedItem{tools::selected::PianoMark{chord}};
  pk::PianoMarkData changed = mark(chord);
  pk::HarmonyMark other = placed->mark;
  other.numeral = static_cast<pk::Numeral>(1);
  changed.mark = pk::Harmony{other};
  app->write_piano_mark(changed);
  EXPECT_EQ(mark(chord).mark, pk::PianoMark(pk::Harmony{other}));
  EXPECT_EQ(app->shown_harmony(), other);
  selected() = SelectedItem{tools::selected::PianoMark{lift}};
  EXPECT_EQ(app->shown_harmony().numeral, static_cast<pk::Numeral>(4)) << "a touch mark: the remembered harmony";
}

// A stamp of a given symbol placed through the application: a finger takes the remembered hand and
// editorial form (a hand letter bringing its own colour), a pedal-type mark neither, whatever is
// remembered; each is selected and becomes the last placed mark.
TEST_F(AppInstrumentEditsTest, APianoStampOfAGivenSymbolTakesTheRememberedHandOnlyOnAFinger) {
  namespace pst = shared::piano_stamp;
  using P = pst::PianoSymbol;
  using H = pst::HandPrefix;
  tools::set_stamp_style(*app->tool_styles, {0x10, 0x20, 0x30, 0xFF}, 24.0f);
  struct Case {
    const char* name;
    P symbol;
    H remembered;
    bool editorial;
    H hand;
    bool stored_editorial;
    std::array<std::uint8_t, 4> colour;
  };
  const std::array<std::uint8_t, 4> armed = {0x10, 0x20, 0x30, 0xFF};
  const Case cases[] = {
      {"finger, no hand", P::Finger4, H::None, false, H::None, false, armed},
      {"finger, right hand, editorial", P::Finger4, H::Right, true, H::Right, true, {0x1C, 0x42, 0x96, 0xFF}},
      {"finger, left hand", P::Finger1, H::Left, false, H::Left, false, {0xC8, 0x78, 0x00, 0xFF}},
      {"pedal down, a hand remembered", P::PedalDown, H::Right, true, H::None, false, armed},
      {"sostenuto, a hand remembered", P::Sostenuto, H::Left, true, H::None, false, armed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    instrument_tools::PianoRemembered& rem = app->board->tools->instruments->dials.piano;
    rem.hand = c.remembered;
    rem.editorial = c.editorial;
    const std::string id = app->place_piano_stamp(0, c.symbol, {0.25f, 0.75f});
    ASSERT_EQ(id.rfind("piano-", 0), 0u);
    EXPECT_EQ(selected(), (SelectedItem{tools::selected::PianoStamp{id}}));
    EXPECT_EQ(app->board->tools->instruments->last_placed, (SelectedItem{tools::selected::PianoStamp{id}}));
    const pst::PianoStampData r = stored_piano_stamps(*app).at(id);
    EXPECT_EQ(r.symbol, c.symbol);
    EXPECT_EQ(r.page_index, 0);
    EXPECT_EQ(r.pos, (EditPoint{0.25f, 0.75f}));
    EXPECT_EQ(r.hand, c.hand);
    EXPECT_EQ(r.editorial, c.stored_editorial);
    EXPECT_EQ(r.color, c.colour);
    EXPECT_EQ(r.size, 24.0f);
  }
}

// The string stamps through the application. A placed stamp is selected under a "violin-" id. The
// bowing tool's double click: on the stamp its first click placed, one up-bow is left; on a
// down-bow its first click flipped, the stamp is not flipped back; on a down-bow no click touched,
// it flips; on a retake, or with another tool in hand, nothing changes. Another symbol is given
// only within the stamp's family, and giving the one it has writes nothing.
TEST_F(AppInstrumentEditsTest, TheStringStampsArePlacedFlippedAndChangedThroughTheApplication) {
  using S = vs::ViolinSymbol;
  auto& last_click = app->board->tools->instruments->dials.violin.last_click;
  auto symbol_of = [&](const std::string& id) { return stored_violin_stamps(*app).at(id).symbol; };
  auto elsewhere = [&](const char* id, S symbol, std::array<float, 2> pos) {
    vs::ViolinStampData r;
    r.id = id;
    r.author = app->local_user();
    r.pos = pos;
    r.symbol = symbol;
    write_violin_stamp(*app, r);
    return std::string(id);
  };
  app->chrome->current_tool = tools::ToolType::BowStamp;

  const std::string placed = app->place_violin_stamp(0, S::DownBow, {0.2f, 0.2f});
  EXPECT_EQ(placed.rfind("violin-", 0), 0u);
  EXPECT_EQ(selected(), (SelectedItem{tools::selected::ViolinStamp{placed}}));
  EXPECT_EQ(stored_violin_stamps(*app).at(placed).author, app->local_user());
  last_click = instrument_tools::ViolinStampClick{placed, true};
  EXPECT_EQ(app->violin_stamp_double_click(0, {0.2f, 0.2f}, kPageW, kPageH, 1.0f), placed);
  EXPECT_EQ(symbol_of(placed), S::UpBow);
  EXPECT_FALSE(last_click.has_value()) << "the double click takes the last click";
  EXPECT_EQ(stored_count(*app, Stored::ViolinStamps), 1u) << "one stamp, not two";

  const std::string flipped = elsewhere("violin-flipped", S::DownBow, {0.5f, 0.5f});
  ASSERT_TRUE(app->flip_violin_stamp(flipped)) << "a stamp from elsewhere flips all the same";
  last_click = instrument_tools::ViolinStampClick{flipped, false};
  EXPECT_EQ(app->violin_stamp_double_click(0, {0.5f, 0.5f}, kPageW, kPageH, 1.0f), flipped);
  EXPECT_EQ(symbol_of(flipped), S::UpBow) << "not flipped back";

  const std::string untouched = elsewhere("violin-down", S::DownBow, {0.8f, 0.2f});
  EXPECT_EQ(app->violin_stamp_double_click(0, {0.8f, 0.2f}, kPageW, kPageH, 1.0f), untouched);
  EXPECT_EQ(symbol_of(untouched), S::UpBow);

  const std::string retake = elsewhere("violin-retake", S::Retake, {0.2f, 0.8f});
  EXPECT_FALSE(app->violin_stamp_double_click(0, {0.2f, 0.8f}, kPageW, kPageH, 1.0f));
  EXPECT_EQ(symbol_of(retake), S::Retake);
  EXPECT_FALSE(app->flip_violin_stamp(retake));

  app->chrome->current_tool = tools::ToolType::ViolinPositionStamp;
  EXPECT_FALSE(app->violin_stamp_double_click(0, {0.5f, 0.8f}, kPageW, kPageH, 1.0f));
  EXPECT_EQ(stored_count(*app, Stored::ViolinStamps), 4u);

  const std::string position = app->place_violin_stamp(0, S::Pos3, {0.8f, 0.8f});
  EXPECT_FALSE(app->set_violin_stamp_symbol(position, S::SulG)) << "another family";
  EXPECT_EQ(symbol_of(position), S::Pos3);
  EXPECT_TRUE(app->set_violin_stamp_symbol(position, S::Pos5));
  EXPECT_EQ(symbol_of(position), S::Pos5);
  EXPECT_TRUE(app->set_violin_stamp_symbol(position, S::Pos5));
  ASSERT_TRUE(app->document_undo_step(true, nullptr));
  EXPECT_EQ(symbol_of(position), S::Pos3) << "the same symbol again wrote no step of its own";
  EXPECT_FALSE(app->set_violin_stamp_symbol("violin-none", S::Pos5));
  EXPECT_FALSE(app->flip_violin_stamp("violin-none"));
}

}  // namespace
}  // namespace client::app
