/*
 * Writes one bar of a part as a MusicXML measure, from one PartBar for each staff. The first
 * staff's bar, the lead, speaks for what the staves share: number, breaks, jumps, barlines, key
 * and time. Comparison with the previous bar decides which attributes are written, and an empty
 * previous list marks the opening bar, which gets them in full. The text is appended in the order
 * a reader of the format consumes it: left barline, attributes, directions, notes, wedges, right
 * barline. Voices and staves are written one after another, with a backup between them to return
 * to the start of the bar.
 */
#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "score_reader/src/musicxml/writer.hpp"
#include "score_reader/src/musicxml/xml_lines.hpp"

namespace score_reader::musicxml {

using namespace xml;

namespace {

// The clef in force at the end of a bar: its last clef change, else its clef.
std::optional<std::pair<Clef, uint8_t>> end_clef(const PartBar& b) {
  if (!b.clef_changes.empty()) return std::pair{b.clef_changes.back().clef, b.clef_changes.back().line};
  if (b.clef) return std::pair{*b.clef, b.clef_line};
  return std::nullopt;
}

// An ending: its numbers as the format writes them ("1, 2"); when the text read on the page says
// more than its numbers, that text is printed on the bracket.
void ending_line(std::string& out, std::string_view text, std::string_view type) {
  // Digits collect into runs and any other character closes a run; leading zeros are stripped and
  // a bare 0 is dropped. "1.3." gives the numbers "1, 3", which differ from the text, so the text
  // is printed as well; "1, 2" gives itself and needs no text.
  std::vector<std::string> numbers;
  std::string run;
  auto flush = [&] {
    while (run.size() > 1 && run.front() == '0') run.erase(run.begin());
    if (!run.empty() && run != "0") numbers.push_back(run);
    run.clear();
  };
  for (char c : text) {
    if (c >= '0' && c <= '9')
      run.push_back(c);
    else
      flush();
  }
  // A run that reaches the end of the text has no character after it to close it; without this
  // call the last number would be lost.
  flush();
  std::string number = fmt::format("{}", fmt::join(numbers, ", "));
  if (number == text)
    putf(out, "        <ending number=\"{}\" type=\"{}\"/>", number, type);
  else
    putf(out, "        <ending number=\"{}\" type=\"{}\">{}</ending>", number, type, escape(text));
}

// attrs goes into the tag as it stands, so it must start with a space and be valid XML already;
// text is escaped here.
void words_direction(std::string& out, std::string_view attrs, std::string_view text) {
  put(out, "      <direction placement=\"above\">");
  put(out, "        <direction-type>");
  putf(out, "          <words{}>{}</words>", attrs, escape(text));
  put(out, "        </direction-type>");
  put(out, "      </direction>");
}

}  // namespace

// bars must hold at least one bar, as its front is read at once. Both lists are ordered by staff,
// so that index s means the same staff in each; previous is empty only for the first bar of the
// part.
void measure(std::string& out, const std::vector<const PartBar*>& bars, const std::vector<const PartBar*>& previous,
             uint32_t divisions, const std::optional<Transposition>& transposition,
             const std::optional<std::string>& footnote) {
  const PartBar& lead = *bars.front();
  bool several = bars.size() > 1;
  bool first = previous.empty();
  putf(out, "    <measure number=\"{}\"{}>", lead.number, lead.implicit ? " implicit=\"yes\"" : "");
  // A page break implies a system break, so the page takes precedence and only one print element
  // is written.
  if (lead.new_page)
    put(out, "      <print new-page=\"yes\"/>");
  else if (lead.new_system)
    put(out, "      <print new-system=\"yes\"/>");
  for (auto& [j, until] : lead.jumps) jump(out, j, until, true);
  if (lead.repeat_start || lead.ending_start) {
    // The schema fixes the order within a barline as style, ending, repeat, which is why
    // repeat_start is tested twice around the ending.
    put(out, "      <barline location=\"left\">");
    if (lead.repeat_start) put(out, "        <bar-style>heavy-light</bar-style>");
    if (lead.ending_start) ending_line(out, *lead.ending_start, "start");
    if (lead.repeat_start) put(out, "        <repeat direction=\"forward\"/>");
    put(out, "      </barline>");
  }
  // Attributes when something changes.
  const PartBar* prev_lead = first ? nullptr : previous.front();
  // Whether a key is present is compared before its value, so neither optional is read while
  // empty.
  bool key_changed = first || (lead.key.has_value() != prev_lead->key.has_value()) ||
                     (lead.key && prev_lead->key && *lead.key != *prev_lead->key) ||
                     lead.key_alters != prev_lead->key_alters;
  bool time_changed = first || lead.beats != prev_lead->beats || lead.beat_type != prev_lead->beat_type ||
                      lead.cut_time != prev_lead->cut_time || lead.hidden_time != prev_lead->hidden_time;
  // Indexes of the staves whose clef has to be written in this bar.
  std::vector<std::size_t> clefs;
  for (std::size_t s = 0; s < bars.size(); ++s) {
    const PartBar& b = *bars[s];
    if (!b.clef) continue;
    if (first || s >= previous.size()) {
      clefs.push_back(s);
      continue;
    }
    // The comparison is with the clef the previous bar ended on, not the one it began with. If
    // that bar changed from treble to bass on its way, a bass clef here is already in force and is
    // not written again.
    auto in_force = end_clef(*previous[s]);
    if (!in_force || in_force->first != *b.clef || in_force->second != b.clef_line) clefs.push_back(s);
  }
  if (key_changed || time_changed || first || !clefs.empty()) {
    // The schema wants divisions, key, time, staves, clefs and transpose in this order. Divisions,
    // staves and transpose are written in the first bar alone and stay in force for the rest of
    // the part.
    put(out, "      <attributes>");
    if (first) putf(out, "        <divisions>{}</divisions>", divisions);
    if (key_changed && lead.key_alters) {
      // A key of no standard fifths is written step by step: its flats in the order of flats,
      // then its sharps in the order of sharps, as such signatures are printed.
      static constexpr char kSteps[] = "CDEFGAB";
      static constexpr int kFlats[7] = {6, 2, 5, 1, 4, 0, 3}, kSharps[7] = {3, 0, 4, 1, 5, 2, 6};
      put(out, "        <key>");
      for (const int* order : {kFlats, kSharps})
        for (int i = 0; i < 7; ++i) {
          const int32_t alter = (*lead.key_alters)[std::size_t(order[i])];
          // The first pass takes only negative alterations and the second only positive ones; a
          // zero is skipped in both. With B and E lowered and F raised, the steps come out as B,
          // E, F.
          if (alter == 0 || (order == kFlats) != (alter < 0)) continue;
          putf(out, "          <key-step>{}</key-step>", kSteps[order[i]]);
          putf(out, "          <key-alter>{}</key-alter>", alter);
        }
      put(out, "        </key>");
    } else if (key_changed && lead.key) {
      put(out, "        <key>");
      putf(out, "          <fifths>{}</fifths>", *lead.key);
      put(out, "        </key>");
    }
    if (time_changed) {
      std::string_view symbol = lead.cut_time ? " symbol=\"cut\"" : lead.hidden_time ? " print-object=\"no\"" : "";
      putf(out, "        <time{}>", symbol);
      putf(out, "          <beats>{}</beats>", lead.beats);
      putf(out, "          <beat-type>{}</beat-type>", lead.beat_type);
      put(out, "        </time>");
    }
    if (first && several) putf(out, "        <staves>{}</staves>", bars.size());
    for (std::size_t s : clefs) clef_xml(out, *bars[s]->clef, bars[s]->clef_line, several, s + 1);
    if (first && transposition) {
      put(out, "        <transpose>");
      putf(out, "          <diatonic>{}</diatonic>", int(transposition->diatonic));
      putf(out, "          <chromatic>{}</chromatic>", int(transposition->chromatic));
      if (transposition->octave != 0)
        putf(out, "          <octave-change>{}</octave-change>", int(transposition->octave));
      put(out, "        </transpose>");
    }
    put(out, "      </attributes>");
  }
  // The first staff that has words supplies them for the whole bar; the break keeps the staves
  // below from adding theirs.
  for (const PartBar* b : bars) {
    if (!b->words) continue;
    put(out, "      <direction placement=\"above\">");
    if (b->rehearsal) {
      put(out, "        <direction-type>");
      putf(out, "          <rehearsal>?{}</rehearsal>", *b->rehearsal);
      put(out, "        </direction-type>");
    }
    put(out, "        <direction-type>");
    putf(out, "          <words>{}</words>", escape(*b->words));
    put(out, "        </direction-type>");
    put(out, "      </direction>");
    break;
  }
  if (footnote) words_direction(out, " font-size=\"8\"", *footnote);
  if (lead.heading) words_direction(out, " font-weight=\"bold\" font-size=\"14\"", *lead.heading);
  for (std::size_t s = 0; s < bars.size(); ++s)
    for (const BarTempo& t : bars[s]->tempos) {
      // A beat unit is written only when it names a note type the format knows, and a
      // direction only when it has something to show.
      bool unit_known = t.metronome && in_table(kTypeText, t.metronome->beat_unit);
      if (t.text.empty() && !unit_known) continue;
      put(out, "      <direction placement=\"above\">");
      if (!t.text.empty()) {
        put(out, "        <direction-type>");
        putf(out, "          <words font-weight=\"bold\">{}</words>", escape(t.text));
        put(out, "        </direction-type>");
      }
      if (unit_known) {
        put(out, "        <direction-type>");
        put(out, "          <metronome>");
        putf(out, "            <beat-unit>{}</beat-unit>", t.metronome->beat_unit);
        for (int d = 0; d < t.metronome->dots; ++d) put(out, "          <beat-unit-dot/>");
        putf(out, "            <per-minute>{}</per-minute>", t.metronome->per_minute);
        put(out, "          </metronome>");
        put(out, "        </direction-type>");
      }
      // The schema places the staff after the direction types and before the sound, so this line
      // cannot move.
      out += staff_line(several, s + 1, "        ");
      // The mark's tempo in quarter notes a minute, which is what a player plays it at.
      if (auto q = t.metronome ? quarters_per_minute(*t.metronome) : std::nullopt)
        putf(out, "        <sound tempo=\"{:g}\"/>", *q);
      put(out, "      </direction>");
    }
  for (std::size_t s = 0; s < bars.size(); ++s) {
    const PartBar& b = *bars[s];
    // The accidentals are worked out once for the staff and handed to each of its voices; the
    // count of clef changes done starts again with each staff.
    auto marks = accidentals(b);
    std::size_t clefs_done = 0;
    for (std::size_t v = 0; v < b.voices.size(); ++v) {
      // The step back must equal what was written last. For the first voice of a later staff that
      // is the length of the staff above, for a further voice it is this staff's own. This relies
      // on each voice having moved the time on by its bar's full length.
      Frac back = s != 0 && v == 0 ? bars[s - 1]->length : b.length;
      if ((s != 0 || v != 0) && in_divisions(back, divisions) > 0) {
        put(out, "      <backup>");
        putf(out, "        <duration>{}</duration>", in_divisions(back, divisions));
        put(out, "      </backup>");
      }
      // Each staff gets a block of four numbers, so the second staff's first voice is 4 * 1 + 0 +
      // 1 = 5. The numbers stay distinct across staves as long as no staff has more than four
      // voices.
      std::size_t number = several ? 4 * s + v + 1 : v + 1;
      write_voice(out, b.voices[v], VoiceContext{b, divisions, number, s + 1, several, v}, marks, clefs_done);
    }
  }
  if (several) {
    for (std::size_t s = 0; s < bars.size(); ++s)
      for (const WedgeMark& w : bars[s]->wedges) write_wedge(out, w, true, s + 1);
  } else {
    for (const WedgeMark& w : lead.wedges) write_wedge(out, w, false, 1);
  }
  // The same list of jumps is walked at the head of the bar with true and here with false, so
  // jump() can tell the two ends apart.
  for (auto& [j, until] : lead.jumps) jump(out, j, until, false);
  if (lead.repeat_end || lead.ending_stop || lead.final_bar) {
    put(out, "      <barline location=\"right\">");
    // A backward repeat and the final bar share one style; an ending that merely stops here leaves
    // the style unset.
    if (lead.repeat_end || lead.final_bar) put(out, "        <bar-style>light-heavy</bar-style>");
    if (lead.ending_stop)
      ending_line(out, lead.ending_stop->number, lead.ending_stop->discontinue ? "discontinue" : "stop");
    if (lead.repeat_end) put(out, "        <repeat direction=\"backward\"/>");
    put(out, "      </barline>");
  }
  put(out, "    </measure>");
}

}  // namespace score_reader::musicxml
