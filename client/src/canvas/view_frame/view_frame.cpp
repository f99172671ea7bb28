// The view-frame wrappers of the records' binary readers and writers, for the client's own
// records, the violin and piano tools' and the notation tools': they turn a record between the
// page's frame and the view's. The readers and writers themselves are the sidecar's
// (state_tables.hpp).
#include "client/src/canvas/view_frame/view_frame.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/diag.hpp"
#include "client/src/sidecar/state_tables.hpp"
#include "client/src/sidecar/stored_item.hpp"

// Reading decodes the stored bytes first and turns the record afterwards; writing turns a copy
// back first and encodes it afterwards, so the bytes hold canonical points whatever the view
// shows. The direction is fixed by the function, but the amount comes from one thread-local turn.
// A record must therefore be written back under the turn it was read with, or its points land
// elsewhere on the page. The mask state pair stands outside this and ignores the turn.
CLIENT_SIDECAR_BINARY_CODECS_ELSEWHERE()

namespace client::canvas::view_frame {

template <class R>
base::Result<R> decode_canonical(std::span<const uint8_t> bytes) {
  // Does not consult turn(), so the result is the same on any thread and in any view.
  return sidecar::decode_stored_item<R>(bytes);
}

template <class R>
base::Result<R> decode(std::span<const uint8_t> bytes) {
  auto r = sidecar::decode_stored_item<R>(bytes);
  // A failed read skips the turn and goes back to the caller with its error intact.
  if (r && turn().quarter_turns != 0) turn_to_view(*r, turn());
  return r;
}

template <class R>
std::vector<uint8_t> encode(const R& r) {
  if (turn().quarter_turns == 0) return base::encode_record(r);
  // `r` stays in the view frame for the caller, so the turn back is made on a copy; the unturned
  // case above needs none.
  R copy = r;
  turn_to_canonical(copy, turn());
  return base::encode_record(copy);
}

template <class R>
R load(const R& r) {
  R copy = r;
  if (turn().quarter_turns != 0) turn_to_view(copy, turn());
  return copy;
}

// Taking `r` by value gives this function its own record to turn in place.
template <class R>
R store(R r) {
  if (turn().quarter_turns != 0) turn_to_canonical(r, turn());
  return r;
}

// The header declares these same instantiations extern, so a record type listed there but not
// below fails at link time.
#define TESSALINE_VIEW_FRAME_INSTANTIATE(R)                               \
  template base::Result<R> decode<R>(std::span<const uint8_t>);           \
  template base::Result<R> decode_canonical<R>(std::span<const uint8_t>); \
  template std::vector<uint8_t> encode<R>(const R&);                      \
  template R load<R>(const R&);                                           \
  template R store<R>(R);

namespace {
// How far this thread's view is turned; 0 until the board drawing sets it.
thread_local geometry::Rotation TURN{};
}  // namespace

geometry::Rotation turn() { return TURN; }
// Wrapping keeps a full turn equal to none: 4 becomes 0 and takes the unturned shortcuts above,
// while 5 becomes 1.
void set_turn(geometry::Rotation r) { TURN = geometry::Rotation{static_cast<uint8_t>(r.quarter_turns % 4)}; }

std::optional<shared::masking_tape::MaskStateData> decode_mask_state(std::span<const uint8_t> bytes) {
  // The reader's error is dropped here; callers learn only that there is no state.
  auto r = base::decode_lenient<shared::masking_tape::MaskStateData>(bytes);
  if (!r) return std::nullopt;
  return r->sanitized();
}

std::vector<uint8_t> encode_mask_state(const shared::masking_tape::MaskStateData& state) {
  // Encoded as given: sanitizing happens on reading, in decode_mask_state.
  return base::encode_record(state);
}

TESSALINE_VIEW_FRAME_INSTANTIATE(model::StrokeData)
TESSALINE_VIEW_FRAME_INSTANTIATE(model::TextData)
TESSALINE_VIEW_FRAME_INSTANTIATE(model::BarreData)
TESSALINE_VIEW_FRAME_INSTANTIATE(model::LigadoData)
TESSALINE_VIEW_FRAME_INSTANTIATE(model::CommentData)
TESSALINE_VIEW_FRAME_INSTANTIATE(model::AudioData)
TESSALINE_VIEW_FRAME_INSTANTIATE(model::ZorvStampData)
TESSALINE_VIEW_FRAME_INSTANTIATE(model::LhStampData)
TESSALINE_VIEW_FRAME_INSTANTIATE(model::StringStampData)
TESSALINE_VIEW_FRAME_INSTANTIATE(model::AccidentalStampData)
TESSALINE_VIEW_FRAME_INSTANTIATE(model::VoiceHighlightData)
TESSALINE_VIEW_FRAME_INSTANTIATE(model::FretboardDiagramData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::piano_guide::PianoGuideData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::piano_stamp::PianoStampData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::violin_guide::ViolinGuideData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::violin_stamp::ViolinStampData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::piano_keyboard::PianoKeyboardData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::violin_harmonic::ViolinHarmonicData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::piano_keyboard::PianoMarkData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::violin_fingerboard::ViolinFingerboardData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::chord_symbol::ChordStampData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::masking_tape::MaskingTapeData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::metric_ruler::MetricRulerData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::hairpin_guide::HairpinGuideData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::notation_stamp::NotationStampData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::staff_bar::StaffBarData)
#undef TESSALINE_VIEW_FRAME_INSTANTIATE

}  // namespace client::canvas::view_frame
