// Restyling the placed records of the instrument and notation tools.
#include "client/src/document_actions/markup_restyle.hpp"

namespace client::document_actions::markup_restyle {

using sidecar::SidecarState;
using tools::SelKind;

bool restyle_shared_record(DocumentSession& s, const tools::SelectedItem& item, Color color, float size) {
  const std::string& id = item.id;
  auto both = [&](auto& r) {
    r.color = color;
    r.size = size;
  };
  auto colour = [&](auto& r) { r.color = color; };
  switch (item.kind) {
    case SelKind::NotationStamp: return restyle(s, "notation_stamps_map", &SidecarState::notation_stamps, id, both);
    case SelKind::MetricRuler:
    case SelKind::MetricRulerStart:
    case SelKind::MetricRulerEnd: return restyle(s, "metric_rulers_map", &SidecarState::metric_rulers, id, both);
    case SelKind::ViolinStamp: return restyle(s, "violin_stamps_map", &SidecarState::violin_stamps, id, both);
    case SelKind::ViolinGuide:
    case SelKind::ViolinGuideStart:
    case SelKind::ViolinGuideEnd: return restyle(s, "violin_guides_map", &SidecarState::violin_guides, id, colour);
    case SelKind::ViolinFingerboard:
      return restyle(s, "violin_fingerboards_map", &SidecarState::violin_fingerboards, id, colour);
    case SelKind::ViolinHarmonic:
      return restyle(s, "violin_harmonics_map", &SidecarState::violin_harmonics, id, colour);
    case SelKind::ChordStamp: return restyle(s, "chord_stamps_map", &SidecarState::chord_stamps, id, colour);
    case SelKind::StaffBar: return restyle(s, "staff_bars_map", &SidecarState::staff_bars, id, colour);
    case SelKind::PianoStamp: return restyle(s, "piano_stamps_map", &SidecarState::piano_stamps, id, both);
    case SelKind::HairpinGuide:
    case SelKind::HairpinGuideStart:
    case SelKind::HairpinGuideEnd:
    case SelKind::HairpinGuideAperture:
      return restyle(s, "hairpin_guides_map", &SidecarState::hairpin_guides, id, colour);
    case SelKind::PianoGuide:
    case SelKind::PianoGuideStart:
    case SelKind::PianoGuideEnd:
    case SelKind::PianoGuideNotch: return restyle(s, "piano_guides_map", &SidecarState::piano_guides, id, colour);
    case SelKind::PianoMark: return restyle(s, "piano_marks_map", &SidecarState::piano_marks, id, both);
    case SelKind::PianoKeyboard: return restyle(s, "piano_keyboards_map", &SidecarState::piano_keyboards, id, colour);
    default: return false;  // comments, audio notes, voice highlights, masking tape
  }
}

}  // namespace client::document_actions::markup_restyle
