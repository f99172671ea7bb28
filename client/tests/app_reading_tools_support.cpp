// What the application tests of the tools that lean on the score's reading, and the verdict tests,
// read and set of the running application's passage audition and board, declared in
// app_reading_tools_support.hpp and app_audition_passage_access.hpp: only this file reads the
// instrument tools' and the passage audition's states.
#include "client/tests/app_reading_tools_support.hpp"

#include "client/tests/app_audition_passage_access.hpp"

#include "client/src/app/app.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/tools/verdict_rows.hpp"

namespace client::app::documents_test {

namespace {
// Gives tests access to the passage audition, which hangs off the board's instrument tools. Some
// functions copy what a test checks into plain values, so later frames do not alter what was read;
// others return references into the live state, through which a test changes what the next frame
// sees. The pointers on the way are followed unchecked, so the board's tools must exist before a
// call. A ready-made passage with doubtful bars can also be installed without running a selection.
const instrument_frame::PassageAudition& audition(const PdfViewerApp& app) { return *app.board->tools->instruments->audition_passage; }
}  // namespace

const tools::AuditionInput& audition_input(const PdfViewerApp& app) { return app.board->tools->page.audition; }

std::vector<ShownButton> shown_row_buttons(ImGuiContext* gui) {
  namespace av = tools::audition_verdict;
  std::vector<ShownButton> out;
  // Thumbs are added before the fixes, so the list is grouped by kind and not by bar. A verdict
  // other than Up is listed as ThumbDown.
  for (const av::ShownThumb& t : av::shown_thumbs(gui))
    out.push_back({t.verdict == av::Verdict::Up ? ShownButton::Kind::ThumbUp : ShownButton::Kind::ThumbDown, t.bar,
                   {t.rect.x0, t.rect.y0, t.rect.x1, t.rect.y1}, t.staff});
  for (const av::ShownFix& f : av::shown_fixes(gui))
    out.push_back({ShownButton::Kind::Fix, f.bar, {f.rect.x0, f.rect.y0, f.rect.x1, f.rect.y1}, f.staff});
  return out;
}

std::optional<PassageView> audition_passage(const PdfViewerApp& app) {
  const auto& p = audition(app).passage;
  if (!p) return std::nullopt;
  // Only the number of unreadable bars is copied, not the bars themselves.
  return PassageView{p->playable, p->refusal, p->bpm, p->label, p->unreadable.size()};
}
bool audition_waiting(const PdfViewerApp& app) { return audition(app).waiting.has_value(); }
bool audition_has_player(const PdfViewerApp& app) { return audition(app).player != nullptr; }
// Dereferences the player, so check audition_has_player first.
float audition_player_elapsed(const PdfViewerApp& app) { return audition(app).player->elapsed_secs(); }
std::optional<float> audition_player_sound_end(const PdfViewerApp& app) {
  audio::ScorePlayer& player = *audition(app).player;
  // A single snapshot supplies both the finished flag and the end, so the two belong to the same
  // moment. The end is divided by the sample rate: 96000 at a rate of 48000 gives 2 seconds.
  const audio::PcmCursor c = player.snapshot();
  if (!c.finished) return std::nullopt;
  return static_cast<float>(c.held_end()) / static_cast<float>(player.sample_rate());
}
bool tape_has_player(const PdfViewerApp& app) { return audition(app).tape_player != nullptr; }

namespace au = ::client::tools::audition;
namespace av = ::client::tools::audition_verdict;

namespace {

au::UnreadableBar doubtful(std::uint32_t staff, std::uint32_t bar, bool fill = true) {
  au::UnreadableBar b;
  b.reason = "does_not_fill";
  // With fill false the field keeps its default, which gives a doubtful bar that has no partial
  // notes to offer.
  if (fill) b.fill = "partial_notes";
  b.staff = staff;
  b.bar = bar;
  b.x0 = 0.5f;
  b.x1 = 0.9f;
  b.staff_top = 0.1f;
  b.staff_bottom = 0.15f;
  // Halfway between x0 and x1, so the culprit lies inside the bar.
  b.culprit_x = 0.7f;
  b.detected = {{65, "F4", "0/1", "1/2", 0, 0.6f, 0.12f}};
  b.detected_label = "F4";
  return b;
}

}  // namespace

// Returns the optional itself, so a test can edit the passage, replace it or reset it to none.
std::optional<shared::audition::AuditionPassage>& played_passage(PdfViewerApp& app) {
  return app.board->tools->instruments->audition_passage->passage;
}

shared::audition_room::AuditionAudience& audition_audience(PdfViewerApp& app) {
  return app.board->tools->instruments->audition_passage->audience;
}

std::optional<::client::tools::audition_verdict::RowsNote>& verdict_note(PdfViewerApp& app) {
  return app.board->tools->instruments->audition_passage->verdict_note;
}

// Staff and bar are copied even when the mark is off, so look at the first field before using
// them.
MarkedBar marked_bar(const PdfViewerApp& app) {
  const auto& f = app.board->tools->instruments->audition_passage->focused_bar;
  return {f.on, f.staff, f.bar};
}

void put_played_passage(PdfViewerApp& app) {
  shared::audition::AuditionPassage p;
  p.page = 0;
  p.rect = {0.1f, 0.05f, 0.95f, 0.3f};
  p.playable = true;
  // Bar 2 appears on both staves, so code that matches by bar number alone would confuse the two;
  // bar 3 on staff 1 is the one without a fill.
  p.unreadable = {doubtful(0, 2), doubtful(1, 2), doubtful(1, 3, false)};
  played_passage(app) = p;
  // Built from the reading as it stands: the audition keeps it until that changes.
  app.board->tools->instruments->audition_passage->reading_stamp = bar_fixer::audition_reading_stamp(app);
}

}  // namespace client::app::documents_test
