// Restyling the client's own stamps and fretboard diagrams.
#include "client/src/document_actions/markup_ops.hpp"
#include "client/src/document_actions/markup_restyle.hpp"

namespace client::document_actions {

using sidecar::SidecarState;
using tools::SelKind;

namespace markup_restyle {

// Picks the sidecar list and its document map by the item's kind, then lets the shared restyle
// helper set colour and size on the record with that id. Map name and member pointer must name the
// same kind of record.
bool restyle_stamp_record(DocumentSession& s, const tools::SelectedItem& item, Color color, float size) {
  const std::string& id = item.id;
  const SetColorAndSize both{color, size};
  switch (item.kind) {
    case SelKind::ZorvStamp: return restyle(s, "zorv_stamps_map", &SidecarState::zorv_stamps, id, both);
    case SelKind::LhStamp: return restyle(s, "lh_stamps_map", &SidecarState::lh_stamps, id, both);
    case SelKind::StringStamp: return restyle(s, "string_stamps_map", &SidecarState::string_stamps, id, both);
    case SelKind::AccidentalStamp:
      return restyle(s, "accidental_stamps_map", &SidecarState::accidental_stamps, id, both);
    // Kinds not listed here touch nothing and answer false.
    default: return false;
  }
}

}  // namespace markup_restyle

bool restyle_fretboard(DocumentSession& s, const RestyleTools& tools, const std::string& id) {
  // Two sizes only: 5 or more gives 5 frets, anything lower gives 4, so 3 becomes 4 and 7 becomes
  // 5.
  const std::uint8_t frets = tools.fretboard_frets >= 5 ? 5 : 4;
  return markup_restyle::restyle(s, "fretboard_diagrams_map", &SidecarState::fretboard_diagrams, id,
                                 [&](model::FretboardDiagramData& d) {
                                   d.size = tools.fretboard_size;
                                   d.color = tools.fretboard_color;
                                   d.num_frets = frets;
                                   d.tuning = tools.fretboard_tuning;
                                   // A shorter diagram loses the marks beyond it. Going from 5
                                   // frets to 4, a dot with dot[1] of 4 goes and one of 3 stays.
                                   std::erase_if(d.dots, [&](const auto& dot) { return dot[1] >= frets; });
                                   if (d.barre && (*d.barre)[0] >= frets) d.barre.reset();
                                 });
}

}  // namespace client::document_actions
