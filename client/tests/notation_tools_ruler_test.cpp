// Metric rulers: the rhythm editor's edits and status line, what a change of settings does to a
// stored rhythm, placing and arming, one undo step per edit, the rhythm's bytes against Python's
// struct.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/src/codec.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "platform/src/crdt/undo.hpp"
#include "tests/support/run_tool.hpp"

namespace nt = client::notation_tools;
namespace mr = shared::metric_ruler;
namespace crdt = platform::crdt;
using mr::NoteValue;
using mr::Tuplet;

namespace {

mr::RhythmNote n(NoteValue v, bool dotted = false, Tuplet t = Tuplet::None, bool rest = false) {
  return {v, dotted, t, rest};
}

mr::MetricRulerConfig beats(std::uint8_t k, mr::RulerSubdivision s = mr::RulerSubdivision::Quarter) {
  mr::MetricRulerConfig c;
  c.num_beats = k;
  c.subdivision = s;
  return c;
}

TEST(RhythmEdits, StatusLine) {
  struct Case {
    mr::MetricRulerConfig config;
    std::vector<mr::RhythmNote> notes;
    const char* text;
  };
  const Case cases[] = {
      {beats(4), {}, "Beat 1 of 4 · 4 beats left"},
      {beats(4), {n(NoteValue::Eighth)}, "Beat 1 of 4 · 3 1/2 beats left"},
      {beats(4), {n(NoteValue::Eighth), n(NoteValue::Quarter, true)}, "Beat 3 of 4 · 2 beats left"},
      {beats(4), {n(NoteValue::Whole)}, "Measure full"},
      {beats(2, mr::RulerSubdivision::Compound), {n(NoteValue::Eighth)}, "Beat 1 of 2 · 1 2/3 beats left"},
      {beats(3), {n(NoteValue::Half)}, "Beat 3 of 3 · 1 beat left"},
      {beats(3), {n(NoteValue::Half), n(NoteValue::Eighth)}, "Beat 3 of 3 · 1/2 beat left"},
  };
  for (const auto& c : cases) EXPECT_EQ(nt::status_text(c.config, c.notes), c.text);
  EXPECT_EQ(nt::beats_text(3360, 3360), "1 beat");
  EXPECT_EQ(nt::beats_text(5040, 3360), "1 1/2 beats");
  EXPECT_EQ(nt::beats_text(6720, 3360), "2 beats");
  EXPECT_EQ(nt::beats_text(1680, 5040), "1/3 beat");
}

TEST(RhythmEdits, PlaceRemoveClear) {
  const auto four = beats(4);
  // 420 ticks left: a quintuplet thirty-second would leave 84, which nothing fills.
  mr::CustomRhythm r{{n(NoteValue::Quarter), n(NoteValue::Quarter), n(NoteValue::Quarter), n(NoteValue::Eighth),
                      n(NoteValue::Sixteenth), n(NoteValue::ThirtySecond)},
                     std::nullopt};
  EXPECT_EQ(nt::status_text(four, r.notes), "Beat 4 of 4 · 1/8 beat left");
  EXPECT_FALSE(nt::apply_edit(four, r, mr::Rail::Top,
                              nt::rhythm_edit::Place{n(NoteValue::ThirtySecond, false, Tuplet::Quintuplet)}));
  const auto full = nt::apply_edit(four, r, mr::Rail::Top, nt::rhythm_edit::Place{n(NoteValue::ThirtySecond)});
  ASSERT_TRUE(full);
  EXPECT_EQ(nt::status_text(four, full->notes), "Measure full");
  // A rest goes where the note of the same value would.
  const auto rest =
      nt::apply_edit(four, r, mr::Rail::Top, nt::rhythm_edit::Place{n(NoteValue::ThirtySecond, false, {}, true)});
  ASSERT_TRUE(rest);
  EXPECT_TRUE(rest->notes.back().rest);
  EXPECT_FALSE(nt::apply_edit(four, *full, mr::Rail::Top, nt::rhythm_edit::Place{n(NoteValue::ThirtySecond)}));

  const mr::CustomRhythm empty;
  EXPECT_FALSE(nt::apply_edit(four, empty, mr::Rail::Top, nt::rhythm_edit::RemoveLast{}));
  EXPECT_FALSE(nt::apply_edit(four, empty, mr::Rail::Top, nt::rhythm_edit::Clear{}));
  // The never-written bottom rail is the beat: full, and RemoveLast stores what remains of it.
  EXPECT_FALSE(nt::apply_edit(beats(3), empty, mr::Rail::Bottom, nt::rhythm_edit::Place{n(NoteValue::Quarter)}));
  const auto bottom = nt::apply_edit(beats(3), empty, mr::Rail::Bottom, nt::rhythm_edit::RemoveLast{});
  ASSERT_TRUE(bottom);
  EXPECT_EQ(bottom->bottom, (std::vector{n(NoteValue::Quarter), n(NoteValue::Quarter)}));
  EXPECT_TRUE(bottom->notes.empty());
  const auto cleared = nt::apply_edit(beats(3), empty, mr::Rail::Bottom, nt::rhythm_edit::Clear{});
  ASSERT_TRUE(cleared && cleared->bottom);
  EXPECT_TRUE(cleared->bottom->empty());
}

TEST(RhythmEdits, ConfigChange) {
  const mr::CustomRhythm full{{n(NoteValue::Quarter), n(NoteValue::Quarter), n(NoteValue::Quarter),
                               n(NoteValue::Eighth), n(NoteValue::Eighth)},
                              std::vector{n(NoteValue::Half), n(NoteValue::Half)}};
  const auto cut = nt::config_change(true, beats(3), full);
  const auto* set = std::get_if<nt::rhythm_update::Set>(&cut);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->rhythm.notes.size(), 3u);
  EXPECT_EQ(set->rhythm.bottom, (std::vector{n(NoteValue::Half)}));
  EXPECT_EQ(nt::config_change(true, beats(3), set->rhythm), nt::RhythmUpdate{nt::rhythm_update::Keep{}});
  const mr::CustomRhythm top_only{full.notes, std::nullopt};
  const auto cut_top = nt::config_change(true, beats(3), top_only);
  ASSERT_TRUE(std::holds_alternative<nt::rhythm_update::Set>(cut_top));
  EXPECT_FALSE(std::get<nt::rhythm_update::Set>(cut_top).rhythm.bottom);
  EXPECT_EQ(nt::config_change(false, beats(4), full), nt::RhythmUpdate{nt::rhythm_update::Clear{}});
  EXPECT_EQ(nt::config_change(false, beats(4), std::nullopt), nt::RhythmUpdate{nt::rhythm_update::Keep{}});
  EXPECT_EQ(nt::config_change(true, beats(4), std::nullopt), nt::RhythmUpdate{nt::rhythm_update::Set{}});
}

struct Fixture {
  crdt::Doc doc;
  client::sidecar::SidecarState state;
  nt::RulerArming armed;
  std::optional<std::string> last, closed;
  std::optional<client::tools::SelectedItem> selection;
  int ids = 0, saves = 0;
  std::unique_ptr<crdt::UndoManager> undo;
  nt::RulerContext c{doc, state, "ana", armed, last, closed, &selection};
  Fixture() {
    c.new_id = [this] { return "r" + std::to_string(++ids); };
    c.save_settings = [this](const nt::RulerArming&) { ++saves; };
    armed.config = beats(4);
    auto txn = doc.transact_mut();
    txn->get_or_insert_map("metric_rulers_map");
    txn->get_or_insert_map(nt::kRhythmsMap);
    txn->get_or_insert_map(nt::kBeamsMap);
  }
  void track_undo() {
    undo = std::make_unique<crdt::UndoManager>(doc, *doc.get_map(nt::kRhythmsMap));
    c.close_undo_step = [this] { undo->stop_capturing(); };
  }
  std::optional<mr::CustomRhythm> rhythm(const std::string& id) {
    auto txn = doc.transact();
    return nt::rhythm_in(*txn, id);
  }
  bool has_beams(const std::string& id) {
    auto txn = doc.transact();
    return nt::beams_in(*txn, id).has_value();
  }
};

TEST(MetricRulerTool, PlaceArmAndEdit) {
  Fixture f;
  f.armed.custom = true;
  f.armed.config.polyrhythm = mr::PolyrhythmRatio{3, 2};
  f.armed.size = 100;
  // A click without a drag near the right edge: the ruler stops at the edge.
  nt::place_metric_ruler(f.c, 0, std::nullopt, {0.9f, 0.3f}, 600);
  ASSERT_EQ(f.last, "r1");
  const auto& r = f.state.metric_rulers.at("r1");
  EXPECT_FLOAT_EQ(r.end[0], 1.0f);
  EXPECT_FLOAT_EQ(r.end[1], 0.3f);
  EXPECT_FALSE(r.config.polyrhythm);
  EXPECT_FLOAT_EQ(r.size, 36.0f);
  EXPECT_EQ(f.rhythm("r1"), mr::CustomRhythm{});
  nt::place_metric_ruler(f.c, 0, std::nullopt, {0.1f, 0.3f}, 600);
  EXPECT_FLOAT_EQ(f.state.metric_rulers.at("r2").end[0], 0.3f);

  // The editor shows the last placed ruler until closed for it; a selected ruler takes over.
  ASSERT_TRUE(nt::metric_ruler_rhythm_editor_target(f.c));
  nt::close_metric_ruler_rhythm_editor(f.c);
  EXPECT_FALSE(nt::metric_ruler_rhythm_editor_target(f.c));
  f.selection = client::tools::SelectedItem{client::tools::selected::MetricRuler{"r1"}};
  EXPECT_EQ(nt::metric_ruler_rhythm_editor_target(f.c)->first, "r1");

  // Edits on r1, each its own undo step.
  f.track_undo();
  EXPECT_TRUE(nt::edit_metric_ruler_rhythm(f.c, mr::Rail::Top, nt::rhythm_edit::Place{n(NoteValue::Half)}));
  EXPECT_TRUE(nt::edit_metric_ruler_rhythm(f.c, mr::Rail::Top, nt::rhythm_edit::Place{n(NoteValue::Half)}));
  EXPECT_FALSE(nt::edit_metric_ruler_rhythm(f.c, mr::Rail::Top, nt::rhythm_edit::Place{n(NoteValue::Quarter)}));
  EXPECT_EQ(f.undo->undo_stack_len(), 2u);
  EXPECT_EQ(f.state.metric_ruler_rhythms.at("r1").notes.size(), 2u);
  ASSERT_TRUE(f.undo->undo());
  EXPECT_EQ(f.rhythm("r1")->notes.size(), 1u);
  f.c.timeline_locked = true;
  EXPECT_FALSE(nt::edit_metric_ruler_rhythm(f.c, mr::Rail::Top, nt::rhythm_edit::Clear{}));
  f.c.timeline_locked = false;

  // Four beats to one: the half note no longer fits and is cut.
  f.armed.config.num_beats = 1;
  EXPECT_TRUE(nt::apply_metric_ruler_arming(f.c));
  EXPECT_EQ(f.rhythm("r1"), mr::CustomRhythm{});
  EXPECT_EQ(f.state.metric_rulers.at("r1").config.num_beats, 1);
  // Custom rhythm off: the rhythm and the beams go.
  {
    auto txn = f.doc.transact_mut();
    auto m = txn->get_or_insert_map(nt::kBeamsMap);
    m.insert(*txn, "r1", crdt::Value::bytes(std::vector<std::uint8_t>(16, 0)));
  }
  EXPECT_TRUE(f.has_beams("r1"));
  f.armed.custom = false;
  EXPECT_TRUE(nt::apply_metric_ruler_arming(f.c));
  EXPECT_FALSE(f.rhythm("r1"));
  EXPECT_FALSE(f.has_beams("r1"));
  EXPECT_EQ(f.state.metric_ruler_rhythms.count("r1"), 0u);
  EXPECT_FALSE(nt::metric_ruler_rhythm_target(f.c));
  // ... and on again: an empty rhythm.
  f.armed.custom = true;
  EXPECT_TRUE(nt::apply_metric_ruler_arming(f.c));
  EXPECT_EQ(f.rhythm("r1"), mr::CustomRhythm{});
  EXPECT_EQ(f.saves, 3);
  // A ruler the tools' own state lacks (one read from the file or laid by a room peer) is the
  // document's all the same: its rhythm is edited and the arming restyles it...
  f.state.metric_rulers.erase("r1");
  EXPECT_TRUE(nt::metric_ruler_rhythm_target_config(f.c));
  EXPECT_TRUE(nt::apply_metric_ruler_arming(f.c));
  // ... but a ruler the document no longer holds is not written again.
  {
    auto txn = f.doc.transact_mut();
    txn->get_or_insert_map("metric_rulers_map").remove(*txn, "r1");
  }
  EXPECT_FALSE(nt::metric_ruler_rhythm_target_config(f.c));
  EXPECT_FALSE(nt::apply_metric_ruler_arming(f.c));
  auto txn = f.doc.transact();
  EXPECT_EQ(f.doc.get_map("metric_rulers_map")->get(*txn, "r1"), nullptr);
}

TEST(MetricRulerTool, ArmingWithoutACutLeavesTheRhythmAlone) {
  Fixture f;
  f.armed.custom = true;
  nt::place_metric_ruler(f.c, 0, std::nullopt, {0.1f, 0.3f}, 600);
  ASSERT_TRUE(nt::edit_metric_ruler_rhythm(f.c, mr::Rail::Top, nt::rhythm_edit::Place{n(NoteValue::Half)}));
  f.track_undo();
  f.armed.color = {1, 2, 3, 255};
  f.armed.config.num_beats = 3;  // the half note still fits
  EXPECT_TRUE(nt::apply_metric_ruler_arming(f.c));
  EXPECT_EQ(f.undo->undo_stack_len(), 0u);  // nothing written to the rhythms
  EXPECT_EQ(f.state.metric_rulers.at("r1").color, (std::array<std::uint8_t, 4>{1, 2, 3, 255}));
  f.armed.config.num_beats = 1;
  EXPECT_TRUE(nt::apply_metric_ruler_arming(f.c));
  EXPECT_EQ(f.undo->undo_stack_len(), 1u);
  EXPECT_TRUE(f.rhythm("r1")->notes.empty());
}

TEST(MetricRulerTool, RhythmBytesAgainstPythonStruct) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  // One note (eighth, not dotted, triplet, not a rest), a bottom rail of one dotted quarter rest.
  const auto py = test_support::run_tool(
      {"python3", "-c",
       "import struct,sys; sys.stdout.write((struct.pack('<QI?I?', 1, 3, False, 1, False) + "
       "struct.pack('<BQI?I?', 1, 1, 2, True, 0, True)).hex())"});
  ASSERT_TRUE(py.ok()) << py.err;
  Fixture f;
  nt::place_metric_ruler(f.c, 0, std::nullopt, {0.1f, 0.3f}, 600);
  const mr::CustomRhythm r{{n(NoteValue::Eighth, false, Tuplet::Triplet)},
                           std::vector{n(NoteValue::Quarter, true, Tuplet::None, true)}};
  nt::write_metric_ruler_with_rhythm(f.c, f.state.metric_rulers.at("r1"), nt::rhythm_update::Set{r});
  auto txn = f.doc.transact();
  const auto* v = f.doc.get_map(nt::kRhythmsMap)->get(*txn, "r1");
  ASSERT_TRUE(v && v->is_bytes());
  std::string hex;
  for (auto b : v->as_bytes()) hex += fmt::format("{:02x}", b);
  EXPECT_EQ(hex, py.out);
  EXPECT_EQ(nt::rhythm_in(*txn, "r1"), r);
}

// The painter and the hit test read a ruler's rhythm and beams inside whichever transaction they
// hold, a write transaction as well as a read; a ruler without entries has neither.
TEST(MetricRulerTool, RhythmAndBeamsReadInsideAWriteTransaction) {
  Fixture f;
  f.c.armed.custom = true;
  nt::place_metric_ruler(f.c, 0, std::nullopt, {0.1f, 0.3f}, 600);
  const std::string id = *f.c.last_placed;
  const mr::CustomRhythm r{{n(NoteValue::Quarter, false, Tuplet::None)}, std::nullopt};
  nt::write_metric_ruler_with_rhythm(f.c, f.state.metric_rulers.at(id), nt::rhythm_update::Set{r});
  {
    auto w = f.doc.transact_mut();
    auto beams = w->get_or_insert_map(nt::kBeamsMap);
    beams.insert(*w, id, platform::crdt::Value::bytes(base::encode_record(mr::BeamOverrides{})));
  }
  auto w = f.doc.transact_mut();
  EXPECT_EQ(nt::rhythm_in(*w, id), r);
  EXPECT_TRUE(nt::beams_in(*w, id).has_value());
  EXPECT_FALSE(nt::rhythm_in(*w, "no-such-ruler"));
  EXPECT_FALSE(nt::beams_in(*w, "no-such-ruler"));
}

TEST(MetricRulerTool, HitTest) {
  mr::MetricRulerData r;
  r.start = {0.2f, 0.5f};
  r.end = {0.6f, 0.5f};
  r.size = 12;
  // 1000 × 1000 on screen at zoom 2: the handles are found in screen points.
  EXPECT_EQ(nt::hit_ruler(r, std::nullopt, {0.21f, 0.51f}, 1000, 1000, 2), 0);
  EXPECT_EQ(nt::hit_ruler(r, std::nullopt, {0.61f, 0.5f}, 1000, 1000, 2), 1);
  EXPECT_EQ(nt::hit_ruler(r, std::nullopt, {0.4f, 0.5f}, 1000, 1000, 2), 2);
  EXPECT_EQ(nt::hit_ruler(r, std::nullopt, {0.4f, 0.9f}, 1000, 1000, 2), std::nullopt);
}

}  // namespace
