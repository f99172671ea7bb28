// Edits of whole placed marks. Restyling goes by the selection's kind: the marks the client draws
// itself, its stamps and fretboard diagrams, the notation tools' records and the violin and piano
// tools'; only style fields change.
#include "client/src/document_actions/markup_ops.hpp"

#include <algorithm>

#include "base/src/text_space.hpp"
#include "client/src/document_actions/crop.hpp"
#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/fretboard/fretboard_geometry.hpp"

namespace client::document_actions {

namespace markup_ops {

// Restyles placed marks and ends text edits, keeping two copies in step: the encoded record in the
// document's maps and the decoded one in the annotation state. restyle_placed picks the map, the
// state member and the style setter by the selection's kind; restyle then reads, changes and
// writes the record and updates the state last. Voice highlights and stored fretboard diagrams go
// through restyle_in_one_write, which reads and writes inside one transaction. commit_text_edit
// either removes a text mark or rewrites its text and style. A stored record that cannot be read
// or decoded ends a restyle with false and an unchanged state.
std::optional<std::vector<std::uint8_t>> read_bytes(const crdt::Doc& doc, std::string_view map_name,
                                                    const std::string& id) {
  auto map = doc.get_map(map_name);
  if (!map) return std::nullopt;
  auto txn = doc.transact();
  if (!txn) return std::nullopt;
  const auto* v = map->get(*txn, id);
  if (!v || !v->is_bytes()) return std::nullopt;
  const auto b = v->as_bytes();
  // Copied while the read transaction is open, so the caller can decode the bytes after it has
  // closed.
  return std::vector<std::uint8_t>(b.begin(), b.end());
}

// The value under the id is replaced as a whole, so callers pass the complete encoding of a record
// and not just its changed fields.
bool write_bytes(crdt::Doc& doc, std::string_view map_name, const std::string& id, std::span<const std::uint8_t> bytes) {
  auto map = doc.get_or_insert_map(map_name);
  auto txn = doc.transact_mut();
  if (!txn) return false;
  map.insert(*txn, id, crdt::Value::bytes(bytes));
  txn->commit();
  return true;
}

}  // namespace markup_ops

namespace {

using sidecar::SidecarState;
using tools::SelKind;

// What restyling sets on a record: its colour and size, or its colour alone.
struct SetColorAndSize {
  Color color;
  float size;
  template <class R>
  void operator()(R& r) const {
    r.color = color;
    r.size = size;
  }
};
struct SetColor {
  Color color;
  template <class R>
  void operator()(R& r) const {
    r.color = color;
  }
};

// Only style fields change, so the record is read and written in the stored frame: turning it
// into the view and back could move a point by a rounding step. The annotation state takes the
// record as stored.
template <class R, class Set>
bool restyle(DocumentSession& s, std::string_view map, sidecar::ById<R> SidecarState::*member, const std::string& id,
             Set set) {
  // The zero turn has to cover the whole function: the read, the write and the final store all go
  // through the view-frame codec, and a different turn between them would change coordinates.
  canvas::view_frame::TurnScope stored_frame(geometry::Rotation::from_degrees(0));
  auto r = markup_ops::restyle_placed::read<R>(*s.doc, map, id);
  if (!r) return false;
  set(*r);
  // The document is written before the annotation state, so a failed write returns with the state
  // still matching the document.
  if (!markup_ops::restyle_placed::write(*s.doc, map, id, *r)) return false;
  ((*s.sidecar).*member).insert_or_assign(id, canvas::view_frame::store(*r));
  return true;
}

// Reads, changes and stores one record in a single write transaction: false, with nothing
// written, when the map holds no bytes under the id that decode. `create` gets or creates the
// map first; without it a document lacking the map is left as it is.
template <class R, class Set>
bool restyle_in_one_write(DocumentSession& s, std::string_view map_name, sidecar::ById<R> SidecarState::*member,
                          const std::string& id, bool create, Set set) {
  canvas::view_frame::TurnScope stored_frame(geometry::Rotation::from_degrees(0));
  crdt::Doc& doc = *s.doc;
  std::optional<crdt::Map> map;
  // With `create` the map is obtained before the write transaction opens, so it can exist
  // afterwards even when the id is not found and the result is false.
  if (create) map = doc.get_or_insert_map(map_name);
  auto txn = doc.transact_mut();
  if (!txn) return false;
  if (!create) map = doc.get_map(map_name);
  if (!map) return false;
  // The value is decoded into a separate record before the insert below replaces it under the same
  // id. Each early return here comes before that insert, so the stored mark stays as it was.
  const crdt::Value* v = map->get(*txn, id);
  if (!v || !v->is_bytes()) return false;
  auto r = canvas::view_frame::decode<R>(v->as_bytes());
  if (!r) return false;
  set(*r);
  map->insert(*txn, id, crdt::Value::bytes(canvas::view_frame::encode(*r)));
  txn->commit();
  ((*s.sidecar).*member).insert_or_assign(id, canvas::view_frame::store(*r));
  return true;
}

}  // namespace

// Several kinds share a case because a selected handle carries the id of its whole record:
// restyling through BarreEnd changes the same barre as restyling through Barre.
bool restyle_placed(DocumentSession& s, RestyleTools& tools, const tools::SelectedItem& item, Color color, float size) {
  const std::string& id = item.id();
  const SetColorAndSize both{color, size};
  const SetColor colour{color};
  // Strokes and barres keep their width in `thickness` where other records have `size`. The lambda
  // is generic so that one setter serves both record types.
  auto thick = [&](auto& r) {
    r.color = color;
    r.thickness = size;
  };
  switch (item.kind()) {
    case SelKind::Stroke: return restyle(s, "strokes_map", &SidecarState::strokes, id, thick);
    case SelKind::Text: return restyle(s, "texts_map", &SidecarState::texts, id, both);
    case SelKind::Barre:
    case SelKind::BarreStart:
    case SelKind::BarreEnd: return restyle(s, "barres_map", &SidecarState::barres, id, thick);
    case SelKind::Ligado:
    case SelKind::LigadoStart:
    case SelKind::LigadoEnd:
    case SelKind::LigadoBow:
      // Besides colour and thickness, a ligado takes its text size and articulation from the
      // tool's options, so even a change meant only for the colour sets those two to the tool's
      // current values.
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
      // restyle_fretboard takes its style from `tools`, so the chosen colour and size are stored
      // there first. They stay in the options after the call, even when it returns false.
      tools.fretboard_color = color;
      tools.fretboard_size = size;
      return restyle_fretboard(s, tools, id);
    case SelKind::NotationStamp: return restyle(s, "notation_stamps_map", &SidecarState::notation_stamps, id, both);
    case SelKind::MetricRuler:
    case SelKind::MetricRulerStart:
    case SelKind::MetricRulerEnd: return restyle(s, "metric_rulers_map", &SidecarState::metric_rulers, id, both);
    // Kinds restyled with `colour` ignore `size`: the record gets the new colour and keeps its
    // dimensions.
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
    // A voice highlight also needs a voice, which this signature lacks; restyle_voice_mark handles
    // it.
    default: return false;  // comments, audio notes, voice highlights, masking tape
  }
}

// Passes false for `create`, so a document without this map does not gain one from a restyle. The
// voice is stored as given, with no normalising here.
bool restyle_voice_mark(DocumentSession& s, const std::string& id, std::uint8_t voice, Color color, float size) {
  return restyle_in_one_write(s, "voice_highlights_map", &SidecarState::voice_highlights, id, false,
                              [&](model::VoiceHighlightData& r) {
                                r.voice = voice;
                                r.color = color;
                                r.size = size;
                              });
}

bool restyle_fretboard(DocumentSession& s, const RestyleTools& tools, const std::string& id) {
  // Clamped once, so the stored fret count and the limit used to trim dots and the barre are the
  // same number.
  const std::uint8_t frets = shared::fretboard::clamp_frets(tools.fretboard_frets);
  // Either id is enough to match the open editor. Its diagram takes the style and the function
  // returns before the document or the annotation state is touched.
  if (model::FretboardEditor* e = tools.editor; e && (e->editing_id == id || e->diagram.id == id)) {
    e->diagram.size = tools.fretboard_size;
    e->diagram.color = tools.fretboard_color;
    e->diagram.num_frets = frets;
    e->diagram.tuning = tools.fretboard_tuning;
    return true;
  }
  return restyle_in_one_write(s, "fretboard_diagrams_map", &SidecarState::fretboard_diagrams, id, true,
                              [&](model::FretboardDiagramData& d) {
                                d.size = tools.fretboard_size;
                                d.color = tools.fretboard_color;
                                d.num_frets = frets;
                                d.tuning = tools.fretboard_tuning;
                                // Element 1 of a dot must stay below the count: with 4 frets a dot
                                // at 3 is kept and one at 4 is erased.
                                std::erase_if(d.dots, [&](const auto& dot) { return dot[1] >= frets; });
                                // The barre's element 0 has the same limit. Its presence is tested
                                // first because an empty optional must not be dereferenced.
                                if (d.barre && (*d.barre)[0] >= frets) d.barre.reset();
                              });
}

bool commit_text_edit(crdt::Doc& doc, sidecar::SidecarState& state, TextEdit& edit, const std::string& text,
                      std::optional<tools::SelectedItem>& selection, std::optional<tools::SelectedItem>& held) {
  if (!edit.target) return false;
  const std::string id = std::move(*edit.target);
  // A moved-from optional still counts as engaged, hence the explicit reset. The edit is over from
  // here on whatever the outcome: a second call with the same `edit` returns false at once.
  edit.target.reset();
  // Blank as people type it: Unicode white space, no-break and ideographic spaces included.
  const bool blank = base::is_blank(text);
  const tools::SelectedItem item{tools::selected::Text{id}};
  if (blank) {
    if (auto txn = doc.transact_mut()) {
      canvas::hit_test::remove_markup(*txn, state, item);
      txn->commit();
    }
    // Only a selection naming this very mark is dropped, and `held` goes with it. When the
    // selection is empty or names another mark, both stay.
    if (selection && *selection == item) {
      selection.reset();
      held.reset();
    }
    return true;
  }
  // One write transaction: the mark is decoded in it, and it closes with nothing changed when the
  // mark has gone.
  auto txn = doc.transact_mut();
  if (!txn) return false;
  auto map = txn->get_or_insert_map(tools::kinds::text.map);
  const crdt::Value* stored = map.get(*txn, id);
  // The decoded record is the base of the write, so fields the edit does not set are carried over
  // from the document.
  std::optional<model::TextData> record;
  if (stored && stored->is_bytes())
    if (auto decoded = canvas::view_frame::decode<model::TextData>(stored->as_bytes())) record = std::move(*decoded);
  if (!record) return false;
  record->text = text;
  record->color = edit.color;
  record->size = edit.size;
  // The record is written through the transaction that decoded it, so the commit below closes the
  // read and the change together.
  tools::write_record(*txn, state, tools::kinds::text, id, *record);
  txn->commit();
  return true;
}

}  // namespace client::document_actions
