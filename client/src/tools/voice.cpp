/*
 * Turns taps and drags on a page into stored voice marks. A tap gives one point, while a drag
 * gathers points over many frames in the caller's trace. Both end in the same placing step, which
 * goes through `edits` when it is set and otherwise writes the mark in this module.
 */
#include "client/src/tools/voice.hpp"

#include <algorithm>
#include <cmath>

#include "base/src/uuid.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/src/tools/tool_styles.hpp"

namespace client::tools {

bool place_voice_mark(VoiceTarget& t, uint16_t page, const std::vector<model::Point>& points) {
  model::VoiceHighlightData v;
  v.points = smooth_contour(points);
  // Tested before an id is made or a transaction opened, so an empty contour leaves the document
  // untouched.
  if (v.points.empty()) return false;
  v.id = t.new_id ? t.new_id() : base::uuid_v7();
  v.author = t.local_user;
  v.page_index = page;
  v.voice = normalize_voice(t.voice);
  v.size = t.size;
  v.color = t.color;
  auto txn = t.doc.transact_mut();
  if (!txn) return false;
  write_placed_record(*txn, t.state, kinds::voice, v.id, v, t.in_room);
  if (t.last_placed) *t.last_placed = v.id;
  return true;
}

namespace {
bool place(VoiceTarget& t, uint16_t page, const std::vector<model::Point>& points) {
  return t.edits ? t.edits->place_voice_mark(page, points) : place_voice_mark(t, page, points);
}
}  // namespace

void arm_voice(VoiceTarget& v, const ToolStyles& styles) {
  v.voice = styles.voice;
  v.size = styles.voice_size;
  v.color = {styles.voice_color[0], styles.voice_color[1], styles.voice_color[2], styles.voice_color[3]};
}

namespace {
// Only raises the flag: a mark that was not stored leaves an earlier change flagged.
void flag_stored(const VoiceTarget& t, bool stored) {
  if (stored && t.doc_changed) *t.doc_changed = true;
}
}  // namespace

void page_voice_tap(const PageToolInput& in, bool free_click, VoiceTarget& t) {
  if (!free_click || !in.response.any_click()) return;
  if (auto p = in.press_point()) flag_stored(t, place(t, in.page, {in.normalise(*p)}));
}

void page_voice_trace(const PageToolInput& in, bool may_start, VoiceTrace& trace, VoiceTarget& t) {
  const auto& r = in.response;
  auto flag = [&](bool stored) { flag_stored(t, stored); };
  if (r.drag_started && may_start) {
    if (auto p = in.press_point()) trace = std::pair{in.page, std::vector<model::Point>{in.normalise(*p)}};
  }
  // Follows the start step, so the press point stays the first of the trace.
  if (r.dragged && trace && trace->first == in.page && r.interact_pos)
    trace->second.push_back(in.normalise(*r.interact_pos));
  if (r.drag_stopped && trace) {
    // The trace is emptied whether or not it gets stored, so no old points reach the next drag.
    auto [page, points] = std::move(*trace);
    trace.reset();
    if (page == in.page) flag(place(t, page, points));
  }
}

}  // namespace client::tools
