#pragma once
// The one crossing between stored marks and the page as shown. Records are stored in the
// canonical frame (the page before the document's quarter turns); tools, hit tests and painters
// work in the view frame, turned by the per-thread view turn. This header needs only the record
// types, not the sidecar state that holds them.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/model/comment_data.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/model/stamps.hpp"
#include "client/src/canvas/view_frame/view_turn.hpp"
#include "shared/src/chord_symbol/mod.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"
#include "shared/src/metric_ruler/metric_ruler.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"
#include "shared/src/piano_guide/piano_guide.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"
#include "shared/src/staff_bar/staff_bar.hpp"
#include "shared/src/violin_fingerboard/violin_fingerboard.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"
#include "shared/src/violin_harmonic/violin_harmonic.hpp"
#include "shared/src/violin_stamp/violin_stamp.hpp"

namespace client::canvas::view_frame {

// Turning a record between the two frames in place. A placed record of the notation and
// instrument tools turns its anchor points through its own `map_points`; the annotation model's
// records (pen ink, texts, barres, slurs, voice highlights, chord diagrams, comments, audio notes
// and the fingering stamps) hold their points in fields of their own, which are turned here one
// by one. Nothing else of a record changes.
template <class R>
void turn_to_view(R& r, geometry::Rotation q);
template <class R>
void turn_to_canonical(R& r, geometry::Rotation q);

namespace turn_fields {

using Point = std::array<float, 2>;

template <class F>
void each(model::StrokeData& r, const F& f) {
  for (Point& p : r.points) p = f(p);
}
template <class F>
void each(model::VoiceHighlightData& r, const F& f) {
  for (Point& p : r.points) p = f(p);
}
template <class F>
void each(model::BarreData& r, const F& f) {
  r.start = f(r.start);
  r.end = f(r.end);
}
template <class F>
void each(model::LigadoData& r, const F& f) {
  r.start = f(r.start);
  r.end = f(r.end);
}
template <class F>
void each(model::TextData& r, const F& f) { r.pos = f(r.pos); }
template <class F>
void each(model::FretboardDiagramData& r, const F& f) { r.pos = f(r.pos); }
template <class F>
void each(model::CommentData& r, const F& f) { r.pos = f(r.pos); }
template <class F>
void each(model::AudioData& r, const F& f) { r.pos = f(r.pos); }
template <class F>
void each(model::ZorvStampData& r, const F& f) { r.pos = f(r.pos); }
template <class F>
void each(model::LhStampData& r, const F& f) { r.pos = f(r.pos); }
template <class F>
void each(model::StringStampData& r, const F& f) { r.pos = f(r.pos); }
template <class F>
void each(model::AccidentalStampData& r, const F& f) { r.pos = f(r.pos); }

// A point function of x and y (giving a point with `x` and `y`) over the fields' pairs.
template <class F>
auto over_pairs(F f) {
  return [f](Point p) {
    const auto q = f(p[0], p[1]);
    return Point{q.x, q.y};
  };
}

}  // namespace turn_fields

template <class R>
void turn_to_view(R& r, geometry::Rotation q) {
  if constexpr (geometry::MapPoints<R>)
    geometry::to_view(r, q);
  else
    turn_fields::each(r, turn_fields::over_pairs([q](float x, float y) { return q.to_view_point(x, y); }));
}

template <class R>
void turn_to_canonical(R& r, geometry::Rotation q) {
  if constexpr (geometry::MapPoints<R>)
    geometry::to_canonical(r, q);
  else
    turn_fields::each(r, turn_fields::over_pairs([q](float x, float y) { return q.to_canonical_point(x, y); }));
}

// Reads a record (bytes after it are ignored) and turns it into the view frame. A stated length
// or count larger than the bytes left fails before anything is allocated.
template <class R>
base::Result<R> decode(std::span<const uint8_t> bytes);
// The stored bytes of a view-frame record: the canonical record's encoding. `r` is unchanged.
template <class R>
std::vector<uint8_t> encode(const R& r);
// A canonical record (as the sidecar state keeps it) copied into the view frame.
template <class R>
R load(const R& r);
// A view-frame record turned into the canonical frame, for the sidecar state.
template <class R>
R store(R r);

// The same reading without the turn (authorship and other frame-free reads).
template <class R>
base::Result<R> decode_canonical(std::span<const uint8_t> bytes);

// A masking tape's shared state ("mask_states_map"), which holds no points; none when the
// bytes do not read.
std::optional<shared::masking_tape::MaskStateData> decode_mask_state(std::span<const uint8_t> bytes);
std::vector<uint8_t> encode_mask_state(const shared::masking_tape::MaskStateData& state);

#define TESSALINE_VIEW_FRAME_EXTERN(R)                                           \
  extern template base::Result<R> decode<R>(std::span<const uint8_t>);           \
  extern template base::Result<R> decode_canonical<R>(std::span<const uint8_t>); \
  extern template std::vector<uint8_t> encode<R>(const R&);                      \
  extern template R load<R>(const R&);                                           \
  extern template R store<R>(R);
TESSALINE_VIEW_FRAME_EXTERN(model::StrokeData)
TESSALINE_VIEW_FRAME_EXTERN(model::TextData)
TESSALINE_VIEW_FRAME_EXTERN(model::BarreData)
TESSALINE_VIEW_FRAME_EXTERN(model::LigadoData)
TESSALINE_VIEW_FRAME_EXTERN(model::CommentData)
TESSALINE_VIEW_FRAME_EXTERN(model::AudioData)
TESSALINE_VIEW_FRAME_EXTERN(model::ZorvStampData)
TESSALINE_VIEW_FRAME_EXTERN(model::LhStampData)
TESSALINE_VIEW_FRAME_EXTERN(model::StringStampData)
TESSALINE_VIEW_FRAME_EXTERN(model::AccidentalStampData)
TESSALINE_VIEW_FRAME_EXTERN(model::VoiceHighlightData)
TESSALINE_VIEW_FRAME_EXTERN(model::FretboardDiagramData)
TESSALINE_VIEW_FRAME_EXTERN(shared::piano_guide::PianoGuideData)
TESSALINE_VIEW_FRAME_EXTERN(shared::piano_stamp::PianoStampData)
TESSALINE_VIEW_FRAME_EXTERN(shared::chord_symbol::ChordStampData)
TESSALINE_VIEW_FRAME_EXTERN(shared::masking_tape::MaskingTapeData)
TESSALINE_VIEW_FRAME_EXTERN(shared::metric_ruler::MetricRulerData)
TESSALINE_VIEW_FRAME_EXTERN(shared::violin_guide::ViolinGuideData)
TESSALINE_VIEW_FRAME_EXTERN(shared::violin_stamp::ViolinStampData)
TESSALINE_VIEW_FRAME_EXTERN(shared::hairpin_guide::HairpinGuideData)
TESSALINE_VIEW_FRAME_EXTERN(shared::notation_stamp::NotationStampData)
TESSALINE_VIEW_FRAME_EXTERN(shared::piano_keyboard::PianoKeyboardData)
TESSALINE_VIEW_FRAME_EXTERN(shared::violin_harmonic::ViolinHarmonicData)
TESSALINE_VIEW_FRAME_EXTERN(shared::piano_keyboard::PianoMarkData)
TESSALINE_VIEW_FRAME_EXTERN(shared::violin_fingerboard::ViolinFingerboardData)
TESSALINE_VIEW_FRAME_EXTERN(shared::staff_bar::StaffBarData)
#undef TESSALINE_VIEW_FRAME_EXTERN

}  // namespace client::canvas::view_frame
