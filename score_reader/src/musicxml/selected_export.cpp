// The MusicXML and MIDI exports of the model that is written (selected.cpp chooses it), and the
// bars in doubt that it flags.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "score_reader/src/musicxml/midi.hpp"
#include "score_reader/src/musicxml/quality.hpp"
#include "score_reader/src/musicxml/writer.hpp"

namespace score_reader::musicxml {

namespace {

// The bars of the movement the options ask for, numbered from 1, with its title; the whole
// model when they ask for none.
void keep_movement(const ExportQualities& report, const MusicXmlExportOptions& options, SelectedModel& s) {
  Model& m = s.model;
  auto starts = written_starts(report);
  // Movement 0 runs from the first bar to the first start. With starts at 12 and 30 in 50 bars,
  // movement 1 keeps indexes 12 to 29, renumbered 1 to 18, and movement 2 keeps 30 to 49. A number
  // past the last start leaves the model whole.
  if (options.movement && !starts.empty() && *options.movement <= starts.size()) {
    std::size_t mv = *options.movement;
    std::size_t total = m.parts.empty() ? 0 : m.parts[0].bars.size();
    std::size_t from = mv == 0 ? 0 : starts[mv - 1].first;
    std::size_t to = mv < starts.size() ? starts[mv].first : total;
    std::optional<std::string> title = mv == 0 ? report.assembly->first_heading(report.pages) : starts[mv - 1].second;
    std::vector<uint64_t> withheld;
    std::map<uint64_t, uint64_t> renumbered;
    for (Part& p : m.parts) {
      std::vector<PartBar> kept;
      for (std::size_t i = from; i < to && i < p.bars.size(); ++i) {
        // Old numbers are recorded before the bars are renumbered below; the first staff is
        // enough, as the withheld numbers were taken from it.
        if (&p == &m.parts[0]) renumbered[p.bars[i].number] = i - from + 1;
        kept.push_back(std::move(p.bars[i]));
      }
      for (std::size_t i = 0; i < kept.size(); ++i) {
        kept[i].number = i + 1;
        kept[i].implicit = false;
        kept[i].final_bar = i + 1 == kept.size();
      }
      if (!kept.empty()) {
        // The movement now opens the file, so its break would be empty, and its heading would
        // repeat the title set below.
        kept[0].new_page = false;
        kept[0].new_system = false;
        kept[0].heading.reset();
      }
      p.bars = std::move(kept);
      std::vector<std::size_t> played;
      // played holds bar indexes, so they are filtered and shifted with the bars.
      for (std::size_t i : p.played)
        if (i >= from && i < to) played.push_back(i - from);
      p.played = std::move(played);
    }
    for (uint64_t w : s.withheld)
      if (auto it = renumbered.find(w); it != renumbered.end()) withheld.push_back(it->second);
    s.withheld = std::move(withheld);
    m.movement_title = title;
  }
}

}  // namespace

// The cut must come before write, so that the printed numbers, the withheld list and the lucky
// footnote use the movement's own numbering. A fault from write travels as detail without places,
// which lets ExportError::text show it.
Exported<MusicXmlExportSummary> export_selected(const ExportQualities& report, const MusicXmlExportOptions& options) {
  auto sel = selected_model(report, options);
  if (sel.index() == 1) return std::get<1>(sel);
  SelectedModel& s = std::get<0>(sel);
  keep_movement(report, options, s);
  Model& m = s.model;
  auto text = write(m, options, s.withheld);
  if (!text) return ExportError{ExportError::Kind::Unwritable, {}, {}, text.error()};
  return MusicXmlExportSummary{std::move(*text)};
}

// Reruns the selection for the whole score, so indexes and numbers count from its first bar.
// Strict mode attaches no doubts and gives an empty list, as does a refused export. Withheld bars
// are passed over by number.
std::vector<FlaggedBar> flagged(const ExportQualities& report, const MusicXmlExportOptions& options) {
  if (options.mode == ExportMode::StrictReject) return {};
  MusicXmlExportOptions o = options;
  o.movement.reset();
  auto sel = selected_model(report, o);
  if (sel.index() == 1) return {};
  const SelectedModel& s = std::get<0>(sel);
  std::vector<FlaggedBar> out;
  if (s.model.parts.empty()) return out;
  const auto& bars = s.model.parts[0].bars;
  for (std::size_t c = 0; c < bars.size(); ++c) {
    if (bars[c].doubts.empty()) continue;
    if (std::find(s.withheld.begin(), s.withheld.end(), bars[c].number) != s.withheld.end()) continue;
    out.push_back({bars[c].doubts, c, bars[c].number});
  }
  return out;
}

// Plays the whole selected model: keep_movement is not applied, in line with options_of, which
// sets no movement for MIDI.
Exported<std::vector<uint8_t>> export_midi(const ExportQualities& report, const MusicXmlExportOptions& options) {
  auto sel = selected_model(report, options);
  if (sel.index() == 1) return std::get<1>(sel);
  return midi::write(std::get<0>(sel).model, options).bytes;
}

}  // namespace score_reader::musicxml
