// The passage audition as the verdicts see it, declared in audition_verdict.hpp: reached through
// the board's tools; the one file of the verdicts that reads the instrument tools' state and the
// passage.
#include "client/src/app/audition_verdict.hpp"

#include <algorithm>

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_tools.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/app/passage_audition_state.hpp"

namespace client::app::audition_verdict {

namespace bv = shared::bar_verdict;
namespace au = notation_tools::audition;

namespace {

// Every function below reaches the audition through this one, so a missing board, missing tools or
// a missing audition all end in the same null.
PassageAudition* audition(const PdfViewerApp& app) {
  return app.board && app.board->tools ? app.board->tools->instruments->audition_passage.get() : nullptr;
}
const shared::audition::AuditionPassage* passage(const PdfViewerApp& app) {
  const PassageAudition* a = audition(app);
  return a && a->passage ? &*a->passage : nullptr;
}

}  // namespace

// Nothing is returned without a passage, which keeps that case apart from page 0.
std::optional<std::uint16_t> passage_page(const PdfViewerApp& app) {
  const shared::audition::AuditionPassage* p = passage(app);
  if (!p) return std::nullopt;
  return static_cast<std::uint16_t>(p->page);
}

// Returns a copy of the bar, so the caller may keep it after the passage has been replaced. A bar
// that was read without trouble is not in the list and gives nothing.
std::optional<au::UnreadableBar> passage_bar(const PdfViewerApp& app, std::uint32_t staff, std::uint32_t bar) {
  const shared::audition::AuditionPassage* p = passage(app);
  if (!p) return std::nullopt;
  const auto it = std::find_if(p->unreadable.begin(), p->unreadable.end(),
                               [&](const au::UnreadableBar& b) { return b.staff == staff && b.bar == bar; });
  if (it == p->unreadable.end()) return std::nullopt;
  return *it;
}

void set_note(PdfViewerApp& app, std::uint32_t staff, std::uint32_t bar, std::string text) {
  PassageAudition* a = audition(app);
  if (!a || !a->passage) return;
  a->verdict_note = au::RowsNote{static_cast<std::uint32_t>(a->passage->page), bar, std::move(text), staff};
}

// Unlike writing a note, clearing one needs no passage, so a note left from an earlier passage
// goes too.
void forget_note(PdfViewerApp& app) {
  if (PassageAudition* a = audition(app)) a->verdict_note.reset();
}

std::optional<bv::ReportPassage> report_passage(const PdfViewerApp& app) {
  const shared::audition::AuditionPassage* p = passage(app);
  if (!p) return std::nullopt;
  bv::ReportPassage r;
  r.page = static_cast<std::uint32_t>(p->page);
  r.rect = p->rect;
  r.playable = p->playable;
  r.has_unreadable = p->playable && !p->unreadable.empty();
  r.instrument = p->instrument;
  // Any note format other than 0 counts as solfège in the report, so formats 1 and 2 are not told
  // apart.
  r.solfege = p->note_format != 0;
  // The bars are filled in by position, so the values must keep the order in which the report's
  // bar type declares its fields.
  for (const au::UnreadableBar& b : p->unreadable)
    r.unreadable.push_back({b.staff, b.bar, b.x0, b.x1, b.staff_top, b.staff_bottom, b.culprit_x, b.reason, b.fill,
                            b.detected, b.detected_label});
  return r;
}

}  // namespace client::app::audition_verdict
