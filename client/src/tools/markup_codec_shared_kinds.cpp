// The view-frame wrappers of the shared modules' records (the client's own are in
// markup_codec.cpp).
#include "client/src/tools/markup_codec_templates.hpp"

namespace client::tools::view_frame {

// Each line makes decode, decode_canonical, encode, load and store for one record, so that a
// source file seeing only their declarations can link to them. A record with no such line anywhere
// would compile at its point of use and then fail to link. The fourteen records here and the
// twelve in markup_codec.cpp add up to the 26 kinds of mark_kinds.hpp.
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::piano_guide::PianoGuideData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::piano_stamp::PianoStampData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::chord_symbol::ChordStampData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::masking_tape::MaskingTapeData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::metric_ruler::MetricRulerData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::violin_guide::ViolinGuideData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::violin_stamp::ViolinStampData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::hairpin_guide::HairpinGuideData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::notation_stamp::NotationStampData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::piano_keyboard::PianoKeyboardData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::violin_harmonic::ViolinHarmonicData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::piano_keyboard::PianoMarkData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::violin_fingerboard::ViolinFingerboardData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::staff_bar::StaffBarData)
#undef TESSALINE_VIEW_FRAME_INSTANTIATE

}  // namespace client::tools::view_frame
