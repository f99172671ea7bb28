/*
 * Places metric rulers, restyles them, edits their custom rhythm and beams, and finds what a press
 * on one hits. One ruler id keys up to three document entries: the ruler's record, its rhythm and
 * its beam overrides. The writes made here go to the document first, and the sidecar state takes
 * the same result once the transaction has ended. Restyling and rhythm edits act on the selected
 * ruler or, failing that, the last placed one, while beam presses also need that ruler's rhythm
 * editor not to be closed.
 */
#include "client/src/notation_tools/metric_ruler_tool.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/src/codec.hpp"
#include "base/src/uuid.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/metric_ruler/beams.hpp"
#include "shared/src/metric_ruler/ruler_layout.hpp"

namespace client::notation_tools {

namespace crdt = platform::crdt;
namespace vf = canvas::view_frame;

namespace {

// In the units of the w and h that hit_ruler is given, before they are divided by the zoom, so the
// grab area around an end stays the same size at any zoom.
constexpr float kHandleRadius = 25.0f;

// A missing map, a missing entry, a value that is not bytes and bytes that do not decode all give
// none. A caller therefore cannot tell a damaged entry from an absent one: a beam toggle starts
// from empty overrides in both cases.
template <class R>
std::optional<R> companion(const crdt::ReadTxn& txn, std::string_view map_name, std::string_view id) {
  const auto map = txn.get_map(map_name);
  if (!map) return std::nullopt;
  const crdt::Value* v = map->get(txn, id);
  if (!v || !v->is_bytes()) return std::nullopt;
  auto r = base::decode_lenient<R>(v->as_bytes());
  if (!r) return std::nullopt;
  return std::move(*r);
}

// The ruler written, with its rhythm update, through the application's write where it is bound.
void write_through(RulerContext& c, mr::MetricRulerData ruler, RhythmUpdate update) {
  // The bound operation replaces the local write altogether, document and sidecar state included,
  // hence the return.
  if (c.write_with_rhythm) {
    c.write_with_rhythm(std::move(ruler), std::move(update));
    return;
  }
  write_metric_ruler_with_rhythm(c, std::move(ruler), std::move(update));
}

}  // namespace

bool is_ruler_selection(const tools::SelectedItem& s) {
  return s.kind() == tools::SelKind::MetricRulerStart || s.kind() == tools::SelKind::MetricRulerEnd ||
         s.kind() == tools::SelKind::MetricRuler;
}

// The polyrhythm is dropped from a copy. The armed settings keep theirs, so switching the custom
// rhythm off again can bring it back.
mr::MetricRulerConfig armed_config(const RulerArming& a) {
  auto config = a.config.sanitized();
  if (a.custom) config.polyrhythm.reset();
  return config;
}

std::optional<mr::CustomRhythm> rhythm_in(const crdt::ReadTxn& txn, std::string_view id) {
  return companion<mr::CustomRhythm>(txn, kRhythmsMap, id);
}

std::optional<mr::BeamOverrides> beams_in(const crdt::ReadTxn& txn, std::string_view id) {
  return companion<mr::BeamOverrides>(txn, kBeamsMap, id);
}

// Both the pointer and the optional behind it may be empty. A selection that is not a ruler falls
// through to the last placed one. The id is not looked up in the document, so callers must allow
// for a ruler that is gone.
std::optional<std::string> target_ruler(const RulerContext& c) {
  if (c.selection && *c.selection && is_ruler_selection(**c.selection)) return (*c.selection)->id();
  return c.last_placed;
}

std::optional<mr::MetricRulerData> stored_ruler(const RulerContext& c, std::string_view id) {
  return tools::stored_record(c.doc, tools::kinds::ruler, id);
}

// Closing an editor only holds back the last placed ruler, never a selected one. With "a" placed
// last and "a" closed the answer is none; with "b" closed it is still "a".
std::optional<std::string> rhythm_editor_ruler(const std::optional<tools::SelectedItem>& selection,
                                               const std::optional<std::string>& last_placed,
                                               const std::optional<std::string>& closed_editor) {
  if (selection && is_ruler_selection(*selection)) return selection->id();
  if (last_placed && last_placed == closed_editor) return std::nullopt;
  return last_placed;
}

void place_metric_ruler(RulerContext& c, std::uint16_t page, std::optional<mr::RulerPoint> end, mr::RulerPoint start,
                        float page_width) {
  mr::MetricRulerData r;
  r.id = c.new_id ? c.new_id() : base::uuid_v7();
  r.author = c.local_user;
  r.page_index = page;
  r.start = start;
  // A press without a drag has no end, so the start stands in for it and placement_end settles
  // where the ruler ends.
  r.end = mr::placement_end(start, end.value_or(start), page_width);
  // Both ends share one height from the outset; level_ruler, hit_ruler and the beam toggle rely on
  // a level ruler.
  r.end[1] = start[1];
  r.config = armed_config(c.armed);
  r.size = mr::clamp_size(c.armed.size);
  r.color = c.armed.color;
  c.last_placed = r.id;
  // A fresh id has no rhythm entry to remove, so Keep is enough for a ruler without a custom
  // rhythm.
  const RhythmUpdate update =
      c.armed.custom ? RhythmUpdate{rhythm_update::Set{mr::CustomRhythm{}}} : RhythmUpdate{rhythm_update::Keep{}};
  write_through(c, std::move(r), update);
}

// The ruler and its rhythm change in one transaction, so the document never holds the new record
// beside a rhythm that should have gone with the old one. Set replaces the rhythm and leaves the
// beam overrides, Clear removes both, and Keep touches neither.
void write_metric_ruler_with_rhythm(RulerContext& c, mr::MetricRulerData ruler, RhythmUpdate update) {
  {
    auto txn = c.doc.transact_mut();
    if (!txn) std::abort();
    auto rulers = txn->get_or_insert_map(tools::kinds::ruler.map);
    auto rhythms = txn->get_or_insert_map(kRhythmsMap);
    auto beams = txn->get_or_insert_map(kBeamsMap);
    rulers.insert(*txn, ruler.id, crdt::Value::bytes(vf::encode(ruler)));
    if (const auto* set = std::get_if<rhythm_update::Set>(&update)) {
      rhythms.insert(*txn, ruler.id, crdt::Value::bytes(base::encode_record(set->rhythm)));
    } else if (std::holds_alternative<rhythm_update::Clear>(update)) {
      rhythms.remove(*txn, ruler.id);
      beams.remove(*txn, ruler.id);
    }
  }
  if (const auto* set = std::get_if<rhythm_update::Set>(&update)) {
    c.state.metric_ruler_rhythms.insert_or_assign(ruler.id, set->rhythm);
  } else if (std::holds_alternative<rhythm_update::Clear>(update)) {
    c.state.metric_ruler_rhythms.erase(ruler.id);
    c.state.metric_ruler_beams.erase(ruler.id);
  }
  // The id is copied before the move: passing ruler.id as the key in the same call could read it
  // after the record had been emptied.
  const std::string id = ruler.id;
  c.state.metric_rulers.insert_or_assign(id, vf::store(std::move(ruler)));
}

// The settings are tidied and saved even when there is no ruler to restyle; the result only tells
// whether a ruler was written.
bool apply_metric_ruler_arming(RulerContext& c) {
  c.armed.config = c.armed.config.sanitized();
  c.armed.size = mr::clamp_size(c.armed.size);
  // Arming a custom rhythm lets a closed rhythm editor show again.
  if (c.armed.custom) c.closed_editor.reset();
  if (c.save_settings) c.save_settings(c.armed);
  const auto target = target_ruler(c);
  if (!target) return false;
  auto stored = stored_ruler(c, *target);
  if (!stored) return false;
  // Starting from the stored record keeps the ruler's id, page, ends and author; only
  // configuration, color and size are replaced.
  mr::MetricRulerData ruler = std::move(*stored);
  ruler.config = armed_config(c.armed);
  ruler.color = c.armed.color;
  ruler.size = c.armed.size;
  std::optional<mr::CustomRhythm> rhythm;
  {
    // The read transaction ends with this block, before write_through opens one for writing.
    auto txn = c.doc.transact();
    rhythm = rhythm_in(*txn, ruler.id);
  }
  auto update = config_change(c.armed.custom, ruler.config, rhythm);
  write_through(c, std::move(ruler), std::move(update));
  return true;
}

std::optional<std::pair<std::string, mr::CustomRhythm>> metric_ruler_rhythm_target(const RulerContext& c) {
  const auto target = target_ruler(c);
  if (!target) return std::nullopt;
  auto txn = c.doc.transact();
  auto rhythm = rhythm_in(*txn, *target);
  if (!rhythm) return std::nullopt;
  return std::make_pair(*target, std::move(*rhythm));
}

std::optional<std::pair<std::string, mr::CustomRhythm>> metric_ruler_rhythm_editor_target(const RulerContext& c) {
  auto t = c.rhythm_target ? c.rhythm_target() : metric_ruler_rhythm_target(c);
  // Unlike rhythm_editor_ruler, this holds back a closed editor even when its ruler is selected.
  if (t && c.closed_editor == t->first) return std::nullopt;
  return t;
}

std::optional<std::tuple<std::string, mr::CustomRhythm, mr::MetricRulerConfig>> metric_ruler_rhythm_target_config(
    const RulerContext& c) {
  auto t = metric_ruler_rhythm_target(c);
  if (!t) return std::nullopt;
  const auto stored = stored_ruler(c, t->first);
  if (!stored) return std::nullopt;
  return std::make_tuple(std::move(t->first), std::move(t->second), stored->config);
}

// With no target this stores none, which forgets any editor closed earlier.
void close_metric_ruler_rhythm_editor(RulerContext& c) { c.closed_editor = target_ruler(c); }

bool edit_metric_ruler_rhythm(RulerContext& c, mr::Rail rail, const RhythmEdit& edit) {
  if (c.timeline_locked) return false;
  auto target = c.rhythm_target_config ? c.rhythm_target_config() : metric_ruler_rhythm_target_config(c);
  if (!target) return false;
  auto& [id, rhythm, config] = *target;
  // A refused edit returns before the first undo boundary, so it leaves neither a write nor an
  // empty undo step.
  auto next = apply_edit(config, rhythm, rail, edit);
  if (!next) return false;
  // This boundary cuts the edit off from earlier changes, and the one after the transaction keeps
  // later changes from joining it.
  c.undo_boundary();
  {
    auto txn = c.doc.transact_mut();
    if (!txn) std::abort();
    auto rhythms = txn->get_or_insert_map(kRhythmsMap);
    rhythms.insert(*txn, id, crdt::Value::bytes(base::encode_record(*next)));
  }
  c.undo_boundary();
  c.state.metric_ruler_rhythms.insert_or_assign(id, std::move(*next));
  return true;
}

bool toggle_metric_ruler_beam_at(RulerContext& c, std::uint16_t page, mr::RulerPoint p, float W, float H) {
  if (c.timeline_locked) return false;
  const auto open = metric_ruler_rhythm_editor_target(c);
  if (!open) return false;
  const auto stored = stored_ruler(c, open->first);
  if (!stored) return false;
  // The press is taken to the frame the ruler lies level in, whose sides a quarter turn swaps.
  const LevelRuler level = level_ruler(*stored, vf::turn());
  const mr::MetricRulerData& ruler = level.ruler;
  if (ruler.page_index != page) return false;
  const geometry::NormPoint q = level.to_shown.to_canonical_point(p[0], p[1]);
  // After a quarter turn a 600 × 800 page measures 800 × 600 in the level frame.
  if (level.to_shown.quarter_turns % 2 == 1) std::swap(W, H);
  mr::BeamOverrides beams;
  {
    auto txn = c.doc.transact();
    if (!txn) return false;
    if (auto b = beams_in(*txn, ruler.id)) beams = std::move(*b);
  }
  // The layout's own frame: page points from the rail's left end, at its height.
  const float left = std::min(ruler.start[0], ruler.end[0]) * W;
  const float length = std::abs(ruler.end[0] - ruler.start[0]) * W;
  const mr::RulerPoint at{q.x * W - left, q.y * H - ruler.start[1] * H};
  const auto gap = shared::metric_ruler_beams::beam_gap_at(ruler.config, open->second, length, ruler.size, at);
  if (!gap) return false;
  auto next = shared::metric_ruler_beams::toggle_beam(ruler.config, open->second, beams, gap->first, gap->second);
  if (!next) return false;
  // Empty overrides are removed rather than stored, so an untouched ruler and one toggled back
  // look alike.
  const bool none_left = next->top.empty() && next->bottom.empty();
  c.undo_boundary();
  {
    auto txn = c.doc.transact_mut();
    if (!txn) std::abort();
    auto map = txn->get_or_insert_map(kBeamsMap);
    if (none_left)
      map.remove(*txn, ruler.id);
    else
      map.insert(*txn, ruler.id, crdt::Value::bytes(base::encode_record(*next)));
  }
  c.undo_boundary();
  if (none_left)
    c.state.metric_ruler_beams.erase(ruler.id);
  else
    c.state.metric_ruler_beams.insert_or_assign(ruler.id, std::move(*next));
  return true;
}

LevelRuler level_ruler(const mr::MetricRulerData& shown, geometry::Rotation page_turn) {
  // The order decides which frame wins when several are level. For a page turned by 3 the tries
  // are 0, 3 and 1.
  for (const std::uint8_t back : {std::uint8_t{0}, static_cast<std::uint8_t>(page_turn.quarter_turns % 4), std::uint8_t{1}}) {
    const geometry::Rotation to_shown{back};
    mr::MetricRulerData r = shown;
    geometry::to_canonical(r, to_shown);
    // Heights are page fractions, and the small tolerance absorbs rounding from the turn.
    if (std::abs(r.start[1] - r.end[1]) <= 1e-4f) return {std::move(r), to_shown};
  }
  // A ruler level in none of these frames comes back as shown, with no turn.
  return {shown, geometry::Rotation{}};
}

std::optional<std::uint8_t> hit_ruler(const mr::MetricRulerData& ruler, const std::optional<mr::CustomRhythm>& rhythm,
                                      mr::RulerPoint p, float w, float h, float zoom) {
  const float px = p[0] * w, py = p[1] * h;
  const auto near = [&](float x, float y) { return std::hypot(px - x, py - y) <= kHandleRadius; };
  // The ends are tried before the body, which they overlap, and the start wins where both ends are
  // within reach.
  if (near(ruler.start[0] * w, ruler.start[1] * h)) return 0;
  if (near(ruler.end[0] * w, ruler.start[1] * h)) return 1;
  // A zoom of zero, below zero or NaN counts as 1. Otherwise a width of 1200 at zoom 2 becomes 600
  // page points, the scale that the ruler's size is laid out in.
  const float z = zoom > 0 ? zoom : 1.0f;
  const float W = w / z, H = h / z;
  const mr::RulerPoint origin{std::min(ruler.start[0], ruler.end[0]) * W, ruler.start[1] * H};
  const float length = std::abs(ruler.end[0] - ruler.start[0]) * W;
  const mr::RulerPoint at{p[0] * W, p[1] * H};
  const bool body = rhythm ? mr::hit(ruler.config, *rhythm, ruler.size, origin, length, at)
                           : mr::hit(ruler.config, ruler.size, origin, length, at);
  if (body) return 2;
  return std::nullopt;
}

}  // namespace client::notation_tools
