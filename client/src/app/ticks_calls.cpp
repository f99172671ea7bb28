// What the board's timed features and the transposition are handed of the application, and the
// calls the application's other files make of them.
#include "client/src/app/ticks_calls.hpp"

#include <optional>
#include <set>
#include <variant>

#include "client/src/app/app.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/documents/documents.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/ticks/ticks.hpp"
#include "client/src/transposition/transposition.hpp"

namespace client::app::ticks {

namespace da = document_actions;
namespace tr = ::client::transposition;
namespace tk = ::client::ticks;

tk::Deps deps(PdfViewerApp& app) {
  tk::Deps d;
  d.board = app.board.get();
  d.chrome = app.chrome.get();
  d.pdf = app.document.get();
  d.session = &app.documents->session;
  d.first_screen_up = &app.first_screen_up;
  d.annotations = [&app] { return app.annotations->doc.get(); };
  d.text_input_open = [&app] { return overlays::text_input_open(app); };
  d.close_text_input = [&app] { overlays::close_text_input(app); };
  d.in_room = [&app] { return std::holds_alternative<mode::Room>(app.mode); };
  d.students = [&app] { return app.rooms->students.get(); };
  d.with_session_no_records = [&app](const tk::SessionCall& call) { documents::with_session_no_records(app, call); };
  d.advance_players = [&app] {
    return ::client::instrument_steps::advance_instrument_players(instrument_calls::deps(app));
  };
  d.transposition = transposition_deps(app);
  return d;
}

tr::Deps transposition_deps(PdfViewerApp& app) {
  tr::Deps d;
  d.pdf = [&app]() -> const base::SharedBytes* { return &app.document->pdf_bytes; };
  d.has_pages = [&app] { return tk::has_pages(*app.document, *app.board); };
  d.generation = [&app] { return documents::generation(app); };
  d.current_page = [&app]() -> std::size_t { return app.board ? app.board->canvas.current_page : 0; };
  d.board_drawn = [&app] { return app.board && app.board->frame; };
  d.bar_fixer_in_hand = [&app] { return app.chrome->current_tool == tools::ToolType::BarFixer; };
  d.read_score = [&app] { modals::read_score_in_view(app); };
  d.whole_reading = [&app] { return modals::score_reading(app); };
  d.reading_hash = [&app] { return modals::reading_hash(app); };
  d.pages_so_far = [&app] { return hidden_bars::partial_reading(app); };
  d.want_page = [&app](std::size_t page) { hidden_bars::want_page(app, page); };
  d.fixes = [&app] {
    da::TranspositionFixes fixes;
    fixes.patches = *bar_fixer::bar_fix_patches(app);
    fixes.word = bar_fixer::confirmed_word(app);
    return fixes;
  };
  d.fix_bar = [&app](std::size_t page, std::size_t staff, std::size_t nth) {
    if (bar_fixer::open_fixer_on(app, page, staff, nth)) {
      app.modals->bar_fixer->bar_rect.reset();
      bar_fixer::bring_bar_into_view(app, *app.modals->bar_fixer->session.target);
    }
  };
  d.fix_first_doubtful_bar = [&app](const std::optional<std::set<std::size_t>>& pages) {
    (void)bar_fixer::open_on_first_problem(app, pages);
  };
  d.with_session = [&app](const std::function<void(da::DocumentSession&, da::DocumentWorld&)>& call) {
    documents::with_session(app, call);
  };
  return d;
}

tk::TickHooks& hooks(PdfViewerApp& app) { return app.ticks->hooks; }

void install_transposition_layer(PdfViewerApp& app, canvas::paint::MarkupInput& in) {
  tr::install_layer(*app.ticks, transposition_deps(app), in);
}

void toggle_rehearsal_timeline(PdfViewerApp& app) { tk::toggle_rehearsal_timeline(*app.ticks, deps(app)); }

void toggle_transposition(PdfViewerApp& app) { tr::toggle(*app.ticks, transposition_deps(app)); }

bool notation_read(const PdfViewerApp& app) {
  return tr::notation_read(*app.ticks, modals::score_reading(app) != nullptr, hidden_bars::bar_read_so_far(app));
}

bool timeline_locked(const PdfViewerApp& app) { return tk::timeline_locked(*app.ticks); }

bool full_score_shown(const PdfViewerApp& app) { return tk::full_score_shown(*app.ticks); }

}  // namespace client::app::ticks
