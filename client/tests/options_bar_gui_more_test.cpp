#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "imgui.h"
#include "client/src/sidecar/sidecar_state_core.hpp"

#include "client/src/ui/toolbar/options_bar.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"
#include "shared/src/violin_stamp/violin_stamp.hpp"
#include "client/tests/options_bar_gui_fixtures.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::ui::toolbar {
namespace {

using namespace bar_testing;
using theme::testing::Harness;
using T = ToolType;

TEST(OptionsBarGui, TheMagicPensBarreIsTheOneRelabelled) {
  Bar b;
  model::BarreData mine, other;
  mine.id = "mp";
  mine.label = "C.III";
  other.id = "mv";
  other.label = "C.VII";
  b.put(tools::kinds::barre, mine);
  b.put(tools::kinds::barre, other);
  b.ctx.tool = T::MagicPen;
  b.ctx.styles.magic_pen.offered = 5;  // the application's count of the five default tools
  b.ctx.magic_pen_selection = SelectedItem{tools::selected::Barre{"mp"}};
  b.ctx.mover_selection = SelectedItem{tools::selected::Barre{"mv"}};
  b.frame();
  ASSERT_NE(traced("\u2728 Magic Pen"), nullptr);
  ASSERT_NE(traced("\U0001f3b8 Barre"), nullptr);
  {
    // The base row ends with "Straight Line" (6 points after "Dial Tools"); the target row is kept
    // apart from it by a divider with a 2-point gap each side.
    const TracedItem* dial = traced("Dial Tools \u00b7 5 \u23f7");
    ASSERT_NE(dial, nullptr);
    const float straight = theme::measure_text("Straight Line", 11).x + 31;
    EXPECT_GE(traced("\U0001f3b8 Barre")->rect.min.x - dial->rect.max.x, 6 + 8 + straight + 8 + 2 + 6 + 2);
  }
  b.click("\u00bd");
  EXPECT_EQ(b.cache.barres["mp"].label, "\u00bdC.III");
  EXPECT_EQ(b.cache.barres["mv"].label, "C.VII");
  EXPECT_TRUE(b.ctx.document_changed);
  // A mark the target row has no controls for draws nothing after the base row.
  b.ctx.magic_pen_selection = SelectedItem{tools::selected::Comment{"c"}};
  b.frame();
  EXPECT_EQ(traced("\U0001f3b8 Barre"), nullptr);
  EXPECT_NE(traced("Straight Line"), nullptr);
}

// The magic pen's target row stores the look it sets: a text's pair saved once, a stamp's look
// written to the three stamp families, each pair saved as it is written.
TEST(OptionsBarGui, TheMagicPensTargetRowSavesTheLookItArms) {
  struct Case {
    SelKind kind;
    std::string_view slider;
    std::vector<std::string> keys;
    std::vector<std::size_t> keys_at_save;
  };
  const std::vector<Case> cases = {
      {SelKind::Text, "Font Size", {"last_text_color", "last_text_size"}, {2}},
      {SelKind::ZorvStamp,
       "Size",
       {"last_zorv_color", "last_zorv_size", "last_lh_color", "last_lh_size", "last_string_color",
        "last_string_size"},
       {2, 4, 6}},
      {SelKind::NotationStamp,
       "Size",
       {"last_zorv_color", "last_zorv_size", "last_lh_color", "last_lh_size", "last_string_color",
        "last_string_size"},
       {2, 4, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slider) + " " + std::to_string(static_cast<int>(c.kind)));
    Bar b;
    b.ctx.tool = T::MagicPen;
    b.ctx.magic_pen_selection = selection_of(c.kind, "m");
    b.frame();
    b.frame();
    const TracedItem* slider = traced(c.slider);
    ASSERT_NE(slider, nullptr);
    // A press at the track's left end sets the slider's lowest value.
    b.h.move({slider->rect.min.x + 2, slider->rect.center().y});
    b.frame();
    b.h.press(true);
    b.frame();
    b.h.press(false);
    b.frame();
    EXPECT_EQ(b.services.keys, c.keys);
    EXPECT_EQ(b.services.keys_at_save, c.keys_at_save);
  }
}

TEST(OptionsBarGui, VoiceNoteRowPlaysOrSaysWhyNot) {
  Bar b;
  model::AudioData a;
  a.id = "a1";
  a.wav_bytes = {1, 2, 3};
  b.put(tools::kinds::audio, a);
  b.ctx.tool = T::Audio;
  b.ctx.mover_selection = SelectedItem{tools::selected::Audio{"a1"}};
  b.frame();
  b.click("\u25b6 Play Voice Note");
  EXPECT_EQ(b.ctx.audio_status, "\u26a0\ufe0f audio playback is not available");
  // A voice note the document does not hold: the tool's own row.
  b.ctx.mover_selection = SelectedItem{tools::selected::Audio{"gone"}};
  b.frame();
  EXPECT_EQ(traced("\u25b6 Play Voice Note"), nullptr);
  EXPECT_NE(traced("\U0001f50a Voice Note Tool"), nullptr);
}

// The play button's label is in 12-point type, a point above the segments'.
TEST(OptionsBarGui, TheVoiceNotesPlayButtonIsSetInTwelvePointType) {
  Bar b;
  model::AudioData a;
  a.id = "a1";
  a.author = "Ana";
  b.put(tools::kinds::audio, a);
  b.ctx.tool = T::Mover;
  b.ctx.mover_selection = SelectedItem{tools::selected::Audio{"a1"}};
  b.frame();
  ASSERT_NE(traced("\U0001f50a Voice Note \u2022 Ana"), nullptr);
  const TracedItem* play = traced("\u25b6 Play Voice Note");
  ASSERT_NE(play, nullptr);
  const float label = theme::measure_text("\u25b6 Play Voice Note", 12).x;
  ASSERT_GT(label, theme::measure_text("\u25b6 Play Voice Note", 11).x + 1);
  EXPECT_NEAR(play->rect.width(), label + 2 * 10, 0.5f) << "the theme's button margins around it";
}

// A piano mark's row is the touch stamp's or the harmony's as the stored mark is: a selected mark
// missing from the records gives the tool's own row (the Mover's badge here), not the mark's.
TEST(OptionsBarGui, APianoMarkMissingFromTheRecordsHasNoOptions) {
  Bar b;
  shared::piano_keyboard::PianoMarkData m;
  m.id = "m1";
  b.put(tools::kinds::piano_mark, m);
  b.ctx.tool = T::Mover;
  b.ctx.mover_selection = SelectedItem{tools::selected::PianoMark{"m1"}};
  b.frame();
  EXPECT_EQ(b.services.rows, (std::vector<ToolRow>{ToolRow::PianoMark}));
  b.ctx.mover_selection = SelectedItem{tools::selected::PianoMark{"gone"}};
  b.frame();
  EXPECT_TRUE(b.services.rows.empty());
  EXPECT_NE(traced("\u2196 Select & Move"), nullptr);
}

// A selected instrument mark is handed to its tool's row with the kind the mark itself is: the
// stamp kind from its symbol number, a guide's own kind, a piano mark's touch or harmony row.
TEST(OptionsBarGui, ASelectedInstrumentMarkIsHandedOnWithItsOwnKind) {
  namespace vg = shared::violin_guide;
  namespace pg = shared::piano_guide;
  namespace pk = shared::piano_keyboard;
  struct Case {
    const char* name;
    std::function<void(Bar&)> put;
    SelectedItem selected;
    ToolRow row;
    uint8_t kind;
  };
  // The record of `kind` under the id "m", as `fill` makes it.
  auto mark = [](const auto& kind, auto fill) {
    return [&kind, fill](Bar& b) {
      typename std::decay_t<decltype(kind)>::Record r;
      r.id = "m";
      fill(r);
      b.put(kind, r);
    };
  };
  auto violin_stamp = [&](int symbol) {
    return mark(tools::kinds::violin_stamp, [symbol](auto& r) { r.symbol = static_cast<decltype(r.symbol)>(symbol); });
  };
  auto violin_guide = [&](vg::ViolinGuideKind kind) {
    return mark(tools::kinds::violin_guide, [kind](auto& r) { r.kind = kind; });
  };
  auto piano_guide = [&](pg::PianoGuideKind kind) {
    return mark(tools::kinds::piano_guide, [kind](auto& r) { r.kind = kind; });
  };
  auto piano_mark = [&](pk::PianoMark m) { return mark(tools::kinds::piano_mark, [m](auto& r) { r.mark = m; }); };
  auto piano_stamp = [&](int symbol) {
    return mark(tools::kinds::piano_stamp, [symbol](auto& r) { r.symbol = static_cast<decltype(r.symbol)>(symbol); });
  };
  const std::vector<Case> cases = {
      {"violin stamp 4: bow", violin_stamp(4), SelectedItem{tools::selected::ViolinStamp{"m"}}, ToolRow::ViolinStamp, 0},
      {"violin stamp 12: position", violin_stamp(12), SelectedItem{tools::selected::ViolinStamp{"m"}},
       ToolRow::ViolinStamp, 1},
      {"violin stamp 13: string", violin_stamp(13), SelectedItem{tools::selected::ViolinStamp{"m"}},
       ToolRow::ViolinStamp, 2},
      {"violin stamp 21: articulation", violin_stamp(21), SelectedItem{tools::selected::ViolinStamp{"m"}},
       ToolRow::ViolinStamp, 3},
      {"shift line", violin_guide(vg::ViolinGuideKind::Shift), SelectedItem{tools::selected::ViolinGuide{"m"}},
       ToolRow::ViolinGuide, 0},
      {"bow-division ruler", violin_guide(vg::ViolinGuideKind::BowRuler),
       SelectedItem{tools::selected::ViolinGuide{"m"}}, ToolRow::ViolinGuide, 1},
      {"pedal line", piano_guide(pg::PianoGuideKind::PedalLine), SelectedItem{tools::selected::PianoGuide{"m"}},
       ToolRow::PianoGuide, 0},
      {"substitution", piano_guide(pg::PianoGuideKind::Substitution), SelectedItem{tools::selected::PianoGuide{"m"}},
       ToolRow::PianoGuide, 1},
      {"hand distribution", piano_guide(pg::PianoGuideKind::HandDistribution),
       SelectedItem{tools::selected::PianoGuide{"m"}}, ToolRow::PianoGuide, 2},
      {"touch mark", piano_mark(pk::Touch{}), SelectedItem{tools::selected::PianoMark{"m"}}, ToolRow::PianoMark, 0},
      {"harmony", piano_mark(pk::Harmony{}), SelectedItem{tools::selected::PianoMark{"m"}}, ToolRow::PianoMark, 1},
      {"piano stamp 4: fingering", piano_stamp(4), SelectedItem{tools::selected::PianoStamp{"m"}},
       ToolRow::PianoStamp, 0},
      {"piano stamp 5: pedal", piano_stamp(5), SelectedItem{tools::selected::PianoStamp{"m"}}, ToolRow::PianoStamp,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bar b;
    c.put(b);
    b.ctx.tool = T::Mover;
    b.ctx.mover_selection = c.selected;
    b.frame();
    EXPECT_EQ(b.services.rows, (std::vector<ToolRow>{c.row}));
    EXPECT_EQ(b.services.row_kinds, (std::vector<uint8_t>{c.kind}));
  }
}

TEST(OptionsBarGui, NotationRowRecentPickArmsAndEnds) {
  namespace ns = shared::notation_stamp;
  Bar b;
  ns::NotationStampData n;
  n.id = "n1";
  n.symbol = ns::NotationSymbol::Fermata;
  b.put(tools::kinds::notation, n);
  b.services.recents = {ns::NotationSymbol::Accent};
  b.ctx.tool = T::NotationStamp;
  b.ctx.mover_selection = SelectedItem{tools::selected::NotationStamp{"n1"}};
  b.frame();
  ASSERT_NE(traced("Recent"), nullptr);
  ASSERT_NE(traced("Color"), nullptr);
  b.frame();
  // The recents are the notation tool's glyph cells, 26 points square, not labelled segments.
  EXPECT_EQ(traced(ns::label(ns::NotationSymbol::Accent)), nullptr);
  const auto accent = ui::chrome::rect_of(b.gui, "notation_tool:recent:" + std::string(ns::name(ns::NotationSymbol::Accent)));
  ASSERT_TRUE(accent);
  EXPECT_FLOAT_EQ(accent->width(), 26);
  EXPECT_FLOAT_EQ(accent->height(), 26);
  const ImVec2 at{accent->center().x, accent->center().y};
  b.h.move(at);
  b.h.press(true);
  b.frame();
  b.h.press(false);
  b.frame();  // the frame of the pick: nothing after the recents
  EXPECT_EQ(b.services.picked, ns::NotationSymbol::Accent);
  EXPECT_EQ(traced("Color"), nullptr);
  // With the Mover the row is the customizing row alone.
  b.ctx.tool = T::Mover;
  b.frame();
  EXPECT_EQ(traced("Recent"), nullptr);
  EXPECT_NE(traced("Color"), nullptr);
}

TEST(OptionsBarGui, ThePrefixChipRewritesTheSelectedBarre) {
  Bar b;
  model::BarreData barre;
  barre.id = "b1";
  barre.label = "\u00bdC.V";
  b.put(tools::kinds::barre, barre);
  b.ctx.tool = T::Barre;
  b.ctx.styles.barre_fraction = "\u00bd";
  b.ctx.styles.barre_prefix = "C";
  b.ctx.last_placed_barre = "b1";
  b.frame();
  b.click("B");
  EXPECT_EQ(b.ctx.styles.barre_prefix, "B");
  EXPECT_EQ(b.cache.barres["b1"].label, "\u00bdB.V");
  EXPECT_TRUE(b.ctx.document_changed);
}

// The bar's layout over a host that keeps what was asked of it.
struct BottomBarRecorder final : BottomBarHost {
  BarContext ctx;
  BottomBarView shown;
  std::vector<std::string> asked;
  BarContext& context() override { return ctx; }
  const BottomBarView& view() const override { return shown; }
  void step_page(bool forward) override { asked.push_back(forward ? "next page" : "previous page"); }
  void go_to_page(uint32_t index) override { asked.push_back("page " + std::to_string(index)); }
  void toggle_page_view_mode() override { asked.push_back("page view"); }
  void toggle_room_metronome_mute() override { asked.push_back("metronome mute"); }
  void set_audition_peer_muted(bool muted) override { asked.push_back(muted ? "audition muted" : "audition heard"); }
  void crown_presenter() override { asked.push_back("crown"); }
  void stand_down_as_presenter() override { asked.push_back("stand down"); }
  void trigger_share_room() override { asked.push_back("share"); }
};

TEST(OptionsBarGui, BottomBarPagesAndRoomPill) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  BottomBarRecorder app;
  BarContext& ctx = app.ctx;
  ctx.board = {{0, 26}, {1280, 800}};
  ctx.gui = gui;
  BottomBarView& view = app.shown;
  view.input.page_count = 4;
  view.page_index = 1;
  auto body = [&] {
    ui::chrome::begin_frame(gui);
    render_bottom_bar(app, gui);
  };
  h.frame(body);
  h.frame(body);
  ASSERT_TRUE(ui::chrome::rect_of(gui, "page_pill"));
  ASSERT_TRUE(ui::chrome::rect_of(gui, "room_pill"));
  const auto next = ui::chrome::rect_of(gui, "page_next");
  ASSERT_TRUE(next);
  // Between the next-page key and the page-view key, the pill's divider: a bar 1 point wide in
  // the border colour.
  const auto view_key = ui::chrome::rect_of(gui, "page_view");
  ASSERT_TRUE(view_key);
  h.frame(body);
  EXPECT_GT(theme::testing::vertices_in(ui::chrome::border_color(AppTheme::SonataGold), {next->max.x, next->min.y + 2},
                                        {view_key->min.x, next->max.y - 2}),
            0);
  // The page count and "Local" stand in the middle of the keys' row, not at its top: their
  // glyphs' vertical middle is the next key's.
  {
    const ImU32 muted = theme::to_toolkit(theme::tokens().text_muted);
    const auto glyphs_middle = [&](float x0, float x1) {
      float lo = 1e9f, hi = -1e9f;
      const ImDrawData* data = ImGui::GetDrawData();
      for (int l = 0; l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
          if (v.col == muted && v.pos.x >= x0 && v.pos.x < x1 && v.pos.y > next->min.y - 4 &&
              v.pos.y < next->max.y + 4) {
            lo = std::min(lo, v.pos.y);
            hi = std::max(hi, v.pos.y);
          }
      return lo <= hi ? (lo + hi) / 2 : -1.0f;
    };
    const auto share_key = ui::chrome::rect_of(gui, "share");
    ASSERT_TRUE(share_key);
    const float count_w = theme::measure_text("/ 4", 12).x, local_w = theme::measure_text("Local", 12.5f).x;
    EXPECT_NEAR(glyphs_middle(next->min.x - count_w - 3, next->min.x), next->center().y, 2.5f) << "the page count";
    EXPECT_NEAR(glyphs_middle(share_key->min.x - local_w - 7, share_key->min.x), share_key->center().y, 2.5f)
        << "Local";
  }
  // The "Local" pill, 6 points between its items: 4 points of space, the 14-point lock, "Local",
  // the 30-point share key, then 2 points of space, inside the island's 4-point margins.
  {
    const auto pill = ui::chrome::rect_of(gui, "room_pill");
    const auto share_key = ui::chrome::rect_of(gui, "share");
    ASSERT_TRUE(pill && share_key);
    const float local_w = theme::measure_text("Local", 12.5f).x;
    EXPECT_NEAR(share_key->min.x - pill->min.x, 4 + 4 + 14 + 6 + local_w + 6, 1.0f);
    EXPECT_NEAR(pill->max.x - share_key->max.x, 6 + 2 + 4, 1.0f);
    EXPECT_NEAR(share_key->width(), 30, 0.5f);
  }
  h.click({next->center().x, next->center().y}, body);
  h.click({view_key->center().x, view_key->center().y}, body);
  const auto share = ui::chrome::rect_of(gui, "share");
  ASSERT_TRUE(share);
  h.click({share->center().x, share->center().y}, body);
  EXPECT_EQ(app.asked, (std::vector<std::string>{"next page", "page view", "share"}));
  // In a room, the owner's audition heard: its mute button mutes it, each click as it comes.
  view.input.mode = BoardMode::Room;
  view.input.owner_audition_running = true;
  app.asked.clear();
  h.frame(body);
  h.frame(body);
  const auto room = ui::chrome::rect_of(gui, "room_pill");
  ASSERT_TRUE(room);
  h.click({room->center().x, room->center().y}, body);
  EXPECT_EQ(app.asked, (std::vector<std::string>{"audition muted"}));
  view.input.mode = BoardMode::Local;
  view.input.owner_audition_running = false;
  // A page-less setlist: the pill holds only the setlist's controls.
  view.input.page_count = 0;
  view.input.in_setlist = true;
  bool setlist_drawn = false;
  view.setlist_controls = [&] {
    setlist_drawn = true;
    ImGui::Button("Setlist");
  };
  h.frame(body);
  EXPECT_TRUE(setlist_drawn);
  EXPECT_TRUE(ui::chrome::rect_of(gui, "page_pill"));
  EXPECT_FALSE(ui::chrome::rect_of(gui, "page_next"));
  // Full screen with nothing to mute: nothing at all.
  ctx.full_screen = true;
  view.input.full_screen = true;
  h.frame(body);
  EXPECT_FALSE(ui::chrome::rect_of(gui, "page_pill"));
  EXPECT_FALSE(ui::chrome::rect_of(gui, "room_pill"));
}

}  // namespace
}  // namespace client::ui::toolbar
