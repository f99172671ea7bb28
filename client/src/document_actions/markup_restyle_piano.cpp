// Restyling the placed records of the piano tools.
#include "client/src/document_actions/markup_restyle.hpp"

namespace client::document_actions::markup_restyle {

using sidecar::SidecarState;
using tools::SelKind;

// Restyles a piano record chosen by the selection's kind, through the shared template that updates
// the document and then the annotation state. Stamps and marks take colour and size; guides and
// keyboards take the colour alone.
bool restyle_piano_record(DocumentSession& s, const tools::SelectedItem& item, Color color, float size) {
  const std::string& id = item.id;
  const SetColorAndSize both{color, size};
  const SetColor colour{color};
  switch (item.kind) {
    case SelKind::PianoStamp: return restyle(s, "piano_stamps_map", &SidecarState::piano_stamps, id, both);
    // Start, end and notch are handles of one guide, so all four kinds change the same record.
    case SelKind::PianoGuide:
    case SelKind::PianoGuideStart:
    case SelKind::PianoGuideEnd:
    case SelKind::PianoGuideNotch: return restyle(s, "piano_guides_map", &SidecarState::piano_guides, id, colour);
    case SelKind::PianoMark: return restyle(s, "piano_marks_map", &SidecarState::piano_marks, id, both);
    case SelKind::PianoKeyboard: return restyle(s, "piano_keyboards_map", &SidecarState::piano_keyboards, id, colour);
    // Any other kind is refused without touching the document.
    default: return false;
  }
}

}  // namespace client::document_actions::markup_restyle
