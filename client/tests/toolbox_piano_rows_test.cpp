/*
 * Checks the option rows for piano marks and the on-screen keyboard at two levels. Some tests call
 * the row logic directly, with a guard deciding who may rewrite a mark and a lambda collecting
 * whatever gets written. Others draw a row through the theme harness and read positions and labels
 * back from the toolbar trace, which is shared state: a test switches it on, clears it before the
 * frame it wants to inspect and switches it off at the end. The settings tests use a history file
 * in a temporary folder and read back what reached the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "client/src/ui/toolbar/piano_interactive_options.hpp"
#include "client/src/history/history.hpp"
#include "client/tests/history_test_support.hpp"
#include "shared/src/piano_keyboard/keyboard_layout.hpp"
#include "client/src/tools/access.hpp"
#include "client/tests/theme_harness.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/theme/draw.hpp"
#include "imgui.h"
#include "tests/support/run_tool.hpp"

namespace client::ui::toolbar {
namespace {

namespace fs = std::filesystem;
namespace pk = shared::piano_keyboard;

// Only the author and the voice vary; id and numeral are fixed. Two calls with the same arguments
// therefore give equal records, which the unchanged-record check further down relies on.
pk::PianoMarkData harmony(std::string author, pk::VoiceBalance voice) {
  pk::PianoMarkData m;
  m.id = "pianomark-1";
  m.author = std::move(author);
  m.mark = pk::Harmony{pk::HarmonyMark{pk::Numeral::V, std::nullopt, voice}};
  return m;
}

// The guard outside a room (every shown mark may move), with one blocked author.
MarkGuard solo_guard() {
  // The filter is built from the user, the role and the blocked list together, so the guard
  // answers for "ana" alone. Tests that need a guest build their own context.
  tools::AccessContext ctx;
  ctx.local_user = "ana";
  ctx.role = tools::role_for(false, false);
  ctx.blocked_users = {"mallory"};
  return MarkGuard{tools::move_filter(ctx)};
}

// Voices are the numbers 0 to 4. Five steps from any start must come back to it, and the separate
// check of 4 pins the wrap to 0, since a step that left the value alone would also pass the loop.
TEST(ToolboxPianoRows, VoiceCycleOfFiveReturnsToTheStart) {
  for (uint8_t start = 0; start < 5; ++start) {
    uint8_t v = start;
    for (int i = 0; i < 5; ++i) v = next_harmony_voice(v);
    EXPECT_EQ(v, start);
  }
  EXPECT_EQ(next_harmony_voice(4), 0);
  EXPECT_EQ(voice_segment_label(0), "Voice –");
  EXPECT_EQ(voice_segment_label(3), "Voice T");
}

// After the swatches and the picker the row keeps their 4-point spacing, so "Size" stands 4 + 6
// points after the picker.
TEST(ToolboxPianoRows, TheSizeSliderStandsTenPointsAfterThePicker) {
  theme::testing::Harness h;
  ui::toolbar::set_trace(true);
  float picker_right = 0;
  // The first frame draws just the swatches and the picker, to learn where the picker ends. The
  // second draws the whole row from the same starting point, so the two x positions can be
  // compared.
  h.frame([&] {
    ui::toolbar::Row row;
    Rgba c{0x3a, 0x3a, 0x3c, 255};
    piano_colour_choice(row, "piano_mark_any_colour", c);
    // ImGui reports the rectangle of the last item submitted, so this must directly follow the
    // colour choice; an item drawn in between would be measured instead of the picker.
    picker_right = ImGui::GetItemRectMax().x;
  });
  // Drops what the first frame traced, so that "Size" can only come from the full row.
  ui::toolbar::trace().clear();
  h.frame([&] {
    ui::toolbar::Row row;
    show_piano_mark_row(row, false, 0, StampValues{{0x3a, 0x3a, 0x3c, 255}, 40});
  });
  const ui::toolbar::TracedItem* size = ui::toolbar::traced("Size");
  ASSERT_NE(size, nullptr);
  // The slider's frame: 8 points, the label at 11 points, 7 points, then the track.
  const float frame_left = size->rect.min.x - 7 - theme::measure_text("Size", 11).x - 8;
  EXPECT_NEAR(frame_left - picker_right, 10, 0.01);
  ui::toolbar::set_trace(false);
}

// The editor's working copy takes an arming change sanitised, and tells whether it changed: the
// row raises its flag then, and only then.
TEST(ToolboxPianoRows, TheWorkingCopySaysWhetherTheChangeMovedIt) {
  pk::PianoKeyboardData working;
  working.id = "keyboard-1";
  working.octaves = 2;
  working.labels = pk::KeyLabels::Fingers;
  working.hand = pk::KeyboardHand::Left;
  // A labels click: the row's values carry another hand and three octaves, which the copy keeps
  // its own.
  KeyboardReport click;
  // The flag says which of the values was clicked. The other fields of the values are filled in as
  // well, and only the flagged one may reach the working copy.
  click.labels = true;
  click.values.octaves = 3;
  click.values.labels = pk::KeyLabels::Pitches;
  click.values.hand = pk::KeyboardHand::Right;
  auto arm = [&](pk::PianoKeyboardData d) { return keyboard_with_change(d, click); };
  // The labels go from Fingers to Pitches, so the first call reports a change. The second call
  // below produces the same record again and reports none.
  EXPECT_TRUE(rework_working_copy(working, arm));
  EXPECT_EQ(working.labels, pk::KeyLabels::Pitches);
  EXPECT_EQ(working.hand, pk::KeyboardHand::Left);
  EXPECT_EQ(working.octaves, 2);
  EXPECT_FALSE(rework_working_copy(working, arm)) << "the same arming again moves nothing";
  // The comparison is made on the sanitised result: 9.0 becomes 1.5, which still differs from the
  // scale held before, so the call returns true.
  EXPECT_TRUE(rework_working_copy(working, [](pk::PianoKeyboardData d) {
    d.scale = 9.0f;  // sanitised back within 0.5..1.5
    return d;
  }));
  EXPECT_FLOAT_EQ(working.scale, 1.5f);
}

// The number passed after the armed voice is the one the row shows, and the step is taken from it:
// 3 (Tenor) becomes 4 (Bass) even though the armed value began at 0. The same new voice goes to
// the armed value and to the mark in hand.
TEST(ToolboxPianoRows, TenorBecomesBassAndIsStored) {
  std::vector<pk::PianoMarkData> written;
  auto write = [&](const pk::PianoMarkData& m) { written.push_back(m); };
  uint8_t armed = 0;
  const auto mark = harmony("bob", pk::VoiceBalance::Tenor);
  // Bob's mark may be rewritten here because the guard stands for a user outside a room and bob is
  // not blocked.
  EXPECT_TRUE(apply_voice_cycle(armed, 3, mark, solo_guard(), write));
  EXPECT_EQ(armed, 4);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(std::get<pk::Harmony>(written[0].mark).mark.voice, pk::VoiceBalance::Bass);
  // A touch mark takes no voice; with nothing in hand the row only arms.
  pk::PianoMarkData touch = mark;
  touch.mark = pk::Touch{pk::TouchMark::WristLift};
  // The result tells whether a mark was rewritten, not whether the armed voice moved, so both
  // calls return false and the count of writes stays at 1.
  EXPECT_FALSE(apply_voice_cycle(armed, 4, touch, solo_guard(), write));
  EXPECT_FALSE(apply_voice_cycle(armed, 0, std::nullopt, solo_guard(), write));
  EXPECT_EQ(written.size(), 1u);
}

// Arming and rewriting are separate: a refused rewrite must not stop the user from arming the next
// voice. Three guards are tried: one with a blocked author, a guest's, and an empty one.
TEST(ToolboxPianoRows, ABlockedAuthorsMarkIsNeverRestyled) {
  std::vector<pk::PianoMarkData> written;
  auto write = [&](const pk::PianoMarkData& m) { written.push_back(m); };
  uint8_t armed = 0;
  // Voice 1 steps to 2. The author is on the guard's blocked list, so the step reaches the armed
  // value only.
  apply_voice_cycle(armed, 1, harmony("mallory", pk::VoiceBalance::Soprano), solo_guard(), write);
  EXPECT_EQ(armed, 2);  // the armed voice still changes
  EXPECT_TRUE(written.empty());
  // A guest may not rewrite another participant's mark, only their own.
  tools::AccessContext guest;
  guest.local_user = "gil";
  guest.role = tools::role_for(true, false);
  const MarkGuard g{tools::move_filter(guest)};
  apply_voice_cycle(armed, 1, harmony("bob", pk::VoiceBalance::Soprano), g, write);
  EXPECT_TRUE(written.empty());
  // Same guard and same click as for bob's mark; the author alone differs, and this one is
  // written.
  apply_voice_cycle(armed, 1, harmony("gil", pk::VoiceBalance::Soprano), g, write);
  EXPECT_EQ(written.size(), 1u);
  // An empty guard lets nothing through; an unchanged record is not written.
  EXPECT_FALSE(rewrite_mark<pk::PianoMarkData>(MarkGuard{}, harmony("gil", pk::VoiceBalance::None),
                                               harmony("gil", pk::VoiceBalance::Bass), write));
  // The guard would let gil's own mark through, so this false comes from the two records being
  // equal. In the call before it the records differ and the empty guard is what refuses.
  EXPECT_FALSE(rewrite_mark<pk::PianoMarkData>(g, harmony("gil", pk::VoiceBalance::Bass),
                                               harmony("gil", pk::VoiceBalance::Bass), write));
  EXPECT_EQ(written.size(), 1u);
}

// Octaves switch between 2 and 3. Scale walks 0.6, 0.8, 1.0, 1.2, 1.5 and wraps to 0.6, so five
// steps from 0.6 show every label once.
TEST(ToolboxPianoRows, OctavesAndScaleCycle) {
  EXPECT_EQ(pk::next_octaves(3), 2);
  EXPECT_EQ(pk::next_octaves(2), 3);
  float s = 0.6f;
  std::vector<std::string> labels;
  for (int i = 0; i < 5; ++i) {
    s = pk::next_scale(s);
    labels.push_back(pk::scale_label(s));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"80%", "100%", "120%", "150%", "60%"}));
  EXPECT_FLOAT_EQ(pk::next_scale(0.5999f), 0.8f);  // within the slack of 0.6
  // A value between two steps goes to the next one above it: 0.9 gives 1.0.
  EXPECT_FLOAT_EQ(pk::next_scale(0.9f), 1.0f);
  // Labels must cope with values outside the range: not-a-number reads as 100%, and 3 is held to
  // the upper bound and reads as 150%.
  EXPECT_EQ(pk::scale_label(std::nanf("")), "100%");
  EXPECT_EQ(pk::scale_label(3), "150%");
}

// The keyboard's armed settings are written at once, each time they are saved.
TEST(ToolboxPianoRows, TheArmedKeyboardIsSavedAtOnce) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("toolbox_piano_save_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  history::HistoryManager history = history::HistoryManager::at(dir / "history.json");
  KeyboardValues armed;
  armed.octaves = 3;
  armed.scale = 1.2f;
  save_keyboard_arming(armed, history);
  EXPECT_EQ(history.config.last_piano_keyboard_octaves, 3);
  EXPECT_FLOAT_EQ(history.config.last_piano_keyboard_scale, 1.2f);
  // Reads the file with no flush first, which is what shows that the save itself wrote it. A flush
  // added above this line would make the test pass for a delayed write too.
  const auto written = history::testing::on_disk(dir / "history.json");
  ASSERT_TRUE(written) << "the file was written when the call returned";
  EXPECT_EQ(written->last_piano_keyboard_octaves, 3);
  EXPECT_FLOAT_EQ(written->last_piano_keyboard_scale, 1.2f);
  fs::remove_all(dir);
}

// Follows one click the whole way: the drawn row reports it, the report is armed and saved, the
// stored keyboard is rewritten, and Python reads the settings file. The types are checked as well
// as the values, since a reader in another language sees the difference between 1 and 1.0.
TEST(ToolboxPianoRows, LabelsClickSavesAndRewritesAsPythonReadsIt) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  const fs::path dir = fs::temp_directory_path() / ("toolbox_piano_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  history::HistoryManager history = history::HistoryManager::at(dir / "history.json");
  theme::testing::Harness h;
  ui::toolbar::set_trace(true);
  KeyboardValues armed;
  armed.octaves = 3;
  KeyboardReport last;
  auto body = [&] {
    ui::toolbar::trace().clear();
    ui::toolbar::Row row;
    const KeyboardReport r = show_piano_keyboard_row(row, armed, false, true);
    // Keeps a report only when something was clicked, so that an idle frame does not wipe out the
    // one the test is waiting for.
    if (r.labels || r.octaves || r.hand || r.style) last = r;
  };
  h.frame(body);
  h.frame(body);
  const ui::toolbar::TracedItem* seg = ui::toolbar::traced("1–5");
  ASSERT_TRUE(seg);
  EXPECT_TRUE(ui::toolbar::traced("3 oct"));
  // The traced rectangle is used before the next frame is drawn, because the frame body clears the
  // trace and the pointer must not be relied on after that.
  h.move({seg->rect.center().x, seg->rect.center().y});
  // Press and release each get their own frame, so that ImGui sees the button go down over the
  // segment and then come up.
  h.press(true);
  h.frame(body);
  h.press(false);
  h.frame(body);
  ui::toolbar::set_trace(false);
  ASSERT_TRUE(last.labels);
  armed = last.values;
  save_keyboard_arming(armed, history);
  pk::PianoKeyboardData stored;
  stored.id = "keyboard-1";
  stored.author = "ana";
  stored.octaves = 3;
  // Only the labels flag is set in the report, so the stored keyboard takes the new labels and
  // keeps the rest of its own settings.
  const pk::PianoKeyboardData updated = keyboard_with_change(stored, last);
  EXPECT_EQ(updated.labels, pk::KeyLabels::Pitches);
  int writes = 0;
  EXPECT_TRUE(rewrite_mark<pk::PianoKeyboardData>(solo_guard(), stored, updated,
                                                  [&](const pk::PianoKeyboardData&) { ++writes; }));
  EXPECT_EQ(writes, 1);
  // Another process opens the file next, so any save still pending has to be on disk first.
  ASSERT_TRUE(history.flush_saves());
  const auto r = test_support::run_tool(
      {"python3", "-c",
       "import json,sys; d=json.load(open(sys.argv[1]))\n"
       "for k in ['last_piano_keyboard_preset','last_piano_keyboard_octaves','last_piano_keyboard_labels',"
       "'last_piano_keyboard_hand','last_piano_keyboard_scale','last_piano_keyboard_color']:\n"
       "  print(k, type(d[k]).__name__, json.dumps(d[k]))",
       (dir / "history.json").string()});
  ASSERT_TRUE(r.ok()) << r.err;
  const auto lines = r.out_lines();
  ASSERT_EQ(lines.size(), 6u);
  // Lines are counted from 0 in the order of the key list in the script. Python yields a float
  // only when the number is written with a fraction or exponent, so a scale of 1 must be stored as
  // 1.0. The colour 58, 58, 60 is 0x3a, 0x3a, 0x3c.
  EXPECT_EQ(lines[1], "last_piano_keyboard_octaves int 3");
  EXPECT_EQ(lines[2], "last_piano_keyboard_labels str \"Pitches\"");
  EXPECT_EQ(lines[4], "last_piano_keyboard_scale float 1.0");
  EXPECT_EQ(lines[5], "last_piano_keyboard_color list [58, 58, 60, 255]");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace client::ui::toolbar
