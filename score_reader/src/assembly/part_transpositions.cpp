#include "score_reader/src/assembly/run.hpp"

#include <optional>
#include <string>
#include <vector>

#include "score_reader/src/assembly/transpose.hpp"

namespace score_reader::assembly::stages {

void transpositions(Run& run) {
  std::vector<std::optional<int32_t>> keys;
  for (std::size_t i = 0; i < run.parts.size(); ++i) {
    std::optional<int32_t> key = run.answer_only && i < run.first_keys.size() ? run.first_keys[i] : std::nullopt;
    for (const musicxml::PartBar& b : run.parts[i].bars)
      if (b.key) {
        key = b.key;
        break;
      }
    keys.push_back(key);
  }
  auto decisions = decide(
      run.names.size() >= run.parts.size()
          ? std::vector<std::optional<std::string>>(run.names.begin(), run.names.begin() + long(run.parts.size()))
          : run.names,
      keys);
  // A part named for a transposing instrument is printed at its written pitch whichever program
  // engraved it: a "Clarinet in Bâ­" part sounds a tone below its page.
  for (std::size_t i = 0; i < decisions.size() && i < run.parts.size(); ++i) {
    const Decision& d = decisions[i];
    if (d.kind == Named::Kind::Shifted)
      run.parts[i].transposition = musicxml::Transposition{d.shift.diatonic, d.shift.chromatic, d.shift.octave};
    run.parts[i].transposition_unknown = d.kind == Named::Kind::Undetermined;
  }
}

}  // namespace score_reader::assembly::stages
