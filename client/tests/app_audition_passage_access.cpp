// The passage audition's state as the verdict tests reach it, declared in
// app_audition_passage_access.hpp.
#include "client/tests/app_audition_passage_access.hpp"

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/passage_audition_state.hpp"

namespace client::app::documents_test {

std::optional<notation_tools::passage::Passage>& played_passage(PdfViewerApp& app) {
  return app.board->tools->instruments->audition_passage->passage;
}

std::optional<notation_tools::audition::RowsNote>& verdict_note(PdfViewerApp& app) {
  return app.board->tools->instruments->audition_passage->verdict_note;
}

}  // namespace client::app::documents_test
