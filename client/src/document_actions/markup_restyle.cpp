// Restyling the placed records by their selection kind: the marks the client draws itself, its
// stamps and fretboard diagrams, the notation tools' records and the violin and piano tools'.
#include "client/src/document_actions/markup_ops.hpp"
#include "client/src/document_actions/markup_restyle.hpp"
#include "client/src/history/history.hpp"
#include "shared/src/fretboard/fretboard_geometry.hpp"

namespace client::document_actions {

namespace {

using markup_restyle::restyle;
using sidecar::SidecarState;
using tools::SelKind;

}  // namespace

// Maps a selection's kind to a document map, a member of the annotation state and a style setter,
// and hands all three to the shared restyle template. The template decodes the record, applies the
// setter, writes the record back and only then updates the annotation state, so a failed read or
// write leaves that state alone. Fretboard diagrams take their style from the tools' options and
// may be held by an open editor, so they have a function of their own, as do voice highlights,
// which need a voice as well. Each map name must be paired with the member that holds the same
// record type.
bool restyle_placed(DocumentSession& s, RestyleTools& tools, const tools::SelectedItem& item, Color color, float size) {
  const std::string& id = item.id;
  const markup_restyle::SetColorAndSize both{color, size};
  const markup_restyle::SetColor colour{color};
  // Generic because strokes and barres are different types that both keep their width in
  // `thickness`, not in `size`.
  auto thick = [&](auto& r) {
    r.color = color;
    r.thickness = size;
  };
  switch (item.kind) {
    case SelKind::Stroke: return restyle(s, "strokes_map", &SidecarState::strokes, id, thick);
    case SelKind::Text: return restyle(s, "texts_map", &SidecarState::texts, id, both);
    case SelKind::Barre:
    // The start and end handles resolve to the same map and id as the barre itself, so selecting
    // any of the three restyles the whole record.
    case SelKind::BarreStart:
    case SelKind::BarreEnd: return restyle(s, "barres_map", &SidecarState::barres, id, thick);
    case SelKind::Ligado:
    case SelKind::LigadoStart:
    case SelKind::LigadoEnd:
    case SelKind::LigadoBow:
      // Text size and articulation come from the tool's options and not from the arguments, so a
      // new colour also brings a ligado in line with the tool's current settings.
      return restyle(s, "ligados_map", &SidecarState::ligados, id, [&](model::LigadoData& r) {
        r.color = color;
        r.thickness = size;
        r.text_size = tools.ligado_text_size;
        r.articulation = history::normalize_articulation(tools.ligado_articulation);
      });
    case SelKind::ZorvStamp: return restyle(s, "zorv_stamps_map", &SidecarState::zorv_stamps, id, both);
    case SelKind::LhStamp: return restyle(s, "lh_stamps_map", &SidecarState::lh_stamps, id, both);
    case SelKind::StringStamp: return restyle(s, "string_stamps_map", &SidecarState::string_stamps, id, both);
    case SelKind::AccidentalStamp:
      return restyle(s, "accidental_stamps_map", &SidecarState::accidental_stamps, id, both);
    case SelKind::FretboardDiagram:
      // Must precede the call below, which reads colour and size from `tools` alone; the caller's
      // options keep the new values afterwards.
      tools.fretboard_color = color;
      tools.fretboard_size = size;
      return restyle_fretboard(s, tools, id);
    case SelKind::NotationStamp: return restyle(s, "notation_stamps_map", &SidecarState::notation_stamps, id, both);
    case SelKind::MetricRuler:
    case SelKind::MetricRulerStart:
    case SelKind::MetricRulerEnd: return restyle(s, "metric_rulers_map", &SidecarState::metric_rulers, id, both);
    // With `colour` the `size` argument has no effect, and the record keeps its dimensions.
    case SelKind::ChordStamp: return restyle(s, "chord_stamps_map", &SidecarState::chord_stamps, id, colour);
    case SelKind::StaffBar: return restyle(s, "staff_bars_map", &SidecarState::staff_bars, id, colour);
    case SelKind::HairpinGuide:
    case SelKind::HairpinGuideStart:
    case SelKind::HairpinGuideEnd:
    case SelKind::HairpinGuideAperture:
      return restyle(s, "hairpin_guides_map", &SidecarState::hairpin_guides, id, colour);
    case SelKind::ViolinStamp: return restyle(s, "violin_stamps_map", &SidecarState::violin_stamps, id, both);
    case SelKind::ViolinGuide:
    case SelKind::ViolinGuideStart:
    case SelKind::ViolinGuideEnd: return restyle(s, "violin_guides_map", &SidecarState::violin_guides, id, colour);
    case SelKind::ViolinFingerboard:
      return restyle(s, "violin_fingerboards_map", &SidecarState::violin_fingerboards, id, colour);
    case SelKind::ViolinHarmonic:
      return restyle(s, "violin_harmonics_map", &SidecarState::violin_harmonics, id, colour);
    case SelKind::PianoStamp: return restyle(s, "piano_stamps_map", &SidecarState::piano_stamps, id, both);
    case SelKind::PianoGuide:
    case SelKind::PianoGuideStart:
    case SelKind::PianoGuideEnd:
    case SelKind::PianoGuideNotch: return restyle(s, "piano_guides_map", &SidecarState::piano_guides, id, colour);
    case SelKind::PianoMark: return restyle(s, "piano_marks_map", &SidecarState::piano_marks, id, both);
    case SelKind::PianoKeyboard: return restyle(s, "piano_keyboards_map", &SidecarState::piano_keyboards, id, colour);
    default: return false;  // comments, audio notes, voice highlights, masking tape
  }
}

// Voice, colour and size are replaced together; the voice is written unchanged, so it has to be
// normalised before the call.
bool restyle_voice_mark(DocumentSession& s, const std::string& id, std::uint8_t voice, Color color, float size) {
  return markup_restyle::restyle(s, "voice_highlights_map", &SidecarState::voice_highlights, id,
                                 [&](model::VoiceHighlightData& r) {
                                   r.voice = voice;
                                   r.color = color;
                                   r.size = size;
                                 });
}

bool restyle_fretboard(DocumentSession& s, const RestyleTools& tools, const std::string& id) {
  // The clamped count, not the raw option, is both stored in the diagram and used as the trimming
  // limit.
  const std::uint8_t frets = shared::fretboard::clamp_frets(tools.fretboard_frets);
  // While the editor holds this diagram, matched by either id, only the editor's copy changes and
  // the stored record keeps its old style.
  if (model::FretboardEditor* e = tools.editor; e && (e->editing_id == id || e->diagram.id == id)) {
    e->diagram.size = tools.fretboard_size;
    e->diagram.color = tools.fretboard_color;
    e->diagram.num_frets = frets;
    e->diagram.tuning = tools.fretboard_tuning;
    return true;
  }
  return markup_restyle::restyle(s, "fretboard_diagrams_map", &SidecarState::fretboard_diagrams, id,
                                 [&](model::FretboardDiagramData& d) {
                                   d.size = tools.fretboard_size;
                                   d.color = tools.fretboard_color;
                                   d.num_frets = frets;
                                   d.tuning = tools.fretboard_tuning;
                                   // Values from 0 to frets - 1 fit: with 5 frets a dot whose
                                   // element 1 is 4 stays, and one at 5 goes.
                                   std::erase_if(d.dots, [&](const auto& dot) { return dot[1] >= frets; });
                                   // The barre is removed whole when its element 0 reaches the
                                   // count; a diagram without one skips the comparison.
                                   if (d.barre && (*d.barre)[0] >= frets) d.barre.reset();
                                 });
}

}  // namespace client::document_actions
