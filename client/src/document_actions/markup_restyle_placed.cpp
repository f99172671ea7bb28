// Restyling the placed marks the client draws itself, by their selection kind; the instrument
// and notation tools' records are restyled in markup_restyle_shared.cpp.
#include "client/src/document_actions/markup_ops.hpp"

#include <cctype>

#include "client/src/document_actions/markup_restyle.hpp"

namespace client::document_actions {

namespace {

using markup_restyle::restyle;
using sidecar::SidecarState;
using tools::SelKind;

}  // namespace

std::string normalized_articulation(std::string_view articulation) {
  std::string art(articulation);
  art.erase(0, art.find_first_not_of(" \t\n\r\f\v"));
  art.erase(art.find_last_not_of(" \t\n\r\f\v") + 1);
  for (auto& c : art) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (art.empty() || art == "H" || art == "P" || art == "S") return art;
  return {};
}

bool restyle_placed(DocumentSession& s, RestyleTools& tools, const tools::SelectedItem& item, Color color,
                    float size) {
  const std::string& id = item.id;
  auto both = [&](auto& r) {
    r.color = color;
    r.size = size;
  };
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
    case SelKind::ZorvStamp: return restyle(s, "zorv_stamps_map", &SidecarState::zorv_stamps, id, both);
    case SelKind::LhStamp: return restyle(s, "lh_stamps_map", &SidecarState::lh_stamps, id, both);
    case SelKind::StringStamp: return restyle(s, "string_stamps_map", &SidecarState::string_stamps, id, both);
    case SelKind::AccidentalStamp:
      return restyle(s, "accidental_stamps_map", &SidecarState::accidental_stamps, id, both);
    case SelKind::FretboardDiagram:
      tools.fretboard_color = color;
      tools.fretboard_size = size;
      return restyle_fretboard(s, tools, id);
    default: return markup_restyle::restyle_shared_record(s, item, color, size);
  }
}

bool restyle_fretboard(DocumentSession& s, const RestyleTools& tools, const std::string& id) {
  const std::uint8_t frets = tools.fretboard_frets >= 5 ? 5 : 4;
  return restyle(s, "fretboard_diagrams_map", &SidecarState::fretboard_diagrams, id,
                 [&](model::FretboardDiagramData& d) {
                   d.size = tools.fretboard_size;
                   d.color = tools.fretboard_color;
                   d.num_frets = frets;
                   d.tuning = tools.fretboard_tuning;
                   std::erase_if(d.dots, [&](const auto& dot) { return dot[1] >= frets; });
                   if (d.barre && (*d.barre)[0] >= frets) d.barre.reset();
                 });
}

}  // namespace client::document_actions
