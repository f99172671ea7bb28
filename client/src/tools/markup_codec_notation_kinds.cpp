// The view-frame wrappers of the notation tools' records (the client's own are in
// markup_codec.cpp, the violin and piano tools' in markup_codec_instrument_kinds.cpp).
#include "client/src/tools/markup_codec_templates.hpp"

namespace client::tools::view_frame {

TESSALINE_VIEW_FRAME_INSTANTIATE(shared::chord_symbol::ChordStampData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::masking_tape::MaskingTapeData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::metric_ruler::MetricRulerData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::hairpin_guide::HairpinGuideData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::notation_stamp::NotationStampData)
TESSALINE_VIEW_FRAME_INSTANTIATE(shared::staff_bar::StaffBarData)
#undef TESSALINE_VIEW_FRAME_INSTANTIATE

}  // namespace client::tools::view_frame
