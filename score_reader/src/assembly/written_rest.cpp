// The whole-bar rest written for a bar left out (run.hpp).
#include "score_reader/src/assembly/bar.hpp"
#include "score_reader/src/assembly/run.hpp"

namespace score_reader::assembly::stages {

void write_rest(const Run& run, std::size_t j, musicxml::PartBar& b) {
  b.voices = {musicxml::Voice{whole_bar_rest(run.bar_length[j])}};
}

}  // namespace score_reader::assembly::stages
