/*
 * Checks the stamp and masking tape rows, and the settings that the tape, hairpin and metric ruler
 * rows save. Most tests call the functions behind the controls and look at three separate results:
 * the armed values for the next mark, the settings in history, and the marks passed to a write
 * callback. A guard built from the user's role and blocked authors decides only about the last of
 * these. The other tests draw a row and look controls up in the toolbar trace, which has to be
 * switched on before the frame and cleared so that old entries are not found.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "client/src/ui/toolbar/masking_tape_options.hpp"
#include "client/src/ui/toolbar/piano_stamp_options.hpp"
#include "client/src/tools/access.hpp"
#include "client/tests/theme_harness.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/theme/draw.hpp"

namespace client::ui::toolbar {
namespace {

namespace fs = std::filesystem;
namespace ps = shared::piano_stamp;
namespace mt = shared::masking_tape;
namespace choice = shared::score_audio::choice;

// The user is "ana" in every case, so a mark by "ana" is the user's own. Callers vary whether she
// is in a room, whether she hosts it and whom she has blocked.
MarkGuard guard_for(bool in_room, bool host, std::vector<std::string> blocked = {}) {
  tools::AccessContext ctx;
  ctx.local_user = "ana";
  ctx.role = tools::role_for(in_room, host);
  ctx.blocked_users = std::move(blocked);
  return MarkGuard{tools::move_filter(ctx)};
}

// A stamp with a hand prefix has its colour shown in the row but not armed, while its size is
// armed either way: 20 becomes 33. Once the prefix is removed, the same stamp's colour is armed as
// well.
TEST(ToolboxPianoStampRow, AHandPrefixedStampKeepsTheArmedColour) {
  PianoStampArmed armed;
  armed.style = {{0x3a, 0x3a, 0x3c, 255}, 20};
  ps::PianoStampData stamp;
  stamp.id = "piano-1";
  stamp.hand = ps::HandPrefix::Right;
  stamp.color = {0x1c, 0x42, 0x96, 255};
  stamp.size = 33;
  EXPECT_EQ(adopt_given_piano_stamp(armed, stamp), (Rgba{0x1c, 0x42, 0x96, 255}));  // shown in the row
  EXPECT_EQ(armed.style.color, (Rgba{0x3a, 0x3a, 0x3c, 255}));
  EXPECT_FLOAT_EQ(armed.style.size, 33);
  stamp.hand = ps::HandPrefix::None;
  adopt_given_piano_stamp(armed, stamp);
  EXPECT_EQ(armed.style.color, (Rgba{0x1c, 0x42, 0x96, 255}));
}

TEST(ToolboxPianoStampRow, EditorialReachesFingerStampsOnly) {
  std::vector<ps::PianoStampData> written;
  auto write = [&](const ps::PianoStampData& s) { written.push_back(s); };
  PianoStampArmed armed;
  ps::PianoStampData finger;
  finger.id = "piano-2";
  finger.author = "ana";
  finger.symbol = ps::PianoSymbol::Finger3;
  // The second argument is the state the row shows, and the click turns it round: false arms true
  // and writes it to the finger stamp.
  EXPECT_TRUE(apply_editorial_click(armed, false, finger, guard_for(false, false), write));
  EXPECT_TRUE(armed.editorial);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(written[0].editorial);
  ps::PianoStampData pedal = finger;
  pedal.symbol = ps::PianoSymbol::PedalDown;
  // Turning true round still disarms the editorial flag, but a pedal symbol does not take it, so
  // nothing is written and the call returns false.
  EXPECT_FALSE(apply_editorial_click(armed, true, pedal, guard_for(false, false), write));
  EXPECT_FALSE(armed.editorial);
  EXPECT_EQ(written.size(), 1u);
}

TEST(ToolboxPianoStampRow, PedalRowHasNoBrackets) {
  theme::testing::Harness h;
  ui::toolbar::set_trace(true);
  // Both variants are drawn with one harness; the trace is cleared inside the frame, so brackets
  // from one variant cannot be found in the other.
  for (bool pedal : {true, false}) {
    h.frame([&] {
      ui::toolbar::trace().clear();
      ui::toolbar::Row row;
      show_piano_stamp_row(row, pedal, false, {0x3a, 0x3a, 0x3c, 255}, {});
    });
    EXPECT_EQ(ui::toolbar::traced("( )") != nullptr, !pedal);
    ASSERT_TRUE(ui::toolbar::traced("swatchc87800"));  // LH amber of the piano palette
  }
  ui::toolbar::set_trace(false);
}

// Members are initialised in the order they are declared, and the order matters: history opens its
// file inside dir, so dir must come before it. Each test gets a new fixture and with it an empty
// list of writes.
struct ToolboxTapeRow : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("toolbox_tape_" + std::to_string(::getpid()));
  history::HistoryManager history = [this] {
    fs::create_directories(dir);
    return history::HistoryManager::at(dir / "history.json");
  }();
  std::vector<mt::MaskingTapeData> written;
  // Captures this, so it may only be used while the fixture lives. It stands in for the real store
  // and just records each tape it is given.
  std::function<void(const mt::MaskingTapeData&)> write = [this](const mt::MaskingTapeData& t) {
    written.push_back(t);
  };
  // What the settings writer still holds goes to disk before the folder is removed.
  ~ToolboxTapeRow() override {
    (void)history.flush_saves();
    fs::remove_all(dir);
  }
  // Sets only id and author, so the look is the default one and two tapes with the same author are
  // equal.
  static mt::MaskingTapeData tape(std::string author) {
    mt::MaskingTapeData t;
    t.id = "0190a0b0-0000-7000-8000-000000000001";
    t.author = std::move(author);
    return t;
  }
};

TEST_F(ToolboxTapeRow, AnotherParticipantsTapeKeepsItsLook) {
  TapeControls armed;
  // The three values are shape, style and flash length in milliseconds. The refused calls below
  // still arm all three and save them, because only the rewrite of the tape passes the guard.
  const TapeControls shown{MaskShape::Strip, TapeStyle::Graphite, 2000};
  // A guest in a room: another participant's tape stays; the armed values and settings change.
  EXPECT_FALSE(apply_tape_controls(armed, shown, history, tape("bob"), guard_for(true, false), write));
  // Outside a room, a blocked author's tape stays too.
  EXPECT_FALSE(
      apply_tape_controls(armed, shown, history, tape("mallory"), guard_for(false, false, {"mallory"}), write));
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(armed, shown);
  EXPECT_EQ(history.config.last_mask_style, TapeStyle::Graphite);
  EXPECT_EQ(history.config.last_mask_flash_ms, 2000u);
  // The user's own tape takes the style and flash, its shape kept.
  mt::MaskingTapeData own = tape("ana");
  // Differs from the armed Strip on purpose, so that the check on the shape shows it was left
  // alone rather than happening to match.
  own.shape = MaskShape::Box;
  EXPECT_TRUE(apply_tape_controls(armed, shown, history, own, guard_for(true, false), write));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].style, TapeStyle::Graphite);
  EXPECT_EQ(written[0].flash_ms, std::optional<uint32_t>(2000));
  EXPECT_EQ(written[0].shape, MaskShape::Box);
}

TEST_F(ToolboxTapeRow, FlashOffIsStoredAsNoneAndAShapeChangeAloneRewritesNothing) {
  TapeControls armed;
  mt::MaskingTapeData own = tape("ana");
  // Starts with a flash length, so that turning the flash off is a real change to the record.
  own.flash_ms = 1000;
  EXPECT_TRUE(apply_tape_controls(armed, {MaskShape::Strip, TapeStyle::Ivory, 1500}, history, own,
                                  guard_for(false, false), write));
  // A length that is not offered falls back to 0, which means off. The tape stores off as an empty
  // optional rather than as 0.
  EXPECT_EQ(armed.flash_ms, 0u);  // 1500 is none of the lengths offered
  EXPECT_EQ(written.back().flash_ms, std::nullopt);
  written.clear();
  // The new tape already has this style and no flash, so the shape is the only difference. Shape
  // goes to the armed values and the settings but not to an existing tape, so there is nothing to
  // write.
  EXPECT_FALSE(apply_tape_controls(armed, {MaskShape::Box, TapeStyle::Ivory, 0}, history, tape("ana"),
                                   guard_for(false, false), write));
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(history.config.last_mask_shape, MaskShape::Box);
}

TEST(ToolboxTapeRowLabels, InstrumentChipAndLimits) {
  // With Auto the chip names the instrument resolved for it, after a prefix; with a fixed choice
  // it names that choice and ignores the second argument, here Piano.
  EXPECT_EQ(instrument_chip_label(choice::Auto{}, PlaybackInstrument::ClassicalGuitar), "Auto: Classical guitar");
  EXPECT_EQ(instrument_chip_label(choice::Fixed{PlaybackInstrument::Violin}, PlaybackInstrument::Piano), "Violin");
  EXPECT_EQ(notes_limit_label(PlayNotesLimit::One), "1 note");
  EXPECT_EQ(notes_limit_label(PlayNotesLimit::Full), "Full");
  // Without readable notes under the tape the row ends after the shared controls.
  theme::testing::Harness h;
  ui::toolbar::set_trace(true);
  TapeControls c;
  shared::masking_tape::HoldToPeek hold;
  // The frame lambda captures this by reference, so giving it a value further down changes what
  // the second frame draws without building the row again.
  std::optional<HiddenPlayback> hidden;
  auto frame = [&] {
    h.frame([&] {
      ui::toolbar::trace().clear();
      ui::toolbar::Row row;
      show_masking_tape_row(row, c, true, hold, 1000, hidden, PlayNotesLimit::Two,
                            choice::Fixed{PlaybackInstrument::Piano});
    });
  };
  frame();
  EXPECT_TRUE(ui::toolbar::traced("Peek All"));
  EXPECT_FALSE(ui::toolbar::traced("Play hidden"));
  hidden = HiddenPlayback{"t", false, PlaybackInstrument::Piano};
  frame();
  EXPECT_TRUE(ui::toolbar::traced("Play hidden"));
  EXPECT_TRUE(ui::toolbar::traced("2 notes ⏷"));
  EXPECT_TRUE(ui::toolbar::traced("Piano ⏷"));
  ui::toolbar::set_trace(false);
}

}  // namespace
}  // namespace client::ui::toolbar

#include "client/src/ui/toolbar/chords_options.hpp"
#include "client/src/ui/toolbar/hairpin_guide_options.hpp"
#include "tests/support/run_tool.hpp"

namespace client::ui::toolbar {
namespace {

// The keys the hairpin, tape and metric ruler rows write, as Python's json module reads them.
TEST_F(ToolboxTapeRow, RowKeysReadBackWithPythonJson) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  TapeControls armed;
  // There is no tape in hand and the guard is empty, so this call has no mark to rewrite and
  // serves only to save the settings.
  apply_tape_controls(armed, {MaskShape::Box, TapeStyle::White, 3000}, history, std::nullopt, MarkGuard{}, write);
  HairpinArmed hairpin;
  // Dashed and width come from the armed hairpin and the kind from the result passed in. Colour
  // and aperture are not set here, so the file shows their starting values. A width of 2.5 is
  // exact in binary and prints without rounding digits.
  hairpin.dashed = true;
  hairpin.width = 2.5f;
  HairpinTarget target;
  std::optional<tools::SelectedItem> last;
  apply_hairpin_result(hairpin, {shared::hairpin_guide::HairpinKind::Decrescendo, false}, target, last, history,
                       MarkGuard{}, {});
  RulerValues ruler;
  RulerReport r;
  r.values = ruler;
  r.values.bpm = 96;
  // Tells the ruler row which part of its values changed; the new tempo of 96 is then saved under
  // its own key.
  r.audio_changed = true;
  apply_ruler_report(ruler, r, history, {});
  // The changes above may still be waiting in the settings writer, and Python reads the file
  // itself, so they must be flushed first.
  ASSERT_TRUE(history.flush_saves());
  // The keys are passed as arguments and printed in that order, so the expected list below must
  // stay in the same order.
  const auto out = test_support::run_tool({"python3", "-c",
                                           "import json,sys\nd=json.load(open(sys.argv[1]))\n"
                                           "for k in sys.argv[2:]: print(k, type(d[k]).__name__, json.dumps(d[k]))",
                                           (dir / "history.json").string(), "last_mask_shape", "last_mask_style",
                                           "last_mask_flash_ms", "last_hairpin_guide_kind", "last_hairpin_guide_style",
                                           "last_hairpin_guide_color", "last_hairpin_guide_width",
                                           "last_hairpin_guide_aperture", "last_metric_ruler_bpm"});
  ASSERT_TRUE(out.ok()) << out.err;
  EXPECT_EQ(out.out_lines(), (std::vector<std::string>{
                                 "last_mask_shape str \"Box\"",
                                 "last_mask_style str \"White\"",
                                 "last_mask_flash_ms int 3000",
                                 "last_hairpin_guide_kind str \"Decrescendo\"",
                                 "last_hairpin_guide_style dict {\"dashed\": true}",
                                 "last_hairpin_guide_color list [58, 58, 60, 255]",
                                 "last_hairpin_guide_width float 2.5",
                                 "last_hairpin_guide_aperture float 12.0",
                                 "last_metric_ruler_bpm int 96",
                             }));
}

// After the six swatches and the 26-point picker the row keeps their 4-point spacing: "Size"
// stands 4 + 6 points after the picker.
TEST(ToolboxPianoStampRow, TheSizeSliderStandsTenPointsAfterThePicker) {
  theme::testing::Harness h;
  ui::toolbar::set_trace(true);
  // The trace is shared between tests, so anything an earlier one left is removed before the frame
  // is drawn.
  ui::toolbar::trace().clear();
  h.frame([&] {
    ui::toolbar::Row row;
    show_piano_stamp_row(row, false, false, Rgba{0x3a, 0x3a, 0x3c, 255}, StampValues{});
  });
  const ui::toolbar::TracedItem* green = ui::toolbar::traced("swatch1b8a3a");
  const ui::toolbar::TracedItem* size = ui::toolbar::traced("Size");
  ASSERT_TRUE(green && size);
  const float frame_left = size->rect.min.x - 7 - theme::measure_text("Size", 11).x - 8;
  // The picker itself is not looked up, so the distance is measured from the last swatch: a
  // 4-point gap, the 26-point picker and 10 more points make 40. The left edge of the slider's
  // frame is found by going back from the track over 7 points, the label and 8 points.
  EXPECT_NEAR(frame_left - green->rect.max.x, 4 + 26 + 10, 0.01);
  ui::toolbar::set_trace(false);
}

}  // namespace
}  // namespace client::ui::toolbar
