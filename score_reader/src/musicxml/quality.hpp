#pragma once
// The grading of a reading before anything is written: a tier for every staff bar and written
// bar, the bars left out and why, the notes on bars in doubt, and the errors of an export.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "score_reader/src/musicxml/assembly.hpp"
#include "score_reader/src/musicxml/options.hpp"

namespace score_reader::musicxml {

// A fix of one read note, found by its head.
struct PitchEdit {
  std::size_t page = 0;
  float x = 0, y = 0;
  std::optional<float> end_x;
  bool remove = false;
  int8_t semitones = 0;
  std::optional<Frac> length;
  std::optional<float> moved_to;  // the head moved to this height
};

// A note the user added to a bar.
struct AddedNote {
  std::size_t page = 0;
  std::size_t staff = 0;
  float bar_x = 0;
  Frac onset;
  Frac length;
  float x = 0, y = 0;
  uint8_t midi = 60;
};

struct ManualEdits {
  std::vector<PitchEdit> pitch_edits;
  std::vector<AddedNote> added_notes;
  std::vector<BarKey> confirmed;
};

struct LeftOut {
  std::size_t bar = 0;  // written-bar index
  std::size_t page = 0;
  std::size_t staff = 0;
  float x = 0;
  Why why;
};

struct HiddenBar {
  std::size_t bar = 0;
  std::size_t staff = 0;  // position in the written bar's staff bars
};

struct BarTally {
  std::size_t bars = 0;
  std::size_t qualifying = 0;
  float percent = 0;
  bool scanned = false;
};

struct FlaggedBar {
  std::vector<std::string> notes;
  std::size_t index = 0;
  uint64_t number = 0;
};

struct ExportQualities {
  Pages pages;
  std::vector<uint8_t> tiers;
  std::vector<BarKey> bar_keys;
  std::vector<LeftOut> left_out;
  std::vector<HiddenBar> hidden;
  AnchoredMarks marks;
  std::vector<DroppedSystem> dropped;
  std::vector<std::pair<BarKey, std::string>> doubt_notes;
  std::map<BarKey, uint8_t> staff_tiers;
  std::map<BarKey, Frac> short_bars;
  std::map<BarKey, std::size_t> bar_of;
  bool scanned = false;
  // Why the score could not be assembled, with the places assembly names, when it could not: the
  // report then has no written bars, and the export says where instead of finding no music.
  std::optional<AssemblyFailure> unwritable;
  // The assembly the report was made with; the selected model assembles with it again.
  const Assembly* assembly = &score_assembly();

  // The bars written and the bars of the lines left out, and of them those that qualify.
  BarTally tally(uint8_t threshold) const;
  BarTally lucky_tally() const;
  std::size_t bars_in_view() const;
  std::vector<std::pair<std::size_t, std::string>> doubts() const;
  // Per dropped line: (found, written bar it is placed before, the line).
  std::vector<std::tuple<bool, std::size_t, DroppedSystem>> dropped_at() const;
};

std::string dropped_words(const DroppedSystem& d, bool after);

// Errors of an export, each with the text shown after "Nothing exported: ".
struct ExportError {
  enum class Kind : uint8_t { Scanned, TooFew, NothingQualifies, Unwritable } kind = Kind::NothingQualifies;
  BarTally tally;                   // TooFew
  std::vector<std::string> places;  // Unwritable
  // Unwritable: a broken model's sentence, when there are no places; NothingQualifies: what the
  // page selection selects nothing of, when that is why.
  std::string detail;
  std::string text() const;
  static ExportError scanned_doc() { return {Kind::Scanned, {}, {}, {}}; }
  static ExportError nothing() { return {Kind::NothingQualifies, {}, {}, {}}; }
};

template <class T>
using Exported = std::variant<T, ExportError>;

// The reading chosen for one staff bar, and its tier.
struct Chosen {
  notation::MeasureMusic music;
  uint8_t tier = 0;
};

std::optional<Chosen> choose(const Pages& pages, std::size_t page, const notation::Measure& m, ExportSourceLayer layer,
                             const ManualEdits& edits, bool lucky, const Assembly& assembly = score_assembly());
notation::MeasureMusic respelled(const Pages& pages, std::size_t page, const notation::Measure& m,
                                 notation::MeasureMusic reading);
int32_t step_of(uint8_t midi, const notation::Key& key);
uint8_t free_voice(std::span<const notation::NoteEvent> notes, Frac onset, Frac dur);
void revoiced_beside(base::SlimList<notation::NoteEvent>& notes, std::span<const notation::NoteEvent> beside);
// The length of the whole-bar rest an empty bar may take, if any.
std::optional<Frac> blank_beside(const Pages& pages, std::size_t page, const notation::Measure& m);

// The readings tidied for grading: slivers dropped, multi-bar rests expanded, barlines of a
// system's staves made to agree, hidden staves filled in. Nothing when nothing changed.
std::optional<Pages> cleaned(const Pages& pages, const Assembly& assembly = score_assembly());
std::optional<Pages> aligned(const Pages& pages);
// One page with its systems' barlines made to agree; nothing when nothing changed.
std::optional<notation::PageNotation> aligned_page(const notation::PageNotation& page);
std::optional<Pages> prepared(const Pages& pages, const Assembly& assembly = score_assembly());
std::optional<std::string> readiness(const Pages& pages, const Assembly& assembly = score_assembly());
std::map<std::pair<std::size_t, std::size_t>, int> sounding_shifts(const Pages& pages,
                                                                   const Assembly& assembly = score_assembly());

ExportQualities qualities_as(const Pages& pages, ExportSourceLayer layer, const ManualEdits& edits, bool scanned,
                             bool lucky, const Assembly& assembly = score_assembly());
inline ExportQualities qualities(const Pages& pages, ExportSourceLayer layer, const ManualEdits& edits, bool scanned,
                                 const Assembly& assembly = score_assembly()) {
  return qualities_as(pages, layer, edits, scanned, false, assembly);
}
inline ExportQualities qualities_lucky(const Pages& pages, ExportSourceLayer layer, const ManualEdits& edits,
                                       bool scanned, const Assembly& assembly = score_assembly()) {
  return qualities_as(pages, layer, edits, scanned, true, assembly);
}

// The reading of one measure as the user left it, when it is fully trusted (tier 100).
std::optional<notation::MeasureMusic> as_left(const Pages& pages, std::size_t page, std::size_t measure,
                                              const ManualEdits& edits, const Assembly& assembly = score_assembly());

std::vector<std::pair<std::size_t, std::optional<std::string>>> written_starts(const ExportQualities& report);
std::vector<std::optional<std::string>> movements(const ExportQualities& report);

// The model to write, chosen bar by bar under the mode and precision.
struct SelectedModel {
  Model model;
  std::vector<uint64_t> withheld;
};
Exported<SelectedModel> selected_model(const ExportQualities& report, const MusicXmlExportOptions& options);
struct MusicXmlExportSummary {
  std::string musicxml;
};
Exported<MusicXmlExportSummary> export_selected(const ExportQualities& report, const MusicXmlExportOptions& options);
std::vector<FlaggedBar> flagged(const ExportQualities& report, const MusicXmlExportOptions& options);
Exported<std::vector<uint8_t>> export_midi(const ExportQualities& report, const MusicXmlExportOptions& options);

// A bar listed in the export dialog, with why.
struct LeftOutBar {
  std::string text;
  uint64_t number = 0;
  std::size_t page = 0;  // 1-based
  std::size_t staff = 0;
  std::size_t position = 0;  // 1-based along its staff; 0 when not found
  friend bool operator==(const LeftOutBar&, const LeftOutBar&) = default;
};

std::string reason(const Why& why);
std::string_view short_text(notation::Unplayable r);
std::vector<LeftOutBar> left_out(const Pages& pages, const ExportQualities& report, uint8_t precision_percent,
                                 bool lucky);
std::vector<LeftOutBar> flagged_rows(const Pages& pages, const ExportQualities& report,
                                     const MusicXmlExportOptions& options);
std::string left_out_row(const LeftOutBar& bar);

}  // namespace score_reader::musicxml
