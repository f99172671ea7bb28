#include "client/src/tools/voice.hpp"

#include <algorithm>
#include <cmath>

#include "base/src/uuid.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::tools {

uint8_t normalize_voice(uint8_t v) { return v >= 1 && v <= 3 ? v : 1; }

std::string_view voice_label(uint8_t voice) {
  switch (voice) {
    case 2: return "Bass";
    case 3: return "Inner";
    default: return "Melody";
  }
}

bool voice_visible(uint8_t voice, bool filter_on, uint8_t filter_voice) {
  return !filter_on || normalize_voice(voice) == normalize_voice(filter_voice);
}

std::vector<model::Point> smooth_contour(const std::vector<model::Point>& points) {
  std::vector<model::Point> kept;
  for (const auto& p : points)
    if (kept.empty() || std::hypot(p[0] - kept.back()[0], p[1] - kept.back()[1]) >= 0.000001f) kept.push_back(p);
  if (kept.size() <= 2) return kept;
  if (kept.size() > 24) {
    std::vector<model::Point> picked;
    const std::size_t n = kept.size();
    for (std::size_t i = 0; i < 24; ++i) picked.push_back(kept[i * (n - 1) / 23]);
    kept = std::move(picked);
  }
  for (int round = 0; round < 2; ++round) {
    if (kept.size() <= 2) break;
    std::vector<model::Point> cut;
    cut.reserve(kept.size() * 2);
    cut.push_back(kept.front());
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
      const auto a = kept[i], b = kept[i + 1];
      cut.push_back({a[0] + 0.25f * (b[0] - a[0]), a[1] + 0.25f * (b[1] - a[1])});
      cut.push_back({a[0] + 0.75f * (b[0] - a[0]), a[1] + 0.75f * (b[1] - a[1])});
    }
    cut.push_back(kept.back());
    kept = std::move(cut);
  }
  return kept;
}

bool place_voice_mark(VoiceTarget& t, uint16_t page, const std::vector<model::Point>& points) {
  model::VoiceHighlightData v;
  v.points = smooth_contour(points);
  if (v.points.empty()) return false;
  v.id = t.new_id ? t.new_id() : base::uuid_v7();
  v.author = t.local_user;
  v.page_index = page;
  v.voice = normalize_voice(t.voice);
  v.size = t.size;
  v.color = t.color;
  auto txn = t.doc.transact_mut();
  if (!txn) return false;
  write_record(*txn, t.state, kinds::voice, v.id, v);
  if (t.last_placed) *t.last_placed = v.id;
  return true;
}

void page_voice(const PageToolInput& in, bool free_click, bool may_start, VoiceTrace& trace, VoiceTarget& t) {
  const auto& r = in.response;
  auto flag = [&](bool stored) {
    if (stored && t.doc_changed) *t.doc_changed = true;
  };
  if (free_click && r.any_click()) {
    if (auto p = in.press_point()) flag(place_voice_mark(t, in.page, {in.normalise(*p)}));
  }
  if (r.drag_started && may_start) {
    if (auto p = in.press_point()) trace = std::pair{in.page, std::vector<model::Point>{in.normalise(*p)}};
  }
  if (r.dragged && trace && trace->first == in.page && r.interact_pos)
    trace->second.push_back(in.normalise(*r.interact_pos));
  if (r.drag_stopped && trace) {
    auto [page, points] = std::move(*trace);
    trace.reset();
    if (page == in.page && !r.on_other_page) flag(place_voice_mark(t, page, points));
  }
}

}  // namespace client::tools
