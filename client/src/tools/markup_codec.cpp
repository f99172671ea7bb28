/*
 * Keeps the turn that the record wrappers read on each call, and makes those wrappers for the
 * client's own records. The turn has to be set before marks are read or written; the mask state
 * passes through without it.
 */
#include "client/src/tools/markup_codec.hpp"

#include <cstdlib>

#include "base/src/diag.hpp"
#include "client/src/tools/markup_codec_templates.hpp"

// The records' binary readers and writers are made once, by the sidecar's codec files; the
// functions here only wrap them with the view turn.

namespace client::tools::view_frame {

namespace {
// One value per thread: a turn set on one thread is not seen by wrappers running on another.
thread_local canvas::Rotation t_turn{};
}

canvas::Rotation turn() { return t_turn; }
// Reduces to 0 to 3, so 5 becomes 1 and a full turn of 4 becomes 0, which the wrappers treat as no
// turn.
void set_turn(canvas::Rotation r) { t_turn = canvas::Rotation{static_cast<uint8_t>(r.quarter_turns % 4)}; }

canvas::Rotation turn_for_degrees(int64_t degrees) { return canvas::Rotation::from_degrees(degrees); }

std::optional<shared::masking_tape::MaskStateData> decode_mask_state(std::span<const uint8_t> bytes) {
  auto r = base::decode_lenient<shared::masking_tape::MaskStateData>(bytes);
  if (!r) return std::nullopt;
  // Callers get the sanitized state, not the values as decoded.
  return r->sanitized();
}

std::vector<uint8_t> encode_mask_state(const shared::masking_tape::MaskStateData& state) {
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
#undef TESSALINE_VIEW_FRAME_INSTANTIATE

}  // namespace client::tools::view_frame
