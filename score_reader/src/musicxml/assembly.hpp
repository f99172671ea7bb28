#pragma once
// What the export asks of the assembly of page readings into a written score, of the form and
// play-order reading, and of the bar index: one interface, so that the export can be tested
// with assemblies of its own.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "score_reader/src/frac.hpp"
#include "score_reader/src/musicxml/model.hpp"
#include "score_reader/src/musicxml/why.hpp"
#include "score_reader/src/notation/page.hpp"

namespace score_reader::musicxml {

using Pages = std::vector<notation::PageNotation>;

// One staff bar of the read score: page, staff and the bar's left edge.
struct BarKey {
  std::size_t page = 0;
  std::size_t staff = 0;
  float x = 0;
  friend bool operator==(const BarKey&, const BarKey&) = default;
  // Exact order over (page, staff, bit pattern of x), for the report's maps.
  friend bool operator<(const BarKey& a, const BarKey& b);
  // The match of a user record or a measure: same page and staff, x within 1e-4.
  bool near(std::size_t page, std::size_t staff, float x) const;
};

// A system line that no part matches.
struct DroppedSystem {
  std::size_t page = 0;
  std::size_t first_staff = 0;
  std::size_t staves = 0;
  std::size_t bars = 0;
  float x = 0;
  friend bool operator==(const DroppedSystem&, const DroppedSystem&) = default;
};

struct StaffLayout {
  std::optional<std::size_t> staves;  // staves of the score's main layout
  std::vector<DroppedSystem> dropped;
};

// The marks of the pages anchored to notes, handed back to the assembly as they came.
struct AnchoredMarks {
  std::vector<std::string> slurs, lyrics, articulations, dynamics, chords, hairpins;
};

// A written bar index and a staff position inside it.
using StaffAt = std::pair<std::size_t, std::size_t>;  // (staff position, written bar)

struct Assembled {
  Model model;
  std::vector<std::vector<BarKey>> written;  // per written bar, its staff bars top first
  std::vector<std::size_t> with_withheld;    // written bars that have a withheld staff bar
  std::set<StaffAt> withheld;
  std::set<StaffAt> adjusted;
  std::map<StaffAt, Frac> padded;
  std::map<std::size_t, Why> why;
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> staff_places;  // per part: (page, staff)
};

struct AssemblyFailure {
  std::vector<std::string> places;
  std::string reason;
};

using KeepFilter = std::function<bool(const BarKey&)>;

struct MovementStart {
  std::vector<uint8_t> cues;  // 0 heading, 1 final barline before, 2 numbering restarts, 3 indent
  std::size_t page = 0;
  std::size_t staff = 0;
  std::optional<std::string> title;
};

class Assembly {
 public:
  virtual ~Assembly() = default;
  virtual std::variant<Assembled, AssemblyFailure> assemble(const Pages& pages, bool assembly_switch,
                                                            const KeepFilter& keep,
                                                            const AnchoredMarks& marks) const = 0;
  // The parts the pages are built into, with their names, transpositions and staff places, every
  // bar withheld and none written: the model's parts hold no bar.
  virtual std::variant<Assembled, AssemblyFailure> parts_only(const Pages& pages) const = 0;
  // Nothing when the pages can be built into parts, else the reason.
  virtual std::optional<std::string> build_failure(const Pages& pages) const = 0;
  virtual StaffLayout layout(const Pages& pages) const = 0;
  virtual AnchoredMarks anchored(const Pages& pages) const = 0;
  // Cleaning steps: the changed pages, or nothing when nothing changed.
  virtual std::optional<Pages> without_slivers(const Pages& pages) const = 0;
  // Every page with its multi-bar rests expanded, or nothing when no measure is one.
  virtual std::optional<Pages> with_multirests_expanded(const Pages& pages) const = 0;
  // Every page with the two pieces of each bar cut by a line's end as one bar, or nothing when
  // no bar is cut.
  virtual std::optional<Pages> with_cut_bars_joined(const Pages& pages) const = 0;
  virtual std::optional<Pages> with_hidden_staves(const Pages& pages) const = 0;
  // Bars that cannot be written alone, rounded readings, notes timed from by-eye positions.
  virtual std::optional<Why> unwritable_alone(const notation::MeasureMusic& m) const = 0;
  virtual std::optional<notation::MeasureMusic> rounded(const notation::MeasureMusic& m) const = 0;
  virtual std::optional<notation::MeasureMusic> from_eye(const base::SlimList<notation::EyeNote>& notes,
                                                         Frac expected) const = 0;
  // Form reading.
  virtual std::vector<MovementStart> movement_starts(const Pages& pages) const = 0;
  virtual std::optional<std::string> first_heading(const Pages& pages) const = 0;
  virtual std::optional<std::string> first_title(const Pages& pages) const = 0;
  virtual std::optional<std::size_t> bar_under(const notation::PageNotation& page, std::size_t staff,
                                               float x) const = 0;
  // The printed bar number of a page's measure, when the bar index knows it.
  virtual std::optional<uint64_t> printed_number(const Pages& pages, std::size_t page, std::size_t measure) const = 0;
};

// The score reader's assembly: page readings into parts, bars and voices.
const Assembly& score_assembly();

// A place that keeps a score from being written, in words: "page 2, staff 1, bar at 0.412:
// the notes do not add up to the time signature".
std::string place_words(std::size_t page, std::size_t staff, float x, const Why& why);

}  // namespace score_reader::musicxml
