/*
 * Checks the chord and hairpin rows, and that the option rows leave no gap below their line. The
 * hairpin apply tests share a fixture: a kind pick or a restyle goes in, and the test looks at the
 * armed values, the settings and the list of hairpins handed to the write callback. The drawing
 * tests render rows in headless frames and find controls by label in the shared trace. The row
 * does not remember the kind it shows, so the test passes a picked kind back in on the next frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "imgui.h"

#include "client/src/ui/toolbar/basic_rows.hpp"
#include "client/src/ui/toolbar/chords_options.hpp"
#include "client/src/ui/toolbar/hairpin_guide_options.hpp"
#include "client/src/ui/toolbar/masking_tape_options.hpp"
#include "client/src/ui/toolbar/piano_guide_options.hpp"
#include "client/src/ui/toolbar/piano_interactive_options.hpp"
#include "client/src/ui/toolbar/piano_stamp_options.hpp"
#include "client/src/ui/toolbar/staff_options.hpp"
#include "client/src/ui/toolbar/violin_rows.hpp"
#include "client/src/tools/access.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::ui::toolbar {
namespace {

namespace fs = std::filesystem;
namespace hg = shared::hairpin_guide;

// Holds tracing on while it lives. Each frame empties the trace first, so lookups see the latest
// frame alone.
struct Frames {
  theme::testing::Harness h;
  Frames() { ui::toolbar::set_trace(true); }
  ~Frames() { ui::toolbar::set_trace(false); }
  void frame(const std::function<void()>& body) {
    h.frame([&] {
      ui::toolbar::trace().clear();
      body();
    });
  }
  // Gives false when the last frame did not show the label, so callers assert on it. The centre is
  // read before the first new frame clears the trace, and the press and the release are drawn
  // separately so that the widget sees both.
  bool click(std::string_view label, const std::function<void()>& body) {
    const ui::toolbar::TracedItem* t = ui::toolbar::traced(label);
    if (!t) return false;
    h.move({t->rect.center().x, t->rect.center().y});
    h.press(true);
    frame(body);
    h.press(false);
    frame(body);
    return true;
  }
};

TEST(ToolboxChordsRow, SizeSegmentFollowsTheNearestSize) {
  EXPECT_EQ(chord_size_index(17), 0);  // equal distance to 14 and 20: the smaller
  EXPECT_EQ(chord_size_index(25), 1);  // equal distance to 20 and 30: the smaller
  // 26 is 4 away from 30 and 6 away from 20, so it goes to the largest.
  EXPECT_EQ(chord_size_index(26), 2);
  EXPECT_EQ(chord_size_index(14), 0);
  // Sizes beyond the list are not refused; 100 is simply nearest to 30.
  EXPECT_EQ(chord_size_index(100), 2);
  Frames f;
  ChordRowValues v;
  v.chord_label = "Cmaj7";
  v.size = 17;
  f.frame([&] {
    ui::toolbar::Row row;
    show_chords_row(row, v);
  });
  ASSERT_TRUE(ui::toolbar::traced("S"));
  EXPECT_TRUE(ui::toolbar::traced("S")->selected);
  EXPECT_FALSE(ui::toolbar::traced("M")->selected);
  // The label "Cmaj7" lights none of the quality buttons: the row does not work a quality out of
  // the chord's name.
  for (auto q : {"Maj", "Min", "Triad", "Dim", "Dom7", "7th", "Phryg"}) {
    ASSERT_TRUE(ui::toolbar::traced(q)) << q;
    EXPECT_FALSE(ui::toolbar::traced(q)->selected) << q;
  }
  EXPECT_TRUE(ui::toolbar::traced("Cmaj7 ⏷"));
  // Without a selected stamp the row ends with the swatches, whatever the room.
  v.in_room = true;
  v.audience = AuditionAudience::Room;
  f.frame([&] {
    ui::toolbar::Row row;
    show_chords_row(row, v);
  });
  EXPECT_FALSE(ui::toolbar::traced("▶ Play"));
  EXPECT_FALSE(ui::toolbar::traced("Room ⏷"));
  // The room values were already set in the frame before, so the selected stamp is what brings in
  // the play and audience buttons.
  v.stamp_selected = true;
  f.frame([&] {
    ui::toolbar::Row row;
    show_chords_row(row, v);
  });
  EXPECT_TRUE(ui::toolbar::traced("▶ Play"));
  EXPECT_TRUE(ui::toolbar::traced("Room ⏷"));
  EXPECT_EQ(chord_play_tooltip(true, AuditionAudience::Room), "Hear this chord, played to the room");
  // With the first argument false the text stays private, even when the audience is set to Room.
  EXPECT_EQ(chord_play_tooltip(false, AuditionAudience::Room), "Hear this chord. Only you hear it.");
}

// A crescendo with its other fields at their defaults. The tests pass "ana" as author, the local
// user the guard below is built for, so the guard does not hold back the writes being tested.
hg::HairpinGuideData hairpin(std::string id, std::string author) {
  hg::HairpinGuideData h;
  h.id = std::move(id);
  h.author = std::move(author);
  h.kind = hg::HairpinKind::Crescendo;
  return h;
}

// Each test gets its own settings, guard and list of written hairpins. dir has to stay above
// history, because members are initialised in order and history's initialiser uses it.
struct ToolboxHairpinApply : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("toolbox_hairpin_" + std::to_string(::getpid()));
  history::HistoryManager history = [this] {
    fs::create_directories(dir);
    return history::HistoryManager::at(dir / "history.json");
  }();
  MarkGuard guard{[] {
    tools::AccessContext ctx;
    ctx.local_user = "ana";
    return tools::move_filter(ctx);
  }()};
  std::vector<hg::HairpinGuideData> written;
  // Keeps copies in call order, so the list's length tells how many writes there were and its back
  // is the latest. It captures this, so it must not outlive the fixture.
  std::function<void(const hg::HairpinGuideData&)> write = [this](const hg::HairpinGuideData& h) {
    written.push_back(h);
  };
  // What the settings writer still holds goes to disk before the folder is removed.
  ~ToolboxHairpinApply() override {
    (void)history.flush_saves();
    fs::remove_all(dir);
  }
};

TEST_F(ToolboxHairpinApply, AKindPickForgetsTheLastPlacedHairpin) {
  HairpinArmed armed;
  HairpinTarget target;
  target.last_placed = hairpin("hairpin-guide-1", "ana");
  std::optional<tools::SelectedItem> last{tools::SelectedItem{tools::selected::HairpinGuide{"hairpin-guide-1"}}};
  // With nothing selected, a kind pick is meant for the next hairpin: it is armed and saved but
  // not written to the placed one, hence the false. The target and the separate last item both
  // name the placed hairpin, and both have to be cleared, or a later restyle could still reach it.
  EXPECT_FALSE(apply_hairpin_result(armed, {hg::HairpinKind::Arrow, false}, target, last, history, guard, write));
  EXPECT_EQ(armed.kind, hg::HairpinKind::Arrow);
  EXPECT_FALSE(last);
  EXPECT_FALSE(target.last_placed);
  EXPECT_EQ(history.config.last_hairpin_guide_kind, hg::HairpinKind::Arrow);
  // A later restyle reaches only the armed values and the settings.
  armed.color = {0xc4, 0x28, 0x28, 255};
  // No kind and the restyle flag set. The target is empty by now, so nothing is written, but the
  // new colour is still saved.
  EXPECT_FALSE(apply_hairpin_result(armed, {std::nullopt, true}, target, last, history, guard, write));
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(history.config.last_hairpin_guide_color, (Rgba{0xc4, 0x28, 0x28, 255}));
}

TEST_F(ToolboxHairpinApply, RestyleKeepsTheKindAndSavesClampedValues) {
  HairpinArmed armed;
  // Both values lie outside the saved range: the width of 40 is stored as 8 and the aperture of
  // 0.5 as 6.
  armed.width = 40;
  armed.aperture = 0.5f;
  HairpinTarget target;
  target.last_placed = hairpin("hairpin-guide-2", "ana");
  std::optional<tools::SelectedItem> last;
  armed.dashed = true;
  // The target alone leads the restyle to the placed hairpin; the last item is empty here and is
  // not needed.
  EXPECT_TRUE(apply_hairpin_result(armed, {std::nullopt, true}, target, last, history, guard, write));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].kind, hg::HairpinKind::Crescendo);
  EXPECT_TRUE(written[0].style.dashed);
  EXPECT_FLOAT_EQ(history.config.last_hairpin_guide_width, 8);
  EXPECT_FLOAT_EQ(history.config.last_hairpin_guide_aperture, 6);
  // A selected hairpin takes a picked kind and keeps its look.
  target.selected = hairpin("hairpin-guide-3", "ana");
  // Unlike the armed 40, so a kind pick that also copied the armed look onto the hairpin would
  // show in the written width.
  target.selected->width = 3;
  EXPECT_TRUE(apply_hairpin_result(armed, {hg::HairpinKind::Decrescendo, false}, target, last, history, guard, write));
  EXPECT_EQ(written.back().kind, hg::HairpinKind::Decrescendo);
  EXPECT_FLOAT_EQ(written.back().width, 3);
}

TEST(ToolboxHairpinRow, ArrowDropsTheApertureSlider) {
  Frames f;
  HairpinArmed armed;
  hg::HairpinKind shown = hg::HairpinKind::Arrow;
  HairpinRowResult last;
  auto body = [&] {
    ui::toolbar::Row row;
    const HairpinRowResult r = show_hairpin_row(row, armed, shown);
    // Keeps the frame that reported the pick, because the click's other frame has none and would
    // overwrite it.
    if (r.kind_picked) last = r;
  };
  f.frame(body);
  f.frame(body);
  EXPECT_TRUE(ui::toolbar::traced("Arrow")->selected);
  EXPECT_EQ(ui::toolbar::traced("Aperture"), nullptr) << "an arrow has no opening";
  ASSERT_TRUE(f.click("< Crescendo", body));
  ASSERT_TRUE(last.kind_picked);
  EXPECT_EQ(*last.kind_picked, hg::HairpinKind::Crescendo);
  // The row draws the kind it is given, so the aperture slider can return only after the pick is
  // passed back.
  shown = *last.kind_picked;
  f.frame(body);
  EXPECT_NE(ui::toolbar::traced("Aperture"), nullptr) << "the next frame brings the opening back";
}

// The row keeps 3 points between its controls and none between lines, whatever spacing the bar
// around it has: what follows it stands where it would under a spacing of none down.
TEST(ToolboxHairpinRow, KeepsThreePointsAcrossAndNoneDown) {
  HairpinArmed armed;
  float spacing = -1;
  // How far below its line the row leaves the cursor, drawn inside the given item spacing.
  const auto below_under = [&](ImVec2 around) {
    Frames f;
    float below = -1;
    auto body = [&] {
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, around);
      ui::toolbar::Row row;
      const float top = ImGui::GetCursorScreenPos().y;
      (void)show_hairpin_row(row, armed, hg::HairpinKind::Crescendo);
      // Read before the row ends, so it is the spacing in force for the last controls. The kind
      // buttons at the start stand 3 apart, as the last check shows, and the later controls 4.
      spacing = row.spacing;
      row.end();
      below = ImGui::GetCursorScreenPos().y - (top + row.line_height());
      ImGui::PopStyleVar();
    };
    f.frame(body);
    f.frame(body);
    return below;
  };
  // If the outer spacing leaked through, the first result would be about 12 points larger than the
  // second.
  EXPECT_NEAR(below_under(ImVec2(8, 12)), below_under(ImVec2(3, 0)), 0.5f);
  EXPECT_FLOAT_EQ(spacing, 4) << "the swatches, the picker and the sliders stand 4 apart";
  Frames f;
  f.frame([&] {
    ui::toolbar::Row row;
    (void)show_hairpin_row(row, armed, hg::HairpinKind::Crescendo);
  });
  const ui::toolbar::TracedItem* crescendo = ui::toolbar::traced("< Crescendo");
  const ui::toolbar::TracedItem* decrescendo = ui::toolbar::traced("> Decrescendo");
  ASSERT_TRUE(crescendo && decrescendo);
  EXPECT_NEAR(decrescendo->rect.min.x - crescendo->rect.max.x, 3, 0.5f);
}

// Every option row sets its own item spacing across and none below its line, whatever spacing
// the bar around it holds: the row's line is followed at once by what comes after it.
TEST(ToolboxRows, EveryRowLeavesNoSpaceBelowItsLine) {
  using client::tools::ToolType;
  namespace pg = shared::piano_guide;
  namespace vg = shared::violin_guide;
  struct Case {
    std::string_view name;
    std::function<void(Row&)> draw;
  };
  // The cases' lambdas hold references to these values, so they must outlive the table. They are
  // also shared by both frames of a case.
  InkValues ink;
  PianoGuideValues piano_guide;
  ViolinGuideValues violin_guide;
  HarmonicCopy harmonic;
  FingerboardArmed board;
  StaffShown staff;
  ChordRowValues chord;
  chord.chord_label = "C";
  HairpinArmed hairpin;
  TapeControls tape;
  shared::masking_tape::HoldToPeek hold;
  // The table is written by hand, so a new option row is covered only once it has an entry here.
  const std::vector<Case> cases = {
      {"pen", [&](Row& row) { (void)show_ink_row(row, ToolType::Pen, ink); }},
      {"highlighter", [&](Row& row) { (void)show_ink_row(row, ToolType::Highlighter, ink); }},
      {"barre", [&](Row& row) { (void)show_ink_row(row, ToolType::Barre, ink); }},
      {"ligado", [&](Row& row) { (void)show_ink_row(row, ToolType::Ligado, ink); }},
      {"voice highlighter", [&](Row& row) { (void)show_ink_row(row, ToolType::VoiceHighlighter, ink); }},
      {"text", [&](Row& row) { (void)show_text_row(row, {}); }},
      {"voice note", [&](Row& row) { show_audio_row(row); }},
      {"fingering stamp", [&](Row& row) { (void)show_stamp_row(row, ToolType::LhStamp, {}); }},
      {"chord diagram", [&](Row& row) { (void)show_fretboard_row(row, {}); }},
      {"metric ruler", [&](Row& row) { (void)show_ruler_row(row, {}, false); }},
      {"piano mark", [&](Row& row) { (void)show_piano_mark_row(row, true, 3, {}); }},
      {"piano keyboard", [&](Row& row) { (void)show_piano_keyboard_row(row, {}, false, true); }},
      {"violin harmonic", [&](Row& row) { show_violin_harmonic_row(row, harmonic, theme::AppTheme{}); }},
      {"violin fingerboard", [&](Row& row) { (void)show_violin_fingerboard_row(row, board, false, true); }},
      {"staff", [&](Row& row) { (void)show_staff_row(row, staff); }},
      {"chords", [&](Row& row) { (void)show_chords_row(row, chord); }},
      {"pedal line", [&](Row& row) { show_piano_guide_row(row, pg::PianoGuideKind::PedalLine, piano_guide); }},
      {"hand distribution",
       [&](Row& row) { show_piano_guide_row(row, pg::PianoGuideKind::HandDistribution, piano_guide); }},
      {"piano stamp", [&](Row& row) { (void)show_piano_stamp_row(row, false, true, {}, {}); }},
      {"masking tape",
       [&](Row& row) {
         (void)show_masking_tape_row(row, tape, true, hold, 0, std::nullopt, PlayNotesLimit::Full,
                                     shared::score_audio::choice::Auto{});
       }},
      {"bow ruler", [&](Row& row) { show_violin_guide_row(row, vg::ViolinGuideKind::BowRuler, violin_guide); }},
      {"shift line", [&](Row& row) { show_violin_guide_row(row, vg::ViolinGuideKind::Shift, violin_guide); }},
      {"violin stamp",
       [&](Row& row) { (void)show_violin_stamp_row(row, ViolinStampFamily::Bow, ViolinSymbol::UpBow, {}); }},
      {"hairpin", [&](Row& row) { (void)show_hairpin_row(row, hairpin, hairpin.kind); }},
  };
  for (const Case& c : cases) {
    Frames f;
    float below = -1, down = -1;
    auto body = [&] {
      // Deliberately unlike what a row sets: if a row let the 12 through, the cursor would end
      // about 12 points below its line.
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 12));
      Row row;
      const float top = ImGui::GetCursorScreenPos().y;
      c.draw(row);
      row.end();
      down = row.down;
      // The lower edge is floored before comparing, so 30.6 counts as 30, and the check allows one
      // point for such rounding.
      below = ImGui::GetCursorScreenPos().y - std::floor(top + row.line_height());
      ImGui::PopStyleVar();
    };
    f.frame(body);
    f.frame(body);
    EXPECT_FLOAT_EQ(down, 0) << c.name;
    EXPECT_NEAR(below, 0, 1.0f) << c.name;
  }
}

// A kind picked saves the five keys even when it is the kind already armed.
TEST_F(ToolboxHairpinApply, PickingTheArmedKindStillSavesTheKeys) {
  HairpinArmed armed;
  armed.kind = hg::HairpinKind::Crescendo;
  armed.width = 0.2f;
  armed.dashed = true;
  // The settings start out unlike the armed values, so a key that was not saved would keep 5 or
  // stay undashed. The armed width of 0.2 is raised to 1, the lower end of the range, when saved.
  history.config.last_hairpin_guide_width = 5;
  history.config.last_hairpin_guide_style = hg::HairpinStyle{false};
  HairpinTarget target;
  std::optional<tools::SelectedItem> last;
  // False because there is no hairpin to write to; the settings are saved regardless of that
  // result.
  EXPECT_FALSE(apply_hairpin_result(armed, {hg::HairpinKind::Crescendo, false}, target, last, history, guard, write));
  EXPECT_FLOAT_EQ(history.config.last_hairpin_guide_width, 1);
  EXPECT_TRUE(history.config.last_hairpin_guide_style.dashed);
  EXPECT_EQ(history.config.last_hairpin_guide_kind, hg::HairpinKind::Crescendo);
}

}  // namespace
}  // namespace client::ui::toolbar
