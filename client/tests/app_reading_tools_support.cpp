// What the application tests of the tools that lean on the score's reading read of the running
// application's passage audition and board, declared in app_reading_tools_support.hpp: only this
// file parses the instrument tools' and the passage audition's states.
#include "client/tests/app_reading_tools_support.hpp"

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/passage_audition_state.hpp"
#include "client/src/audio/score_player.hpp"

namespace client::app::documents_test {

namespace {
const PassageAudition& audition(const PdfViewerApp& app) { return *app.board->tools->instruments->audition_passage; }
}  // namespace

const tools::AuditionInput& audition_input(const PdfViewerApp& app) { return app.board->tools->page.audition; }

std::optional<PassageView> audition_passage(const PdfViewerApp& app) {
  const auto& p = audition(app).passage;
  if (!p) return std::nullopt;
  return PassageView{p->playable, p->refusal, p->bpm, p->label, p->unreadable.size()};
}
bool audition_waiting(const PdfViewerApp& app) { return audition(app).waiting.has_value(); }
bool audition_has_player(const PdfViewerApp& app) { return audition(app).player != nullptr; }
float audition_player_elapsed(const PdfViewerApp& app) { return audition(app).player->elapsed_secs(); }
bool tape_has_player(const PdfViewerApp& app) { return audition(app).tape_player != nullptr; }


}  // namespace client::app::documents_test
