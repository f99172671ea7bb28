#include <gtest/gtest.h>

#include "client/src/ui/toolbar/nav_bar.hpp"
#include "client/src/ui/toolbar/dispatch.hpp"
#include "client/src/ui/toolbar/toolbox_strip.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "tests/support/run_tool.hpp"

#include <filesystem>
#include <fstream>

namespace client::ui::toolbar {
namespace {

using T = ToolType;
using K = SelKind;

TEST(OptionsBarGate, Matrix) {
  struct Case {
    bool full, flag, tip, lock;
    T tool;
    bool settings, tip_pill, hands, open;
  };
  const Case cases[] = {
      // full screen hides all three together
      {true, true, true, false, T::Pen, false, false, false, false},
      // flag off and tip bar closed: nothing, not even the hands-free pill
      {false, false, false, false, T::Pen, false, false, false, false},
      // flag off, tip bar open: the tip and hands-free pills, no options bar
      {false, false, true, false, T::Pen, false, true, true, true},
      {false, true, false, false, T::Pen, true, false, true, true},
      {false, true, true, false, T::Pen, true, true, true, true},
      // the timeline lock lets only the passage audition through
      {false, true, true, true, T::Pen, false, false, false, false},
      {false, true, true, true, T::PassageAudition, true, true, true, true},
      {false, false, false, true, T::PassageAudition, false, false, false, false},
      // tools without a row of their own
      {false, true, false, false, T::Eraser, false, false, true, true},
      {false, true, false, false, T::Mover, false, false, true, true},
      {false, true, false, false, T::None, false, false, true, true},
      {false, true, false, false, T::BarFixer, false, false, true, true},
  };
  for (const Case& c : cases) {
    GateInput in{c.full, c.flag, c.tip, c.lock, c.tool, false, true};
    GateResult g = bar_gate(in);
    SCOPED_TRACE(testing::Message() << c.full << c.flag << c.tip << c.lock << " " << tools::tool_name(c.tool));
    EXPECT_EQ(g.settings_pill, c.settings);
    EXPECT_EQ(g.tip_pill, c.tip_pill);
    EXPECT_EQ(g.hands_free_pill, c.hands);
    EXPECT_EQ(g.open, c.open);
  }
  // An open gate that shows none of the three islands is still open: the frame keeps its tip
  // context.
  const GateResult bare = bar_gate(GateInput{false, true, false, false, T::Eraser, false, false});
  EXPECT_FALSE(bare.settings_pill || bare.tip_pill || bare.hands_free_pill);
  EXPECT_TRUE(bare.open);
  // With a Mover selection the row-less tools show the bar.
  GateInput sel{false, true, false, false, T::Mover, true, false};
  EXPECT_TRUE(bar_gate(sel).settings_pill);
  sel.tool = T::Eraser;
  EXPECT_TRUE(bar_gate(sel).settings_pill);
  EXPECT_FLOAT_EQ(row_max_width(180), 160);
  EXPECT_FLOAT_EQ(row_max_width(500), 470);
}

TEST(OptionsBarDispatch, ToolBadgesAndRows) {
  EXPECT_EQ(*tool_row_plan(T::None, false).badge, "\u270b Navigation Mode");
  EXPECT_EQ(tool_row_plan(T::None, false).accent, kBadgeMuted);
  EXPECT_FALSE(tool_row_plan(T::Eraser, false).separator);
  EXPECT_EQ(tool_row_plan(T::Barre, false).row, ToolRow::PenFamily);
  EXPECT_EQ(tool_row_plan(T::Comment, false).row, ToolRow::CommentHint);
  ToolRowPlan fb = tool_row_plan(T::FretboardDiagram, true);
  EXPECT_EQ(*fb.badge, "Fretboard Diagram");
  EXPECT_TRUE(fb.active);
  EXPECT_EQ(*tool_row_plan(T::FretboardDiagram, false).badge, "\U0001f3b8 Fretboard Diagram");
  EXPECT_FALSE(tool_row_plan(T::Staff, false).badge.has_value());  // the staff row has its own badge
  EXPECT_EQ(tool_row_plan(T::ViolinArticulationStamp, false).kind, 3);
  EXPECT_EQ(tool_row_plan(T::PianoPedalLine, false).kind, 0);
  EXPECT_EQ(tool_row_plan(T::PianoSubstitutionGuide, false).kind, 1);
  EXPECT_EQ(tool_row_plan(T::HandDistributionGuide, false).kind, 2);
  EXPECT_EQ(tool_row_plan(T::PianoPedalStamp, false).row, ToolRow::PianoStamp);
  EXPECT_EQ(tool_row_plan(T::PianoPedalStamp, false).kind, 1);
  EXPECT_EQ(tool_row_plan(T::MagicPen, false).row, ToolRow::Nothing);
}

TEST(OptionsBarDispatch, SelectionTable) {
  using R = SelectionRow;
  struct Case {
    K kind;
    T tool;
    R row;
  };
  const Case cases[] = {
      {K::Stroke, T::Mover, R::Stroke},           {K::Stroke, T::Pen, R::Stroke},
      {K::Stroke, T::Highlighter, R::Stroke},     {K::Stroke, T::Text, R::Declined},
      {K::Text, T::Text, R::Text},                {K::Text, T::Pen, R::Declined},
      {K::Barre, T::Mover, R::Declined},          {K::BarreEnd, T::Mover, R::Declined},
      {K::Comment, T::Mover, R::Declined},        {K::VoiceHighlight, T::Mover, R::Declined},
      {K::AccidentalStamp, T::Mover, R::AccidentalStamp},
      {K::AccidentalStamp, T::ZorvStamp, R::Declined},
      {K::LigadoBow, T::Ligado, R::Ligado},       {K::MetricRulerEnd, T::MetricRuler, R::MetricRuler},
      {K::MaskingTapeStart, T::Mover, R::MaskingTape},
      {K::HairpinGuideAperture, T::HairpinGuide, R::Hairpin},
      {K::ViolinStamp, T::ViolinStringStamp, R::ViolinStamp},
      {K::ViolinGuideStart, T::BowDivisionRuler, R::ViolinGuide},
      {K::ChordStamp, T::Chords, R::Chord},       {K::ChordStamp, T::Staff, R::Declined},
      {K::StaffBar, T::Staff, R::Staff},          {K::PianoGuideNotch, T::PianoPedalLine, R::PianoGuide},
      {K::PianoMark, T::PianoHarmonicVoicing, R::PianoMark},
      {K::PianoKeyboard, T::PianoKeyboardDiagram, R::PianoKeyboard},
      {K::Audio, T::Audio, R::VoiceNote},         {K::NotationStamp, T::NotationStamp, R::Notation},
  };
  for (const Case& c : cases)
    EXPECT_EQ(selection_row(c.kind, c.tool), c.row) << tools::sel_kind_name(c.kind) << " " << tools::tool_name(c.tool);
  EXPECT_EQ(violin_stamp_kind(4), 0);
  EXPECT_EQ(violin_stamp_kind(12), 1);
  EXPECT_EQ(violin_stamp_kind(13), 2);
  EXPECT_EQ(violin_stamp_kind(21), 3);
  EXPECT_FALSE(piano_stamp_is_pedal(4));
  EXPECT_TRUE(piano_stamp_is_pedal(5));
  EXPECT_EQ(zorv_badge(1), "ZORV Stamp \u2022 i");
  EXPECT_EQ(lh_badge(4), "LH Fingering \u2022 0");
  EXPECT_EQ(accidental_badge(2), "Accidental \u2022 \u266e");
  // A right-hand stamp's colour reaches the left-hand and string stamps' keys as well.
  EXPECT_EQ(customizing_keys(R::ZorvStamp).colour,
            (std::vector<std::string_view>{"last_zorv_color", "last_lh_color", "last_string_color"}));
  EXPECT_EQ(customizing_keys(R::LhStamp).colour, (std::vector<std::string_view>{"last_lh_color"}));
}

TEST(OptionsBarBarre, TargetPick) {
  const SelectedItem mp{tools::selected::Barre{"mp"}}, mp_handle{tools::selected::BarreEnd{"mp"}},
      mover{tools::selected::BarreStart{"mv"}}, stroke{tools::selected::Stroke{"s"}};
  EXPECT_EQ(barre_restyle_target(T::MagicPen, mp, mover, "last"), "mp");
  EXPECT_EQ(barre_restyle_target(T::MagicPen, mp_handle, mover, "last"), "mv");  // a handle is not the whole
  EXPECT_EQ(barre_restyle_target(T::Barre, mp, mover, "last"), "mv");
  EXPECT_EQ(barre_restyle_target(T::Barre, std::nullopt, stroke, "last"), "last");
  EXPECT_FALSE(barre_restyle_target(T::Barre, std::nullopt, std::nullopt, std::nullopt).has_value());
}

// Stores a barre as the barre tool does: in the document and in the tools' state beside it.
void put_barre(platform::crdt::Doc& doc, sidecar::SidecarState& cache, const model::BarreData& b) {
  auto txn = doc.transact_mut();
  ASSERT_TRUE(txn);
  tools::write_record(*txn, cache, tools::kinds::barre, b.id, b);
  txn->commit();
}

TEST(OptionsBarBarre, RestyleRewritesTheLabelInTheDocument) {
  platform::crdt::Doc doc;
  sidecar::SidecarState cache;
  model::BarreData b;
  b.id = "b1";
  b.label = "\u00bdC.V";
  b.thickness = 3;
  put_barre(doc, cache, b);
  model::BarreData odd = b;
  odd.id = "b2";
  odd.label = "half barre";
  put_barre(doc, cache, odd);
  EXPECT_TRUE(restyle_barre(doc, cache, "b1", "\u00bd", "B", true));
  EXPECT_EQ(cache.barres["b1"].label, "\u00bdB.V");
  {
    auto txn = doc.transact();
    ASSERT_TRUE(txn);
    auto stored = tools::read_record<model::BarreData>(doc, *txn, "barres_map", "b1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->label, "\u00bdB.V");
    EXPECT_FLOAT_EQ(stored->thickness, 3);
  }
  // The fraction comes from the tool, the fret from the old label.
  EXPECT_TRUE(restyle_barre(doc, cache, "b1", "", "C", true));
  EXPECT_EQ(cache.barres["b1"].label, "C.V");
  // Left alone: an unparsable label, a missing barre, a barre the user may not move.
  EXPECT_FALSE(restyle_barre(doc, cache, "b2", "\u00bd", "B", true));
  EXPECT_EQ(cache.barres["b2"].label, "half barre");
  EXPECT_FALSE(restyle_barre(doc, cache, "nope", "\u00bd", "B", true));
  EXPECT_FALSE(restyle_barre(doc, cache, "b1", "\u00bd", "B", false));
  EXPECT_EQ(cache.barres["b1"].label, "C.V");
  auto check = doc.transact();
  EXPECT_EQ(tools::read_record<model::BarreData>(doc, *check, "barres_map", "b2")->label, "half barre");
}

// A barre read from the file or drawn by a room peer is in the document alone, not in the tools'
// state: it is relabelled all the same, and the state then holds the new label too.
TEST(OptionsBarBarre, RestyleRelabelsABarreOnlyTheDocumentHolds) {
  platform::crdt::Doc doc;
  sidecar::SidecarState cache;
  model::BarreData b;
  b.id = "from-the-file";
  b.label = "C.IX";
  b.thickness = 4;
  sidecar::SidecarState elsewhere;
  put_barre(doc, elsewhere, b);
  ASSERT_TRUE(cache.barres.empty());
  ASSERT_TRUE(restyle_barre(doc, cache, b.id, "\u00bd", "B", true));
  auto txn = doc.transact();
  ASSERT_TRUE(txn);
  const auto stored = tools::read_record<model::BarreData>(doc, *txn, "barres_map", b.id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->label, "\u00bdB.IX");
  EXPECT_FLOAT_EQ(stored->thickness, 4) << "only the label changes";
  EXPECT_EQ(cache.barres.at(b.id).label, "\u00bdB.IX");
}

// npm yjs reads the document after a restyle: "barres_map" holds the barre as a byte buffer that
// decodes to the new label.
TEST(OptionsBarBarre, YjsReadsTheRestyledBarre) {
  const auto module = std::filesystem::path(TESSALINE_NODE_MODULES) / "yjs";
  ASSERT_TRUE(std::filesystem::exists(module)) << "npm yjs is missing (run scripts/install-deps)";
  ASSERT_TRUE(test_support::require_tool("node"));
  platform::crdt::Doc doc;
  sidecar::SidecarState cache;
  model::BarreData b;
  b.id = "b1";
  b.label = "\u00bdC.V";
  put_barre(doc, cache, b);
  ASSERT_TRUE(restyle_barre(doc, cache, "b1", "\u00bd", "B", true));
  std::vector<uint8_t> update;
  {
    auto txn = doc.transact();
    ASSERT_TRUE(txn);
    update = txn->encode_state_as_update_v1();
  }
  const std::string path = ::testing::TempDir() + "options_bar_barre_update.bin";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(update.data()), std::streamsize(update.size()));
  }
  const auto r = test_support::run_tool(
      {"node", "-e",
       "const Y = require(process.argv[1]); const fs = require('fs');"
       "const d = new Y.Doc(); Y.applyUpdate(d, new Uint8Array(fs.readFileSync(process.argv[2])));"
       "const v = d.getMap('barres_map').get('b1');"
       "if (!(v instanceof Uint8Array)) { console.error('not bytes'); process.exit(1); }"
       "console.log(Buffer.from(v).toString('hex'));",
       module.string(), path});
  ASSERT_TRUE(r.ok()) << r.err;
  const auto lines = r.out_lines();
  ASSERT_EQ(lines.size(), 1u);
  std::vector<uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < lines[0].size(); i += 2) bytes.push_back(uint8_t(std::stoi(lines[0].substr(i, 2), nullptr, 16)));
  auto decoded = canvas::view_frame::decode<model::BarreData>(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->label, "\u00bdB.V");
  EXPECT_EQ(decoded->id, "b1");
}

TEST(OptionsBarBottomBar, Matrix) {
  BottomBarInput local;
  local.page_count = 3;
  BottomBarPlan p = bottom_bar_plan(local);
  EXPECT_TRUE(p.page_pill);
  EXPECT_TRUE(p.page_keys);
  EXPECT_EQ(p.room_pill, RoomPill::Local);

  // Controls off: a guest whose owner runs the metronome keeps the corner mute; the host never.
  BottomBarInput off = local;
  off.page_controls = false;
  off.mode = BoardMode::Room;
  off.metronome_corner_mute_shown = true;
  p = bottom_bar_plan(off);
  EXPECT_TRUE(p.corner_only);
  EXPECT_TRUE(p.metronome_mute);
  EXPECT_FALSE(p.page_pill);
  EXPECT_EQ(p.room_pill, RoomPill::Frameless);
  off.hosts_room = true;
  p = bottom_bar_plan(off);
  EXPECT_FALSE(p.metronome_mute);
  EXPECT_EQ(p.room_pill, RoomPill::None);

  // The host who is not presenting sees Start; once presenting, Stop.
  BottomBarInput host = local;
  host.mode = BoardMode::Room;
  host.hosts_room = true;
  host.user_name = "ana";
  p = bottom_bar_plan(host);
  EXPECT_TRUE(p.start_presenting);
  EXPECT_FALSE(p.stop_presenting);
  host.active_presenter = "ana";
  p = bottom_bar_plan(host);
  EXPECT_TRUE(p.presents);
  EXPECT_TRUE(p.stop_presenting);
  EXPECT_FALSE(p.start_presenting);
  // A guest who neither presents nor has a mute shows no room pill.
  BottomBarInput guest = host;
  guest.hosts_room = false;
  guest.user_name = "ben";
  p = bottom_bar_plan(guest);
  EXPECT_EQ(p.room_pill, RoomPill::None);
  guest.owner_audition_running = true;
  EXPECT_EQ(bottom_bar_plan(guest).room_pill, RoomPill::Frameless);
  // An empty user name never matches an unset presenter name.
  guest.user_name = "";
  guest.active_presenter = "";
  EXPECT_FALSE(bottom_bar_plan(guest).presents);

  // A page-less setlist: the pill with the setlist controls only.
  BottomBarInput setlist;
  setlist.in_setlist = true;
  p = bottom_bar_plan(setlist);
  EXPECT_TRUE(p.page_pill);
  EXPECT_FALSE(p.page_keys);
  EXPECT_TRUE(p.setlist_controls);
  EXPECT_FALSE(bottom_bar_plan(BottomBarInput{}).page_pill);
}

TEST(OptionsBarBottomBar, PageFieldAndLabels) {
  EXPECT_EQ(page_index_for(0, 5), 0u);
  EXPECT_EQ(page_index_for(9, 5), 4u);
  EXPECT_EQ(page_index_for(3, 5), 2u);
  EXPECT_FALSE(page_index_for(1, 0).has_value());
  EXPECT_EQ(metronome_mute_label(false), "\U0001f50a Mute metronome");
  EXPECT_EQ(audition_mute_label(true), "\U0001f507 Unmute audition");
  PageViewKey k = page_view_key({PageViewRole::Presenting, false, std::nullopt, false, false});
  EXPECT_FALSE(k.enabled);
  EXPECT_NE(k.tooltip.find("phone"), std::string_view::npos);
  k = page_view_key({PageViewRole::Following, false, true, false, true});
  EXPECT_FALSE(k.enabled);
  EXPECT_TRUE(k.facing);
  EXPECT_EQ(k.tooltip, "Following the presenter's page layout.");
  k = page_view_key({PageViewRole::Free, true, std::nullopt, false, true});
  EXPECT_TRUE(k.enabled);
  EXPECT_EQ(k.label, "Facing pages");
  EXPECT_EQ(k.tooltip, "Showing two pages side by side. Click for one page.");
}

TEST(OptionsBarStrip, ZoomPercentages) {
  const struct {
    long long typed;
    int field;
  } kTyped[] = {{15, 20}, {19, 20}, {20, 20}, {21, 21}, {250, 250}, {500, 500}, {900, 500}, {-40, 20}};
  for (const auto& c : kTyped) EXPECT_EQ(clamp_zoom_percent(c.typed), c.field) << c.typed;
  EXPECT_FLOAT_EQ(zoom_factor(250), 2.5f);
  EXPECT_EQ(strip_colors(AppTheme::Nocturn).accent, theme::rgb(0x1C, 0x69, 0xC4));
  EXPECT_EQ(strip_colors(AppTheme::DarkRosewood).fill, theme::rgb(0x20, 0x1B, 0x17));
}

}  // namespace
}  // namespace client::ui::toolbar
