// Restyling the placed records of the violin tools.
#include "client/src/document_actions/markup_restyle.hpp"

namespace client::document_actions::markup_restyle {

using sidecar::SidecarState;
using tools::SelKind;

// The size reaches stamps only; guides, fingerboards and harmonics take the colour and keep their
// other fields.
bool restyle_violin_record(DocumentSession& s, const tools::SelectedItem& item, Color color, float size) {
  const std::string& id = item.id;
  const SetColor colour{color};
  switch (item.kind) {
    case SelKind::ViolinStamp:
      return restyle(s, "violin_stamps_map", &SidecarState::violin_stamps, id, [&](auto& r) {
        r.color = color;
        r.size = size;
      });
    // A guide and either of its ends share one record under the same id, so selecting an end
    // recolours the whole guide.
    case SelKind::ViolinGuide:
    case SelKind::ViolinGuideStart:
    case SelKind::ViolinGuideEnd: return restyle(s, "violin_guides_map", &SidecarState::violin_guides, id, colour);
    case SelKind::ViolinFingerboard:
      return restyle(s, "violin_fingerboards_map", &SidecarState::violin_fingerboards, id, colour);
    case SelKind::ViolinHarmonic:
      return restyle(s, "violin_harmonics_map", &SidecarState::violin_harmonics, id, colour);
    // False for a kind outside this family, with no record changed.
    default: return false;
  }
}

}  // namespace client::document_actions::markup_restyle
