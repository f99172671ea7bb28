// The view-frame wrappers of the violin and piano tools' records (the client's own are in
// markup_codec.cpp, the notation tools' in markup_codec_notation_kinds.cpp).
#include "client/src/tools/markup_codec_templates.hpp"

namespace client::tools::view_frame {

TESSALINE_VIEW_FRAME_INSTANTIATE(shared::piano_guide::PianoGuideData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::piano_stamp::PianoStampData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::violin_guide::ViolinGuideData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::violin_stamp::ViolinStampData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::piano_keyboard::PianoKeyboardData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::violin_harmonic::ViolinHarmonicData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::piano_keyboard::PianoMarkData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::violin_fingerboard::ViolinFingerboardData)
#undef TESSALINE_VIEW_FRAME_INSTANTIATE

}  // namespace client::tools::view_frame
