// Where a dated mark sits on its page, read from its stored bytes: the leading fields of the
// records that start alike, and the few others read whole.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "base/src/codec_templates.hpp"
#include "client/src/document_actions/timeline.hpp"
#include "client/src/sidecar/record_codecs.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/score_patch/score_patch.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"

// The records read whole below are read by the sidecar module's readers.
CLIENT_SIDECAR_BINARY_READER_ELSEWHERE(shared::masking_tape::MaskingTapeData)
CLIENT_SIDECAR_BINARY_READER_ELSEWHERE(shared::hairpin_guide::HairpinGuideData)
CLIENT_SIDECAR_BINARY_READER_ELSEWHERE(shared::piano_guide::PianoGuideData)
CLIENT_SIDECAR_BINARY_READER_ELSEWHERE(shared::violin_guide::ViolinGuideData)
CLIENT_SIDECAR_BINARY_READER_ELSEWHERE(shared::score_patch::ScorePatch)

namespace client::document_actions {

namespace {

// A map may stand in this list only if its records begin with two texts, a 16-bit page and one
// point of two floats, because mark_anchor reads those fields by position and ignores whatever
// follows.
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
// After the same two texts and page these records hold two points, and the mark is placed halfway
// between them.
constexpr std::string_view kSegmentMaps[] = {"barres_map", "ligados_map", "metric_rulers_map"};
// After the same two texts and page these records hold a 64-bit count and then that many points.
constexpr std::string_view kPathMaps[] = {"strokes_map", "voice_highlights_map"};

template <std::size_t N>
bool among(const std::string_view (&list)[N], std::string_view map) {
  return std::find(std::begin(list), std::end(list), map) != std::end(list);
}

// Reads the leading fields of a record: little-endian integers, texts as a u64 length and bytes.
struct HeadReader {
  // A borrowed view: the stored bytes must outlive the reader.
  std::span<const std::uint8_t> b;
  std::size_t at = 0;
  // Once false it stays false: later reads return zeros and leave the position alone, so a caller
  // can read several fields in a row and test once before using them.
  bool ok = true;
  template <class T>
  T fixed() {
    T v{};
    // The position never passes the end, so the subtraction cannot wrap. With 3 bytes left, a
    // 4-byte read fails instead of running over.
    if (!ok || b.size() - at < sizeof(T)) {
      ok = false;
      return v;
    }
    // Fields follow texts of any length and may be unaligned, so the value is copied out rather
    // than read through a cast pointer.
    std::memcpy(&v, b.data() + at, sizeof(T));
    at += sizeof(T);
    return v;
  }
  void skip_text() {
    const auto n = fixed<std::uint64_t>();
    // The length is compared in 64 bits with what is left after its own eight bytes, before the
    // cast, so a huge value cannot move the position out of range.
    if (!ok || n > b.size() - at) {
      ok = false;
      return;
    }
    at += static_cast<std::size_t>(n);
  }
  std::pair<float, float> point() {
    // Two separate statements fix the order, x before y; as arguments of one function call the two
    // reads could happen either way round.
    float x = fixed<float>();
    float y = fixed<float>();
    return {x, y};
  }
};

// Gives no anchor when either coordinate is NaN or infinite, so callers need not test their own
// sums.
std::optional<MarkAnchor> finite(std::uint16_t page, float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return MarkAnchor{page, x, y};
}

template <class R>
std::optional<MarkAnchor> whole_midpoint(std::span<const std::uint8_t> bytes) {
  auto r = base::decode_lenient<R>(bytes);
  if (!r) return std::nullopt;
  // A start of (0.2, 0.4) and an end of (0.6, 0.8) give (0.4, 0.6).
  return finite(r->page_index, (r->start[0] + r->end[0]) / 2, (r->start[1] + r->end[1]) / 2);
}

}  // namespace

std::optional<MarkAnchor> mark_anchor(std::string_view map, std::span<const std::uint8_t> bytes) {
  if (among(kPointMaps, map) || among(kSegmentMaps, map) || among(kPathMaps, map)) {
    HeadReader r{bytes};
    r.skip_text();
    r.skip_text();
    // This is 0 after a failed read, but each branch below tests ok before it returns an anchor.
    const auto page = r.fixed<std::uint16_t>();
    if (among(kPointMaps, map)) {
      auto [x, y] = r.point();
      if (!r.ok) return std::nullopt;
      return finite(page, x, y);
    }
    if (among(kSegmentMaps, map)) {
      auto [sx, sy] = r.point();
      auto [ex, ey] = r.point();
      if (!r.ok) return std::nullopt;
      return finite(page, (sx + ex) / 2, (sy + ey) / 2);
    }
    const auto n = r.fixed<std::uint64_t>();
    // A point takes eight bytes, so 20 bytes left allow at most 2. Dividing the remainder avoids
    // the overflow that n * 8 could have, and it bounds the loop below.
    if (!r.ok || n > (bytes.size() - r.at) / 8) return std::nullopt;
    // A path without points still gets an anchor. The loop would leave infinities of both signs,
    // whose sum is NaN, and finite would refuse it.
    if (n == 0) return MarkAnchor{page, 0.5f, 0.5f};
    // The limits start inside out so that the first point replaces all four.
    float minx = INFINITY, miny = INFINITY, maxx = -INFINITY, maxy = -INFINITY;
    for (std::uint64_t i = 0; i < n; ++i) {
      auto [x, y] = r.point();
      minx = std::min(minx, x);
      maxx = std::max(maxx, x);
      miny = std::min(miny, y);
      maxy = std::max(maxy, y);
    }
    if (!r.ok) return std::nullopt;
    // This is the middle of the bounding box, not the mean of the points: (0, 0), (0.1, 0) and (1,
    // 0.4) give (0.5, 0.2).
    return finite(page, (minx + maxx) / 2, (miny + maxy) / 2);
  }
  if (map == "masks_map") return whole_midpoint<shared::masking_tape::MaskingTapeData>(bytes);
  if (map == "hairpin_guides_map") return whole_midpoint<shared::hairpin_guide::HairpinGuideData>(bytes);
  if (map == "piano_guides_map") return whole_midpoint<shared::piano_guide::PianoGuideData>(bytes);
  if (map == "violin_guides_map") return whole_midpoint<shared::violin_guide::ViolinGuideData>(bytes);
  if (map == "score_patches_map") {
    auto r = base::decode_lenient<shared::score_patch::ScorePatch>(bytes);
    if (!r) return std::nullopt;
    const auto point = r->head_center.value_or(r->glyph_origin);
    return finite(r->page_index, point[0], point[1]);
  }
  // A map named in none of the lists or tests has no anchor; timeline_index still makes an entry
  // for its marks.
  return std::nullopt;
}

}  // namespace client::document_actions
