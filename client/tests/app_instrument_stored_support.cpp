// The records the instrument tools' application tests read from and write into the running
// application's document, declared in app_instrument_marks_support.hpp: only this file reads the
// sidecar's state and the record writers.
#include "client/tests/app_instrument_marks_support.hpp"

#include "client/src/app/app.hpp"

#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "base/src/codec.hpp"

namespace client::app::instrument_testing {

namespace {

// Reads the application's annotation document back as sidecar state and writes records into it.
// The readers of typed records start at stored(), which builds a new state on each call, so a
// result is a snapshot: after a write, it has to be read again. The record writers call
// tools::write_record inside a mutable transaction and differ in the state they hand along, either
// the board's own written state or a scratch one for records from elsewhere. Rhythms are written,
// and shared mask states read, directly in the document's named maps.
sidecar::SidecarState stored(const PdfViewerApp& app) { return sidecar::from_doc(*app.annotations->doc); }

// A record written into the document as one from elsewhere (the file, a peer): the board's
// written state is left untouched.
template <class Kind, class R>
void write_from_elsewhere(PdfViewerApp& app, const Kind& kind, const R& r) {
  // The record goes in under its own r.id, so that field has to be filled in before the call.
  auto txn = app.annotations->doc->transact_mut();
  // Stands where write_staff_bars passes app.board->tools->written. It starts empty and is dropped
  // on return; with the board's state here, the record would enter the tools' records too, as in
  // write_fretboard_diagram.
  sidecar::SidecarState scratch;
  tools::write_record(*txn, scratch, kind, r.id, r);
}

// Calls `f` with the records of `kind`.
template <class F>
auto with_records(const sidecar::SidecarState& s, Stored kind, F&& f) {
  // The maps hold different record types, so f has to be generic and still return one type for all
  // of them, since auto deduces only one. That auto returns by value, which matters because
  // callers pass a temporary state: f may return a size or copied strings, but no pointer or
  // iterator into the map.
  switch (kind) {
    case Stored::HairpinGuides: return f(s.hairpin_guides);
    case Stored::Masks: return f(s.masks);
    case Stored::MetricRulers: return f(s.metric_rulers);
    case Stored::ZorvStamps: return f(s.zorv_stamps);
    case Stored::LhStamps: return f(s.lh_stamps);
    case Stored::StringStamps: return f(s.string_stamps);
    case Stored::PianoStamps: return f(s.piano_stamps);
    case Stored::ViolinStamps: return f(s.violin_stamps);
    case Stored::PianoKeyboards: return f(s.piano_keyboards);
    case Stored::ViolinHarmonics: return f(s.violin_harmonics);
    case Stored::ChordStamps: return f(s.chord_stamps);
    case Stored::StaffBars: return f(s.staff_bars);
    case Stored::ViolinGuides: return f(s.violin_guides);
    case Stored::PianoGuides: return f(s.piano_guides);
    case Stored::NotationStamps: return f(s.notation_stamps);
    case Stored::ViolinFingerboards: return f(s.violin_fingerboards);
    case Stored::Barres: return f(s.barres);
    case Stored::FretboardDiagrams: return f(s.fretboard_diagrams);
    case Stored::Strokes: return f(s.strokes);
    case Stored::Audios: return f(s.audios);
    case Stored::Ligados: return f(s.ligados);
    case Stored::ScorePatches: return f(s.score_patches);
  }
  // Reached only by a kind that matches no case above, so a new Stored value needs its own case:
  // without one, and with two barres in the document, stored_count would give 2 for it.
  return f(s.barres);
}

// Takes the record at begin(), and a std::map orders by key: if "b" was written first and "a"
// second, the position of "a" comes back. The braces reject narrowing, so a record type whose pos
// holds doubles would not compile here.
template <class M>
std::optional<std::array<float, 2>> first_pos(const M& map) {
  if (map.empty()) return std::nullopt;
  const auto& r = map.begin()->second;
  return std::array<float, 2>{r.pos[0], r.pos[1]};
}

}  // namespace

// A map has one entry per id, so this counts distinct ids, and a kind without records gives 0.
std::size_t stored_count(const PdfViewerApp& app, Stored kind) {
  return with_records(stored(app), kind, [](const auto& m) { return m.size(); });
}

// Ids come in the map's key order, not in the order of writing: "s10" stands before "s2". To find
// a newly placed record, compare the lists from before and after.
std::vector<std::string> stored_ids(const PdfViewerApp& app, Stored kind) {
  return with_records(stored(app), kind, [](const auto& m) {
    std::vector<std::string> ids;
    for (const auto& [id, r] : m) ids.push_back(id);
    return ids;
  });
}

// The requires test lets record types without an author field compile; they give an empty set,
// which therefore does not prove that the kind has no records. Repeats collapse: authors "a", "b",
// "a" give two entries.
std::set<std::string> stored_authors(const PdfViewerApp& app, Stored kind) {
  return with_records(stored(app), kind, [](const auto& m) {
    std::set<std::string> authors;
    for (const auto& [id, r] : m)
      if constexpr (requires { r.author; }) authors.insert(r.author);
    return authors;
  });
}

// Answers only for the five kinds listed. Other kinds give nullopt even when they have records, so
// nullopt means an empty map for those five alone.
std::optional<std::array<float, 2>> stored_first_pos(const PdfViewerApp& app, Stored kind) {
  const sidecar::SidecarState s = stored(app);
  switch (kind) {
    case Stored::ZorvStamps: return first_pos(s.zorv_stamps);
    case Stored::LhStamps: return first_pos(s.lh_stamps);
    case Stored::StringStamps: return first_pos(s.string_stamps);
    case Stored::ChordStamps: return first_pos(s.chord_stamps);
    case Stored::StaffBars: return first_pos(s.staff_bars);
    default: return std::nullopt;
  }
}

// Like the other typed readers below, this takes one map out of the temporary state. The caller
// owns the result, and changing it leaves the document alone until a record is written back.
std::map<std::string, shared::notation_stamp::NotationStampData> stored_notation_stamps(const PdfViewerApp& app) {
  return stored(app).notation_stamps;
}
std::map<std::string, shared::piano_keyboard::PianoKeyboardData> stored_piano_keyboards(const PdfViewerApp& app) {
  return stored(app).piano_keyboards;
}
std::map<std::string, shared::violin_fingerboard::ViolinFingerboardData> stored_violin_fingerboards(
    const PdfViewerApp& app) {
  return stored(app).violin_fingerboards;
}
std::map<std::string, shared::piano_guide::PianoGuideData> stored_piano_guides(const PdfViewerApp& app) {
  return stored(app).piano_guides;
}
std::map<std::string, shared::hairpin_guide::HairpinGuideData> stored_hairpin_guides(const PdfViewerApp& app) {
  return stored(app).hairpin_guides;
}
std::map<std::string, shared::violin_guide::ViolinGuideData> stored_violin_guides(const PdfViewerApp& app) {
  return stored(app).violin_guides;
}
std::map<std::string, model::BarreData> stored_barres(const PdfViewerApp& app) { return stored(app).barres; }
std::map<std::string, model::AudioData> stored_audios(const PdfViewerApp& app) { return stored(app).audios; }
std::map<std::string, model::StrokeData> stored_strokes(const PdfViewerApp& app) { return stored(app).strokes; }
std::map<std::string, model::ZorvStampData> stored_zorv_stamps(const PdfViewerApp& app) {
  return stored(app).zorv_stamps;
}
std::map<std::string, model::LhStampData> stored_lh_stamps(const PdfViewerApp& app) { return stored(app).lh_stamps; }
std::map<std::string, model::StringStampData> stored_string_stamps(const PdfViewerApp& app) {
  return stored(app).string_stamps;
}
std::map<std::string, model::LigadoData> stored_ligados(const PdfViewerApp& app) { return stored(app).ligados; }
std::map<std::string, model::FretboardDiagramData> stored_fretboard_diagrams(const PdfViewerApp& app) {
  return stored(app).fretboard_diagrams;
}
std::map<std::string, shared::staff_bar::StaffBarData> stored_staff_bars(const PdfViewerApp& app) {
  return stored(app).staff_bars;
}

// One transaction spans all the bars, and the board's written state is handed along, unlike in
// write_from_elsewhere. False means that no transaction was obtained and no bar was written.
bool write_staff_bars(PdfViewerApp& app, const std::vector<shared::staff_bar::StaffBarData>& bars) {
  auto txn = app.annotations->doc->transact_mut();
  if (!txn) return false;
  for (const auto& bar : bars) tools::write_record(*txn, *app.board->tools->written, tools::kinds::staff, bar.id, bar);
  return true;
}

void write_fretboard_diagram(PdfViewerApp& app, const model::FretboardDiagramData& d) {
  // Into the tools' records too, as a diagram placed with the tool is.
  auto txn = app.annotations->doc->transact_mut();
  tools::write_record(*txn, *app.board->tools->written, tools::kinds::fretboard, d.id, d);
}

void write_violin_guide(PdfViewerApp& app, const shared::violin_guide::ViolinGuideData& g) {
  write_from_elsewhere(app, tools::kinds::violin_guide, g);
}

void write_piano_guide(PdfViewerApp& app, const shared::piano_guide::PianoGuideData& g) {
  write_from_elsewhere(app, tools::kinds::piano_guide, g);
}

void write_violin_stamp(PdfViewerApp& app, const shared::violin_stamp::ViolinStampData& r) {
  write_from_elsewhere(app, tools::kinds::violin_stamp, r);
}

void write_piano_stamp(PdfViewerApp& app, const shared::piano_stamp::PianoStampData& r) {
  write_from_elsewhere(app, tools::kinds::piano_stamp, r);
}
void write_piano_mark(PdfViewerApp& app, const shared::piano_keyboard::PianoMarkData& r) {
  write_from_elsewhere(app, tools::kinds::piano_mark, r);
}

// The record's type picks the overload, and the overload picks the kind. The inner call has three
// arguments, so it resolves to the template above and not back to one of these.
void write_from_elsewhere(PdfViewerApp& app, const model::StrokeData& r) {
  write_from_elsewhere(app, tools::kinds::stroke, r);
}
void write_from_elsewhere(PdfViewerApp& app, const model::TextData& r) { write_from_elsewhere(app, tools::kinds::text, r); }
void write_from_elsewhere(PdfViewerApp& app, const model::LigadoData& r) {
  write_from_elsewhere(app, tools::kinds::ligado, r);
}
void write_from_elsewhere(PdfViewerApp& app, const model::FretboardDiagramData& r) {
  write_from_elsewhere(app, tools::kinds::fretboard, r);
}
void write_from_elsewhere(PdfViewerApp& app, const model::AudioData& r) {
  write_from_elsewhere(app, tools::kinds::audio, r);
}
void write_from_elsewhere(PdfViewerApp& app, const model::ZorvStampData& r) {
  write_from_elsewhere(app, tools::kinds::zorv, r);
}
void write_from_elsewhere(PdfViewerApp& app, const shared::notation_stamp::NotationStampData& r) {
  write_from_elsewhere(app, tools::kinds::notation, r);
}
void write_from_elsewhere(PdfViewerApp& app, const shared::metric_ruler::MetricRulerData& r) {
  write_from_elsewhere(app, tools::kinds::ruler, r);
}
void write_rhythm_from_elsewhere(PdfViewerApp& app, const std::string& ruler,
                                 const shared::metric_ruler::CustomRhythm& rhythm) {
  // Goes past write_record: the encoded rhythm is put straight into the named map, which is
  // created if absent, with the ruler's id as key. Nothing here checks that such a ruler exists.
  auto txn = app.annotations->doc->transact_mut();
  txn->get_or_insert_map("metric_ruler_rhythms_map")
      .insert(*txn, ruler, platform::crdt::Value::bytes(base::encode_record(rhythm)));
}
std::map<std::string, shared::metric_ruler::MetricRulerData> stored_rulers(const PdfViewerApp& app) {
  return stored(app).metric_rulers;
}
std::optional<shared::metric_ruler::CustomRhythm> stored_rhythm(const PdfViewerApp& app, const std::string& ruler) {
  // The map is kept in a local because the iterator below has to outlive the temporary state.
  const auto rhythms = stored(app).metric_ruler_rhythms;
  const auto it = rhythms.find(ruler);
  if (it == rhythms.end()) return std::nullopt;
  return it->second;
}

std::map<std::string, shared::violin_stamp::ViolinStampData> stored_violin_stamps(const PdfViewerApp& app) {
  return stored(app).violin_stamps;
}
std::map<std::string, shared::piano_stamp::PianoStampData> stored_piano_stamps(const PdfViewerApp& app) {
  return stored(app).piano_stamps;
}

// with_records has no case for piano marks, so a count of them comes from the size of this map.
std::map<std::string, shared::piano_keyboard::PianoMarkData> stored_piano_marks(const PdfViewerApp& app) {
  return stored(app).piano_marks;
}

void write_violin_fingerboard(PdfViewerApp& app, const shared::violin_fingerboard::ViolinFingerboardData& d) {
  write_from_elsewhere(app, tools::kinds::fingerboard, d);
}

void write_piano_keyboard(PdfViewerApp& app, const shared::piano_keyboard::PianoKeyboardData& d) {
  write_from_elsewhere(app, tools::kinds::keyboard, d);
}

// Reads the document's map directly instead of going through stored(). No transaction, no map, no
// entry for the id and a value that is not bytes all give nullopt; an entry with zero bytes gives
// an empty vector instead.
std::optional<std::vector<std::uint8_t>> shared_mask_state(PdfViewerApp& app, const std::string& id) {
  auto txn = app.annotations->doc->transact();
  auto map = app.annotations->doc->get_map("mask_states_map");
  if (!txn || !map) return std::nullopt;
  const auto* value = map->get(*txn, id);
  if (!value || !value->is_bytes()) return std::nullopt;
  const auto& b = value->as_bytes();
  return std::vector<std::uint8_t>(b.begin(), b.end());
}

}  // namespace client::app::instrument_testing
