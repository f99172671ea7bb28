// What the instrument tools' frame, the passage audition and its verdicts read of the rest of the
// application, gathered from the application object: composition only, the features' own work is
// in client/src/instrument_frame/.
#include "client/src/app/instrument_calls.hpp"

#include "client/src/app/account_session.hpp"
#include "client/src/app/app.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/passage_audition_state.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/canvas_state.hpp"

namespace client::app {

namespace {

// The passage audition's state, none while the board has no tools.
PassageAudition* audition_of(PdfViewerApp& app) {
  return app.board && app.board->tools ? app.board->tools->instruments->audition_passage.get() : nullptr;
}

}  // namespace

namespace audition_verdict {

namespace av = instrument_frame::audition_verdict;

av::Deps deps(PdfViewerApp& app) {
  av::Deps d;
  d.history = [&app] { return app.history.get(); };
  d.score_reading = [&app] { return modals::score_reading(app); };
  d.reading_identity = [&app] { return modals::reading_identity(app); };
  d.pdf = [&app]() -> std::optional<std::vector<std::uint8_t>> {
    if (app.document && app.document->pdf_bytes) return *app.document->pdf_bytes;
    return std::nullopt;
  };
  d.session_token = [&app] { return account::session_token(app); };
  d.spawn_worker = [&app](std::function<void()> job) { modals::spawn_worker(app, std::move(job)); };
  d.passage = [&app]() -> const shared::audition::AuditionPassage* {
    const PassageAudition* a = audition_of(app);
    return a && a->passage ? &*a->passage : nullptr;
  };
  d.note = [&app]() -> std::optional<notation_tools::audition::RowsNote>* {
    PassageAudition* a = audition_of(app);
    return a ? &a->verdict_note : nullptr;
  };
  d.repaint = [&app] { app.repaint.request_repaint(); };
  return d;
}

std::optional<shared::bar_verdict::Verdict> verdict_for(const PdfViewerApp& app, std::uint32_t staff,
                                                        std::uint32_t bar) {
  // The lookup only reads: the views are bound to the object for their reads alone.
  return av::verdict_for(deps(const_cast<PdfViewerApp&>(app)), staff, bar);
}

void thumb(PdfViewerApp& app, std::uint32_t staff, std::uint32_t bar, bool up, float x, float y) {
  av::thumb(state(app), deps(app), staff, bar, up, x, y);
}

void open_card(PdfViewerApp& app, std::uint32_t staff, std::uint32_t bar, float x, float y) {
  av::open_card(state(app), deps(app), staff, bar, x, y);
}

void close_card(PdfViewerApp& app) { av::close_card(state(app)); }

void send_card(PdfViewerApp& app) { av::send_card(state(app), deps(app)); }

void seed(PdfViewerApp& app) {
  app.ticks->hooks.tick_audition_verdicts = [](PdfViewerApp& a) { return av::tick(state(a), deps(a)); };
  av::seed(state(app), deps(app));
}

}  // namespace audition_verdict

}  // namespace client::app
