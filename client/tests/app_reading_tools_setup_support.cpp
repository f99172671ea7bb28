// What the application tests of the tools that lean on the score's reading put in place in the
// running application, declared in app_reading_tools_support.hpp: the score's reading, a masking
// tape, the settings and the bar fixer's card; only this file reaches the score reader's pages,
// the tape tool, the settings and the bar fixer's state.
#include "client/tests/app_reading_tools_support.hpp"

#include <tuple>
#include <utility>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "client/src/history/history.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "score_reader/src/notation/page.hpp"

namespace client::app::documents_test {

namespace nt = score_reader::notation;

// Test helpers that put a known score reading, settings, a masking tape or a bar fixer answer into
// the running application. One helper hands over a fresh one-page reading; those that refine it
// copy the pages out, edit the first page and put the whole list back, so a reading must be in
// place before they run. Page and bar indices are not checked. The settings helpers write straight
// into the history's config, while the tape goes through the tool's own writer.
void put_two_bar_reading(PdfViewerApp& app) {
  nt::PageNotation page;
  page.size_pts = {300, 400};
  page.staves.push_back(nt::Staff{0.40f, 0.45f, 0.1f, 0.9f, 0, std::nullopt});
  const auto bar = [](float x0, std::vector<std::tuple<std::uint8_t, score_reader::Frac, float>> notes) {
    nt::MeasureMusic m;
    m.length = score_reader::Frac::make(1, 1);
    for (const auto& [midi, onset, x] : notes) {
      // The notes share the bar equally: two notes get 1/2 each, a single one gets 1/1. Onsets
      // passed in must follow the same division, or the notes overlap or leave gaps.
      m.notes.push_back({midi, onset, score_reader::Frac::make(1, static_cast<std::uint32_t>(notes.size())), 0});
      // Pushed in step with the note, so a head and its note have the same index.
      m.heads.push_back({x, 0.42f});
    }
    nt::Measure out;
    out.x0 = x0;
    // Both bars are 0.4 wide, so 0.1 to 0.5 and 0.5 to 0.9 together cover the staff exactly.
    out.x1 = x0 + 0.4f;
    out.music = nt::Ok{std::move(m)};
    return out;
  };
  page.measures = {bar(0.1f, {{60, score_reader::Frac::make(0, 1), 0.2f}, {64, score_reader::Frac::make(1, 2), 0.35f}}),
                   bar(0.5f, {{67, score_reader::Frac::make(0, 1), 0.6f}})};
  put_pages(app, {page});
}

void put_printed_fingerings(PdfViewerApp& app) {
  auto pages = read_pages(app);
  using C = nt::FingeringCategory;
  // Steps by 0.2, giving left edges 0.2, 0.4 and 0.6; boxes 0.02 wide therefore never touch.
  float x = 0.2f;
  for (const C c : {C::LeftHand, C::RightHand, C::StringNumber}) {
    nt::DetectedFingering f;
    f.category = c;
    f.rect = {x, 0.36f, x + 0.02f, 0.39f};
    f.text = c == C::LeftHand ? "2" : c == C::RightHand ? "i" : "3";
    pages[0].fingerings.fingerings.push_back(f);
    x += 0.2f;
  }
  put_pages(app, std::move(pages));
}

void make_second_bar_not_fill(PdfViewerApp& app) {
  auto pages = read_pages(app);
  nt::Measure& m = pages[0].measures[1];
  // Must come before the refusal replaces the music: std::get throws once the variant no longer
  // holds Ok.
  m.partial = std::get<nt::Ok>(m.music).music;
  m.music = nt::refusal(nt::Unplayable::DoesNotFill);
  m.expected = score_reader::Frac::make(1, 1);
  put_pages(app, std::move(pages));
}

void shorten_last_note(PdfViewerApp& app) {
  auto pages = read_pages(app);
  // Only the duration changes: the bar's length stays 1/1, leaving 3/4 silent after the note.
  // Throws if the bar has already been turned into a refusal.
  std::get<nt::Ok>(pages[0].measures[1].music).music.notes[0].dur = score_reader::Frac::make(1, 4);
  put_pages(app, std::move(pages));
}

void set_audition_tempo(PdfViewerApp& app, int bpm, float speed) {
  // The cast keeps the low 16 bits, so 65596 would be stored as 60.
  app.history->config.audition_bpm = static_cast<std::uint16_t>(bpm);
  app.history->config.audition_speed = speed;
}
void set_play_doubtful_bars(PdfViewerApp& app, bool play) { app.history->config.play_doubtful_bars = play; }
void keep_confirmed_bar(PdfViewerApp& app, const std::string& key) {
  app.history->config.audition_confirmed_bars.insert(key);
}
void play_all_hidden_bar_notes(PdfViewerApp& app) {
  app.history->config.hidden_bar_notes_limit = shared::score_audio::PlayNotesLimit::Full;
}

float armed_chord_size(const PdfViewerApp& app) { return app.tool_styles->chord_size; }
std::uint16_t metronome_bpm(PdfViewerApp& app) { return app::practice_calls::metronome(app).current_bpm(); }

void write_tape(PdfViewerApp& app, const std::string& id, std::array<float, 2> start, std::array<float, 2> end) {
  shared::masking_tape::MaskingTapeData t;
  t.id = id;
  t.author = app.local_participant_name();
  t.start = start;
  t.end = end;
  notation_tools::TapeContext c = client::instrument_steps::tape_context(client::app::instrument_calls::deps(app));
  notation_tools::write_masking_tape(c, t);
}

std::optional<FixerBar> fixer_bar(PdfViewerApp& app) {
  const auto& current = bar_fixer(app).session.target;
  if (!current) return std::nullopt;
  return FixerBar{current->page, current->measure};
}
void finish_fixer_at_its_card(PdfViewerApp& app) {
  // Replaces the whole card body, ignoring the view and leaving the layout unwritten; it stays
  // installed until something else assigns it.
  bar_fixer(app).card_body = [](const corrections::CardView&, corrections::CardLayout*) {
    corrections::CardActions r;
    r.close = true;
    return r;
  };
}

}  // namespace client::app::documents_test
