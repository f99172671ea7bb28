#pragma once
// The MusicXML 4.0 partwise text of a written score: the document frame, each measure and each
// note, with XML escaping of every text that comes from the reading or the user.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/src/result.hpp"
#include "score_reader/src/musicxml/model.hpp"
#include "score_reader/src/musicxml/options.hpp"

namespace score_reader::musicxml {

// XML escaping of free text: the five markup characters become entities, control characters
// other than tab, line feed and carriage return are dropped, everything else is kept.
std::string escape(std::string_view text);

// The staff ranges that become MusicXML parts, in order.
std::vector<StaffRange> written_parts(const Model& model);

// The sentence naming the first broken invariant of the model that `write` relies on, if any:
// groups inside the staves, every staff of a written part as long as its first, positive
// divisions.
std::optional<std::string> model_fault(const Model& model);

// The whole document; a model that breaks an invariant gives its sentence instead.
base::Result<std::string> write(const Model& model, const MusicXmlExportOptions& options,
                                const std::vector<uint64_t>& withheld);

// The summary footnote of an "I Feel Lucky" export.
std::string lucky_note(const Model& model);

// One measure of a written part: the bars of its staves (top first) and those of the previous
// measure (empty for the first).
void measure(std::string& out, const std::vector<const PartBar*>& bars, const std::vector<const PartBar*>& previous,
             uint32_t divisions, const std::optional<Transposition>& transposition,
             const std::optional<std::string>& footnote);

void jump(std::string& out, Jump j, JumpUntil until, bool opening);
void clef_xml(std::string& out, Clef clef, uint8_t line, bool several_staves, std::size_t staff);

// A pitch spelled on its letter: letter index (0 = C .. 6 = B), alteration -2..2, octave -1..9.
struct Spelled {
  int letter = 0;
  int alter = 0;
  int octave = 4;
};
// Nothing when the pitch lies more than two semitones from its letter's natural in every octave.
std::optional<Spelled> spell(int32_t step_number, int midi);
// Whether every note and grace note of a bar can be spelled.
bool spellable(const PartBar& bar);

// The alteration of each letter C..B under a key of `fifths`.
std::array<int, 7> key_alterations(int32_t fifths);
// The alteration of each letter in the bar's key, a key of no standard fifths included.
std::array<int, 7> key_alterations(const PartBar& bar);

// (voice index, event index, note index) -> alteration to print as an accidental.
std::map<std::tuple<std::size_t, std::size_t, std::size_t>, int> accidentals(const PartBar& bar);

// Per event of a voice, its (level, piece) beam marks.
std::vector<std::vector<std::pair<int, std::string>>> beams(const Voice& voice, uint32_t beats, uint32_t beat_type);

// Length in whole notes as divisions per quarter, remainder dropped.
uint64_t in_divisions(Frac length, uint32_t divisions);

}  // namespace score_reader::musicxml
