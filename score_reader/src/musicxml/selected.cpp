// The model that is written, chosen bar by bar under the export mode and the precision, with the
// notes on bars in doubt (its MusicXML and MIDI exports are in selected_export.cpp).
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "score_reader/src/musicxml/quality.hpp"
#include "score_reader/src/musicxml/writer.hpp"

namespace score_reader::musicxml {

namespace {

// Looks for chords on the sounding notes themselves, including chords held over, since a held
// chord may be present where s.chord is not set.
bool any_chord(const Model& m) {
  for (const Part& p : m.parts)
    for (const PartBar& b : p.bars)
      for (const Voice& v : b.voices)
        for (const Event& e : v)
          for (const Sounding& s : e.notes)
            if (s.chord || !s.held_chords.empty()) return true;
  return false;
}

}  // namespace

// Refusals come first, from the broadest to the narrowest: a scan, a failed assembly, no passing
// staff bar, too few bars. After that the model is assembled, and padding, tempos, movement
// breaks, titles and notes are added to it in place. Bar indexes from the report are used directly
// on the model's bars, so the two must stay aligned.
Exported<SelectedModel> selected_model(const ExportQualities& report, const MusicXmlExportOptions& options) {
  if (report.scanned) return ExportError::scanned_doc();
  if (report.unwritable)
    return ExportError{ExportError::Kind::Unwritable, {}, report.unwritable->places,
                       report.unwritable->places.empty() ? report.unwritable->reason : std::string()};
  bool lucky = options.mode == ExportMode::FeelLucky;
  bool flag = options.mode == ExportMode::FlagAndAnnotate;
  uint8_t percent = options.precision.percent;
  // Lucky mode ignores the precision and takes whatever has a tier above 0.
  uint8_t threshold = lucky ? 1 : percent;
  // The bars of the lines no part holds count as bars not written, as the summary counts them.
  const BarTally tally = report.tally(threshold);
  const std::size_t n = tally.bars, q = tally.qualifying;
  auto passes = [&](uint8_t t) { return t != 0 && t >= threshold; };
  if (std::none_of(report.staff_tiers.begin(), report.staff_tiers.end(), [&](auto& kv) { return passes(kv.second); }))
    return ExportError::nothing();
  // Compares in whole numbers to avoid rounding at the limit: 18 of 20 bars at 90 percent is 1800
  // against 1800 and is accepted, while 17 gives 1700 and is refused. No bars at all is refused
  // too.
  if (options.mode == ExportMode::StrictReject && (n == 0 || q * 100 < std::size_t(percent) * n)) {
    ExportError e{ExportError::Kind::TooFew, {n, q, n == 0 ? 0.0f : float(q) / float(n) * 100.0f, false}, {}, {}};
    return e;
  }
  auto assembled = report.assembly->assemble(
      report.pages, options.assembly_switch,
      [&](const BarKey& k) {
        // A bar without a recorded tier counts as not passing.
        auto it = report.staff_tiers.find(k);
        return it != report.staff_tiers.end() && passes(it->second);
      },
      report.marks);
  if (assembled.index() == 1) {
    const AssemblyFailure& f = std::get<1>(assembled);
    return ExportError{ExportError::Kind::Unwritable, {}, f.places, f.places.empty() ? f.reason : std::string()};
  }
  Assembled& a = std::get<0>(assembled);
  SelectedModel out;
  Model& m = a.model;
  // with_withheld holds bar indexes, while the list handed on holds bar numbers, which the writer
  // prints and keep_movement translates.
  for (std::size_t w : a.with_withheld)
    if (!m.parts.empty() && w < m.parts[0].bars.size()) out.withheld.push_back(m.parts[0].bars[w].number);
  // Cleared first so that the report's short_bars alone decides which bars count as padded.
  for (Part& p : m.parts)
    for (PartBar& b : p.bars) b.padded_from.reset();
  for (std::size_t j = 0; j < a.written.size(); ++j)
    for (std::size_t k = 0; k < a.written[j].size() && k < m.parts.size(); ++k) {
      // Mind the order of the indexes: written is bar first and then staff, withheld is staff
      // first and then bar. A withheld staff holds a rest, not a short reading, so it is not
      // marked as padded.
      if (a.withheld.count({k, j}) || j >= m.parts[k].bars.size()) continue;
      auto it = report.short_bars.find(a.written[j][k]);
      if (it != report.short_bars.end()) m.parts[k].bars[j].padded_from = it->second;
    }
  // The tempo marks printed over the bars written: their words and metronome marks.
  for (std::size_t j = 0; j < a.written.size(); ++j)
    for (std::size_t k = 0; k < a.written[j].size() && k < m.parts.size(); ++k) {
      const BarKey& key = a.written[j][k];
      auto it = report.staff_tiers.find(key);
      if (it == report.staff_tiers.end() || !passes(it->second) || key.page >= report.pages.size()) continue;
      const auto& page = report.pages[key.page];
      for (const auto& t : page.tempos) {
        if (t.staff != key.staff || j >= m.parts[k].bars.size()) continue;
        auto under = report.assembly->bar_under(page, key.staff, t.x);
        // The tempo belongs to this bar only if the measure found under it starts at the key's x;
        // the small tolerance allows for float differences. Without this test each bar of the
        // staff would receive the mark.
        if (!under || *under >= page.measures.size() || std::fabs(page.measures[*under].x0 - key.x) >= 1e-4f) continue;
        BarTempo tempo{t.words, std::nullopt};
        if (t.metronome)
          tempo.metronome = Metronome{std::string(t.metronome->unit.view()), t.metronome->dots, t.metronome->per_minute};
        m.parts[k].bars[j].tempos.push_back(std::move(tempo));
      }
    }
  auto starts = written_starts(report);
  // The break is set on each staff so that they agree, and a page break replaces a system break.
  // The heading goes on the first staff alone, so it appears once.
  for (const auto& [w, title] : starts) {
    for (Part& p : m.parts)
      if (w < p.bars.size()) {
        p.bars[w].new_page = true;
        p.bars[w].new_system = false;
      }
    if (!m.parts.empty() && w < m.parts[0].bars.size()) m.parts[0].bars[w].heading = title;
  }
  // In a score with several movements the first title names a movement. The work title then stays
  // as assembled, and if that is unset the writer falls back to options.title.
  if (!starts.empty())
    m.movement_title = report.assembly->first_title(report.pages);
  else
    m.work_title = report.assembly->first_title(report.pages);
  if (lucky || flag) {
    m.lucky = lucky;
    auto doubts = report.doubts();
    auto dropped = report.dropped_at();
    bool chords = any_chord(m);
    std::size_t annotated = 0;
    std::size_t bars = m.parts.empty() ? 0 : m.parts[0].bars.size();
    for (std::size_t i = 0; i < bars; ++i) {
      // A bar beyond the report's tiers is treated as tier 0, so it gets a note instead of passing
      // as checked.
      uint8_t tau = i < report.tiers.size() ? report.tiers[i] : 0;
      bool padded = std::any_of(m.parts.begin(), m.parts.end(),
                                [&](const Part& p) { return i < p.bars.size() && p.bars[i].padded_from; });
      std::vector<std::string> notes;
      // One note at most comes from this chain, the most serious first: withheld, then padded,
      // then merely unverified. A padded bar at tier 100 gets none.
      if (std::find(a.with_withheld.begin(), a.with_withheld.end(), i) != a.with_withheld.end()) {
        std::size_t staves = m.parts.size();
        std::size_t held = 0;
        // Counts the staves withheld in this bar: 2 of 2 means the whole bar is a rest, 1 of 2
        // means only some staves are.
        for (std::size_t k = 0; k < staves; ++k) held += a.withheld.count({k, i});
        bool all = held >= staves;
        if (flag)
          notes.emplace_back(all ? "unverified bar withheld, written as a rest"
                                 : "unverified bar withheld on some staves, written as rests");
        else
          notes.emplace_back(all ? "nothing read, written as a rest" : "nothing read on some staves, written as rests");
      } else if (padded && tau < 100) {
        notes.push_back(flag ? fmt::format("bar read short, padded with rests to fill the meter ({}% tier)", tau)
                             : std::string("read short, padded with rests"));
      } else if (tau < 100) {
        notes.push_back(flag ? fmt::format("unverified reading ({}% tier)", tau) : std::string("reading not checked"));
      }
      for (const auto& [w, text] : doubts)
        if (w == i) notes.push_back(text);
      for (const auto& [found, at, line] : dropped) {
        if (found && at == i) notes.push_back(dropped_words(line, false));
        // A line with no bar after it is noted on the last bar, worded as "after this bar".
        if (!found && i + 1 == bars) notes.push_back(dropped_words(line, true));
      }
      // Notes about the whole score hang on the first bar, so that bar can be annotated even when
      // its own tier is 100.
      if (i == 0) {
        for (const Part& p : m.parts)
          if (p.transposition_unknown)
            notes.push_back(
                fmt::format("instrument transposition unknown ({}), pitches as written", p.name.value_or("unnamed")));
        if (chords) {
          notes.emplace_back(flag ? "chord symbols read, not checked (in amber)" : "chord symbols read, not checked");
          for (Part& p : m.parts)
            for (PartBar& b : p.bars) b.unchecked_chords = flag;
        }
        for (const Part& p : m.parts)
          if (p.has_drum_heads())
            notes.push_back(
                fmt::format("drum instruments not identified ({}): notes at their printed places, played as a snare",
                            p.name.value_or("unnamed")));
      }
      const PartBar& lead = m.parts[0].bars[i];
      // Reports an unwritten ending once, at the first bar of its run: if bars 5 and 6 both read
      // ending 1, only bar 5 gets the note.
      if (!lead.endings_read.empty() && !lead.ending_start &&
          (i == 0 || m.parts[0].bars[i - 1].endings_read != lead.endings_read))
        notes.push_back(fmt::format("ending {} read here, not written (under the precision bar)",
                                    fmt::join(lead.endings_read, ", ")));
      // A note that no letter can spell is written as a rest of its length; say so.
      for (const Part& p : m.parts)
        if (i < p.bars.size() && !spellable(p.bars[i])) {
          notes.emplace_back("a note that cannot be spelled is written as a rest");
          break;
        }
      // Stored on the first staff in both modes, because lucky_note and flagged read the doubts
      // there.
      m.parts[0].bars[i].doubts = notes;
      if (flag) {
        if (!notes.empty()) {
          ++annotated;
          m.parts[0].bars[i].words = fmt::format("Tessaline: {}", fmt::join(notes, "; "));
          for (Part& p : m.parts)
            if (i < p.bars.size()) {
              // Annotated bars are numbered 1, 2, 3 in order, separately from their bar numbers,
              // with the same mark on each staff. in_doubt follows the tier alone, so a tier 100
              // bar with a note is marked but not in doubt.
              p.bars[i].rehearsal = static_cast<uint32_t>(annotated);
              p.bars[i].in_doubt = tau < 100;
            }
        } else {
          m.parts[0].bars[i].words.reset();
          for (Part& p : m.parts)
            if (i < p.bars.size()) {
              p.bars[i].rehearsal.reset();
              p.bars[i].in_doubt = false;
            }
        }
      }
    }
  }
  out.model = std::move(m);
  return out;
}

}  // namespace score_reader::musicxml
