/*
 * Narrows a list of notes to those lying under the highlights of one voice, and writes a whole
 * solo out as text. `keep_soloed` gathers the marks of the solo's voice, then asks `under_mark`
 * about each note until one mark covers it, so notes keep their order. Voices on both sides pass
 * through `voice_or_melody`, so a stored 0 matches a picked 1. Nothing is remembered between
 * calls.
 */
#include "shared/src/voice_playback/voice_playback.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace shared::voice_playback {

std::uint8_t voice_or_melody(std::uint8_t voice) { return voice >= 1 && voice <= 3 ? voice : 1; }

void sort_marks(std::vector<VoiceMark>& marks) {
  std::stable_sort(marks.begin(), marks.end(), [](const VoiceMark& a, const VoiceMark& b) {
    if (a.page != b.page) return a.page < b.page;
    if (a.points != b.points)
      return std::lexicographical_compare(a.points.begin(), a.points.end(), b.points.begin(), b.points.end());
    return a.size_pts < b.size_pts;
  });
}

bool under_mark(const VoiceMark& mark, std::uint64_t page, float x, float y) {
  if (mark.page != page || mark.points.empty()) return false;
  const double w = mark.page_pts[0], h = mark.page_pts[1];
  const double px = x * w, py = y * h;
  // A negative stroke width counts as 0, which still leaves a reach of 3 points.
  const double tolerance = std::max(static_cast<double>(mark.size_pts), 0.0) + 3.0;
  const auto dist = [&](double ax, double ay) { return std::hypot(px - ax, py - ay); };
  if (mark.points.size() == 1) return dist(mark.points[0][0] * w, mark.points[0][1] * h) <= tolerance;
  double best = INFINITY;
  for (std::size_t i = 0; i + 1 < mark.points.size(); ++i) {
    const double ax = mark.points[i][0] * w, ay = mark.points[i][1] * h;
    const double bx = mark.points[i + 1][0] * w, by = mark.points[i + 1][1] * h;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    // Two points that coincide would make the division below 0 / 0, so such a segment is measured
    // as a single point.
    if (len2 <= 1.1920929e-7) {
      best = std::min(best, dist(ax, ay));
      continue;
    }
    // The clamp keeps the nearest place on the segment: from (0, 0) to (10, 0), a note at (14, 0)
    // gives 1.4, cut to 1, and a distance of 4.
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0);
    best = std::min(best, dist(ax + t * dx, ay + t * dy));
  }
  return best <= tolerance;
}

std::optional<std::vector<score_reader::hidden::HiddenNote>> keep_soloed(
    const std::vector<score_reader::hidden::HiddenNote>& notes, const VoiceSolo& solo) {
  const std::uint8_t v = voice_or_melody(solo.voice);
  std::vector<const VoiceMark*> marks;
  for (const VoiceMark& m : solo.marks)
    if (voice_or_melody(m.voice) == v) marks.push_back(&m);
  std::vector<score_reader::hidden::HiddenNote> kept;
  for (const auto& n : notes)
    if (std::any_of(marks.begin(), marks.end(), [&](const VoiceMark* m) { return under_mark(*m, n.page, n.x, n.y); }))
      kept.push_back(n);
  if (kept.empty()) return std::nullopt;
  return kept;
}

std::string solo_stamp(const std::optional<VoiceSolo>& solo) {
  if (!solo) return "all";
  std::string out = fmt::format("voice {}", solo->voice);
  for (const VoiceMark& m : solo->marks) {
    out += fmt::format("|{} {} {} {} {}:", m.page, m.page_pts[0], m.page_pts[1], m.size_pts, m.voice);
    for (const auto& p : m.points) out += fmt::format("{},{};", p[0], p[1]);
  }
  return out;
}

}  // namespace shared::voice_playback
