// Restyling the placed records of the notation tools here, and those of the instrument tools
// through the violin and piano files.
#include "client/src/document_actions/markup_restyle.hpp"

namespace client::document_actions::markup_restyle {

using sidecar::SidecarState;
using tools::SelKind;

// Restyles the notation records itself and routes the violin and piano kinds to their own
// functions, returning their result unchanged. Each local case pairs a document map with the
// matching member of the annotation state. Notation stamps and metric rulers take colour and size,
// while chord stamps, staff bars and hairpin guides take only the colour.
bool restyle_shared_record(DocumentSession& s, const tools::SelectedItem& item, Color color, float size) {
  const std::string& id = item.id;
  const SetColorAndSize both{color, size};
  const SetColor colour{color};
  switch (item.kind) {
    case SelKind::NotationStamp: return restyle(s, "notation_stamps_map", &SidecarState::notation_stamps, id, both);
    case SelKind::MetricRuler:
    case SelKind::MetricRulerStart:
    case SelKind::MetricRulerEnd: return restyle(s, "metric_rulers_map", &SidecarState::metric_rulers, id, both);
    case SelKind::ViolinStamp:
    case SelKind::ViolinGuide:
    case SelKind::ViolinGuideStart:
    case SelKind::ViolinGuideEnd:
    case SelKind::ViolinFingerboard:
    // The whole item is passed on, not just its id, because the receiver has to tell the kinds
    // apart again.
    case SelKind::ViolinHarmonic: return restyle_violin_record(s, item, color, size);
    case SelKind::ChordStamp: return restyle(s, "chord_stamps_map", &SidecarState::chord_stamps, id, colour);
    case SelKind::StaffBar: return restyle(s, "staff_bars_map", &SidecarState::staff_bars, id, colour);
    case SelKind::HairpinGuide:
    case SelKind::HairpinGuideStart:
    case SelKind::HairpinGuideEnd:
    case SelKind::HairpinGuideAperture:
      return restyle(s, "hairpin_guides_map", &SidecarState::hairpin_guides, id, colour);
    case SelKind::PianoStamp:
    case SelKind::PianoGuide:
    case SelKind::PianoGuideStart:
    case SelKind::PianoGuideEnd:
    case SelKind::PianoGuideNotch:
    case SelKind::PianoMark:
    // A piano kind added to restyle_piano_record must be listed here too, or it falls to the
    // default and is never forwarded.
    case SelKind::PianoKeyboard: return restyle_piano_record(s, item, color, size);
    default: return false;  // comments, audio notes, voice highlights, masking tape
  }
}

}  // namespace client::document_actions::markup_restyle
