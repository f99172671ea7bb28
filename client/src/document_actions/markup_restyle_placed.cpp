// Restyling the placed marks the client draws itself, by their selection kind; its stamps and
// fretboard diagrams are restyled in markup_restyle_stamps.cpp, the instrument and notation
// tools' records in markup_restyle_shared.cpp.
#include "client/src/document_actions/markup_ops.hpp"

#include <cctype>

#include "client/src/document_actions/markup_restyle.hpp"

namespace client::document_actions {

namespace {

using markup_restyle::restyle;
using sidecar::SidecarState;
using tools::SelKind;

}  // namespace

// Restyles strokes, texts, barres and ligados directly and passes the other kinds on: four stamp
// kinds to restyle_stamp_record, fretboard diagrams to restyle_fretboard, the rest to
// restyle_shared_record. A ligado's articulation is first reduced to empty, H, P or S, so " h "
// becomes "H" while "hp" becomes empty.
std::string normalized_articulation(std::string_view articulation) {
  std::string art(articulation);
  // For text that is all white space the search gives npos and everything is erased; the next line
  // then computes npos + 1, which wraps to 0, and erases nothing from the empty string.
  art.erase(0, art.find_first_not_of(" \t\n\r\f\v"));
  art.erase(art.find_last_not_of(" \t\n\r\f\v") + 1);
  // The cast to unsigned char is needed because std::toupper is undefined for negative values
  // other than EOF.
  for (auto& c : art) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (art.empty() || art == "H" || art == "P" || art == "S") return art;
  return {};
}

bool restyle_placed(DocumentSession& s, RestyleTools& tools, const tools::SelectedItem& item, Color color,
                    float size) {
  const std::string& id = item.id;
  const markup_restyle::SetColorAndSize both{color, size};
  auto thick = [&](auto& r) {
    r.color = color;
    r.thickness = size;
  };
  switch (item.kind) {
    case SelKind::Stroke: return restyle(s, "strokes_map", &SidecarState::strokes, id, thick);
    case SelKind::Text: return restyle(s, "texts_map", &SidecarState::texts, id, both);
    case SelKind::Barre:
    case SelKind::BarreStart:
    case SelKind::BarreEnd: return restyle(s, "barres_map", &SidecarState::barres, id, thick);
    case SelKind::Ligado:
    case SelKind::LigadoStart:
    case SelKind::LigadoEnd:
    case SelKind::LigadoBow:
      return restyle(s, "ligados_map", &SidecarState::ligados, id, [&](model::LigadoData& r) {
        r.color = color;
        r.thickness = size;
        r.text_size = tools.ligado_text_size;
        r.articulation = normalized_articulation(tools.ligado_articulation);
      });
    case SelKind::ZorvStamp:
    case SelKind::LhStamp:
    case SelKind::StringStamp:
    case SelKind::AccidentalStamp: return markup_restyle::restyle_stamp_record(s, item, color, size);
    case SelKind::FretboardDiagram:
      // Stored first because restyle_fretboard receives no colour or size of its own.
      tools.fretboard_color = color;
      tools.fretboard_size = size;
      return restyle_fretboard(s, tools, id);
    default: return markup_restyle::restyle_shared_record(s, item, color, size);
  }
}

}  // namespace client::document_actions
