// The rehearsal timeline's index and scrubber, and where a dated mark sits on its page, read from
// its stored bytes: the leading fields of the records that start alike, and the few others read
// whole.
#include "shared/src/rehearsal_timeline/rehearsal_timeline.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "base/src/codec_templates.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/markup_access/markup_access.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/score_patch/score_patch.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"

namespace shared::rehearsal_timeline {


namespace {

// The maps of dated marks and their labels, in reading order.
constexpr TimelineKind kKinds[] = {
    {"strokes_map", "Pen stroke"},
    {"texts_map", "Text"},
    {"barres_map", "Barre"},
    {"comments_map", "Comment"},
    {"audios_map", "Audio note"},
    {"zorv_stamps_map", "Right-hand fingering"},
    {"lh_stamps_map", "Fingering"},
    {"string_stamps_map", "String number"},
    {"ligados_map", "Slur"},
    {"accidental_stamps_map", "Accidental"},
    {"voice_highlights_map", "Voice highlight"},
    {"fretboard_diagrams_map", "Chord diagram"},
    {"notation_stamps_map", "Notation mark"},
    {"metric_rulers_map", "Metric ruler"},
    {"violin_stamps_map", "Violin mark"},
    {"violin_guides_map", "Violin guide"},
    {"violin_fingerboards_map", "Fingerboard"},
    {"violin_harmonics_map", "Harmonic"},
    {"piano_stamps_map", "Piano mark"},
    {"piano_guides_map", "Piano guide"},
    {"piano_marks_map", "Keyboard mark"},
    {"piano_keyboards_map", "Keyboard"},
    {"masks_map", "Masking tape"},
    {"hairpin_guides_map", "Hairpin or arrow"},
    {"chord_stamps_map", "Chord symbol"},
    {"staff_bars_map", "Staff"},
    {"score_patches_map", "Bar fix"},
};

}  // namespace

std::span<const TimelineKind> timeline_kinds() { return kKinds; }

// The kind starts as "Mark" and keeps that value when the map is not in kKinds. The time is taken
// from the id alone; an entry left with 0 here is dropped later by RehearsalTimelineIndex::make.
// The text stays empty.
TimelineEntry TimelineEntry::for_located_mark(std::string_view map, std::string_view id,
                                              std::optional<MarkAnchor> anchor) {
  TimelineEntry e;
  e.id = std::string(id);
  e.map = std::string(map);
  e.kind = "Mark";
  for (const auto& k : kKinds)
    if (k.map == map) e.kind = std::string(k.label);
  e.anchor = anchor;
  e.at_ms = shared::markup_access::created_at_ms_from_id(id);
  return e;
}

// Builds the two parallel views the other methods rely on: entries in ascending time, and stamps
// holding each distinct moment once. Entries timed 5, 9, 5 give three entries but stamps {5, 9}.
// Undated entries (0) are left out, and the two lists are empty together.
RehearsalTimelineIndex RehearsalTimelineIndex::make(std::vector<TimelineEntry> entries) {
  RehearsalTimelineIndex index;
  for (auto& e : entries)
    if (e.at_ms != 0) index.entries.push_back(std::move(e));
  std::stable_sort(index.entries.begin(), index.entries.end(), [](const TimelineEntry& a, const TimelineEntry& b) {
    // Marks of one moment are ordered by id, so which of them counts as the newest does not depend
    // on the input order.
    if (a.at_ms != b.at_ms) return a.at_ms < b.at_ms;
    return a.id < b.id;
  });
  for (const auto& e : index.entries)
    if (index.stamps.empty() || index.stamps.back() != e.at_ms) index.stamps.push_back(e.at_ms);
  return index;
}

// Counts the moments shown, which is also the index in stamps of the next hidden one. With stamps
// {100, 200, 300}, a cutoff of 200 gives 2, 99 gives 0, and no cutoff gives 3.
std::size_t RehearsalTimelineIndex::position(std::optional<std::uint64_t> cutoff) const {
  if (!cutoff) return stamps.size();
  return static_cast<std::size_t>(std::upper_bound(stamps.begin(), stamps.end(), *cutoff) - stamps.begin());
}

std::optional<std::uint64_t> RehearsalTimelineIndex::shown_timestamp(std::optional<std::uint64_t> cutoff) const {
  const auto k = position(cutoff);
  if (k == 0) return std::nullopt;
  return stamps[k - 1];
}

namespace {
// Needs entries sorted by time. The search lands just past the last entry dated t, so among marks
// of the same moment the one with the greatest id is returned; null when every entry is later.
const TimelineEntry* newest_at_or_before(const std::vector<TimelineEntry>& entries, std::uint64_t t) {
  auto it = std::upper_bound(entries.begin(), entries.end(), t,
                             [](std::uint64_t v, const TimelineEntry& e) { return v < e.at_ms; });
  if (it == entries.begin()) return nullptr;
  return &*std::prev(it);
}
}  // namespace

const TimelineEntry* RehearsalTimelineIndex::newest_visible(std::optional<std::uint64_t> cutoff) const {
  if (!cutoff) return entries.empty() ? nullptr : &entries.back();
  return newest_at_or_before(entries, *cutoff);
}

// The mark that the next step would reveal, or null when nothing is hidden. stamps[k] is the first
// hidden moment, and the last entry of that moment stands for the group.
const TimelineEntry* RehearsalTimelineIndex::step_forward_target(std::optional<std::uint64_t> cutoff) const {
  if (!cutoff) return nullptr;
  const auto k = position(cutoff);
  if (k >= stamps.size()) return nullptr;
  if (k + 1 == stamps.size()) return &entries.back();
  return newest_at_or_before(entries, stamps[k]);
}

// The mark that a step back would hide, so it is looked up at the current cutoff and not at the
// earlier one; null once nothing is shown.
const TimelineEntry* RehearsalTimelineIndex::step_backward_target(std::optional<std::uint64_t> cutoff) const {
  if (!cutoff) return stamps.empty() ? nullptr : &entries.back();
  if (position(cutoff) == 0) return nullptr;
  return newest_at_or_before(entries, *cutoff);
}

// Here p is a number of moments to show. With stamps {100, 200, 300}, p = 1 sets 100, p = 0 sets
// 99 so that even the first mark is hidden, and p = 3 clears the cutoff. An empty index always
// takes the first branch, which keeps stamps[0] valid below.
void TimelineScrubber::move_to(const RehearsalTimelineIndex& index, std::size_t p) {
  const auto n = index.stamps.size();
  if (p >= n)
    cutoff.reset();
  else if (p > 0)
    cutoff = index.stamps[p - 1];
  else
    cutoff = index.stamps[0] == 0 ? 0 : index.stamps[0] - 1;
}

void TimelineScrubber::scrub_to(const RehearsalTimelineIndex& index, std::size_t p) {
  playing = false;
  elapsed = 0;
  move_to(index, p);
}

void TimelineScrubber::to_start(const RehearsalTimelineIndex& index) {
  playing = false;
  elapsed = 0;
  if (index.stamps.empty())
    cutoff.reset();
  else
    move_to(index, 0);
}

// From the last moment or with no cutoff, the target is at or past the end, so move_to leaves
// everything shown.
void TimelineScrubber::step_forward(const RehearsalTimelineIndex& index) {
  playing = false;
  elapsed = 0;
  move_to(index, index.position(cutoff) + 1);
}

void TimelineScrubber::step_backward(const RehearsalTimelineIndex& index) {
  playing = false;
  elapsed = 0;
  if (index.stamps.empty()) {
    cutoff.reset();
    return;
  }
  const auto k = index.position(cutoff);
  move_to(index, k == 0 ? 0 : k - 1);
}

// Pausing keeps the cutoff, and resuming goes on from it with a full step to wait. Starting with
// everything shown rewinds to before the first moment.
void TimelineScrubber::toggle_play(const RehearsalTimelineIndex& index) {
  if (playing) {
    playing = false;
    return;
  }
  elapsed = 0;
  if (index.entries.empty()) return;
  if (!cutoff) move_to(index, 0);
  playing = true;
}

bool TimelineScrubber::tick(const RehearsalTimelineIndex& index, std::uint64_t dt) {
  if (!playing) return false;
  const auto before = cutoff;
  // Saturates, because a wrapped sum would lose the time already waited.
  elapsed = dt > UINT64_MAX - elapsed ? UINT64_MAX : elapsed + dt;
  const std::uint64_t step = step_ms();
  // One long tick can pass several moments: at 1x, 550 ms elapsed takes two steps of 250 and
  // carries 50 over to the next tick.
  while (elapsed >= step) {
    const auto k = index.position(cutoff);
    // The next moment is the last one, so showing it means showing everything: the cutoff is
    // cleared and playback ends.
    if (k + 1 >= index.stamps.size()) {
      playing = false;
      cutoff.reset();
      elapsed = 0;
      break;
    }
    cutoff = index.stamps[k];
    elapsed -= step;
  }
  return before != cutoff;
}

// A cutoff at or after the last moment hides nothing, so it is reduced to the single form for that
// state, no cutoff, and playback stops.
void TimelineScrubber::settle(const RehearsalTimelineIndex& index) {
  if (!cutoff || index.stamps.empty() || *cutoff >= index.stamps.back()) {
    cutoff.reset();
    playing = false;
    elapsed = 0;
  }
}


namespace {

// Each map listed must store records that begin with PointHead's fields in that order, since
// mark_anchor decodes them as such; the two lists below depend on SegmentHead and PathHead in the
// same way.
constexpr std::string_view kPointMaps[] = {
    "texts_map",
    "audios_map",
    "comments_map",
    "lh_stamps_map",
    "staff_bars_map",
    "zorv_stamps_map",
    "piano_marks_map",
    "piano_stamps_map",
    "chord_stamps_map",
    "string_stamps_map",
    "violin_stamps_map",
    "notation_stamps_map",
    "piano_keyboards_map",
    "violin_harmonics_map",
    "accidental_stamps_map",
    "fretboard_diagrams_map",
    "violin_fingerboards_map",
};
constexpr std::string_view kSegmentMaps[] = {"barres_map", "ligados_map", "metric_rulers_map"};
constexpr std::string_view kPathMaps[] = {"strokes_map", "voice_highlights_map"};

template <std::size_t N>
bool among(const std::string_view (&list)[N], std::string_view map) {
  return std::find(std::begin(list), std::end(list), map) != std::end(list);
}

// Stored floats may be NaN or infinite, and a midpoint may overflow; such a mark gets no anchor.
std::optional<MarkAnchor> finite(std::uint16_t page, float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return MarkAnchor{page, {x, y}};
}

// For records read through their own type instead of a shared head; R must have page_index, start
// and end.
template <class R>
std::optional<MarkAnchor> whole_midpoint(std::span<const std::uint8_t> bytes) {
  auto r = base::decode_lenient<R>(bytes);
  if (!r) return std::nullopt;
  return finite(r->page_index, (r->start[0] + r->end[0]) / 2, (r->start[1] + r->end[1]) / 2);
}

}  // namespace

std::optional<MarkAnchor> mark_anchor(std::string_view map, std::span<const std::uint8_t> bytes) {
  if (among(kPointMaps, map)) {
    auto r = base::decode_lenient<PointHead>(bytes);
    if (!r) return std::nullopt;
    return finite(r->page_index, r->pos[0], r->pos[1]);
  }
  if (among(kSegmentMaps, map)) {
    auto r = base::decode_lenient<SegmentHead>(bytes);
    if (!r) return std::nullopt;
    return finite(r->page_index, (r->start[0] + r->end[0]) / 2, (r->start[1] + r->end[1]) / 2);
  }
  if (among(kPathMaps, map)) {
    auto r = base::decode_lenient<PathHead>(bytes);
    if (!r) return std::nullopt;
    // A path without points is anchored at the page's centre; the box below would stay infinite
    // and yield no anchor.
    if (r->points.empty()) return MarkAnchor{r->page_index, {0.5f, 0.5f}};
    // The anchor is the centre of the bounding box, not the average, so closely spaced points do
    // not pull it: (0.2, 0.4), (0.2, 0.5) and (0.6, 0.8) give (0.4, 0.6). A NaN coordinate loses
    // both comparisons and is passed over.
    float minx = INFINITY, miny = INFINITY, maxx = -INFINITY, maxy = -INFINITY;
    for (const auto& [x, y] : r->points) {
      minx = std::min(minx, x);
      maxx = std::max(maxx, x);
      miny = std::min(miny, y);
      maxy = std::max(maxy, y);
    }
    return finite(r->page_index, (minx + maxx) / 2, (miny + maxy) / 2);
  }
  if (map == "masks_map") return whole_midpoint<shared::masking_tape::MaskingTapeData>(bytes);
  if (map == "hairpin_guides_map") return whole_midpoint<shared::hairpin_guide::HairpinGuideData>(bytes);
  if (map == "piano_guides_map") return whole_midpoint<shared::piano_guide::PianoGuideData>(bytes);
  if (map == "violin_guides_map") return whole_midpoint<shared::violin_guide::ViolinGuideData>(bytes);
  if (map == "score_patches_map") {
    auto r = base::decode_lenient<shared::score_patch::ScorePatch>(bytes);
    if (!r) return std::nullopt;
    // The head's centre is preferred, with the glyph's origin used when the patch has none.
    const auto point = r->head_center.value_or(r->glyph_origin);
    return finite(r->page_index, point[0], point[1]);
  }
  return std::nullopt;
}

}  // namespace shared::rehearsal_timeline
