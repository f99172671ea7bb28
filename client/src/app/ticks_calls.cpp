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
#include "client/src/app/practice_calls.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/documents/documents.hpp"
#include "client/src/history/history.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/ticks/ticks.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "shared/src/score_map/layout.hpp"
#include "shared/src/score_map/schema.hpp"
#include "client/src/transposition/transposition.hpp"
#include "score_reader/src/musicxml/export_format.hpp"

namespace client::app::ticks {

namespace da = document_actions;
namespace tr = ::client::transposition;
namespace tk = ::client::ticks;

namespace {

// The application as the timed features see it.
class AppTicks final : public tk::Host {
 public:
  // The adapter holds a bare reference and owns nothing of the application, so each `Deps` that
  // carries one has to be gone before the application is destroyed.
  explicit AppTicks(PdfViewerApp& app) : app_(app) {}
  platform::crdt::Doc* annotations() const override { return app_.annotations->doc.get(); }
  bool text_input_open() const override { return overlays::text_input_open(app_); }
  void close_text_input() const override { overlays::close_text_input(app_); }
  // This and the two methods below go back through the application's own member, which builds a
  // new `Deps` and calls the same-named function of the ticks module. That function must not call
  // its host method in turn, or the two would call each other without end.
  void toggle_rehearsal_timeline() const override { app_.toggle_rehearsal_timeline(); }
  void apply_timeline_lock() const override { app_.apply_timeline_lock(); }
  void refresh_timeline_index() const override { app_.refresh_timeline_index(); }
  // Decided from the application's mode alone: being in a room means the mode variant holds
  // `mode::Room`, whether or not the room has a name or a document.
  bool in_room() const override { return std::holds_alternative<mode::Room>(app_.mode); }
  ::client::rooms::StudentController* students() const override { return app_.rooms->students.get(); }
  // The call goes to `with_session_no_records`, while the transposition's adapter below sends its
  // own to `with_session`. The two helpers are separate paths, so one should not be swapped for
  // the other.
  void with_session_no_records(const tk::SessionCall& call) const override {
    documents::with_session_no_records(app_, call);
  }
  ::client::instrument_steps::InstrumentPlayers advance_players() const override {
    return ::client::instrument_steps::advance_instrument_players(instrument_calls::deps(app_));
  }
  void hands_free_frame(platform::shell::Frame& f, bool board_shown) const override {
    hands_free::frame(app_, f, board_shown);
  }
  void acoustic_turn_frame(platform::shell::Frame& f, bool board_shown) const override {
    acoustic::frame(app_, f, board_shown);
  }
  void tick_hidden_bars() const override { instrument_audition::tick_hidden_bars(app_); }
  bool tick_audition_verdicts() const override { return audition_verdict::tick(app_); }
  bool room_audition_players() const override { return instrument_audition::room_audition_players(app_); }
  bool passage_audition_frame() const override { return instrument_audition::passage_frame(app_); }
  void clear_audition() const override { instrument_audition::clear_audition(app_); }
  // The pause needs both the settings (whether hands-free is enabled) and the toolbox that holds
  // its state; with either missing the key changes nothing. The time comes from the caller, as no
  // clock is read here.
  void toggle_hands_free_pause(double now_s) const override {
    if (!app_.history || !app_.bars) return;
    app_.bars->toolbox.hands_free.toggle_pause(app_.history->config.hands_free.enabled, now_s);
  }

 private:
  PdfViewerApp& app_;
};

// The application as the transposition sees it.
class AppTransposition final : public tr::Host {
 public:
  explicit AppTransposition(PdfViewerApp& app) : app_(app) {}
  // Gives the address of the document's own field, not a copy, so the pointer lasts no longer than
  // that document state. Whoever needs the bytes beyond the call has to take a share of them.
  const base::SharedBytes* pdf() const override { return &app_.document->pdf_bytes; }
  bool has_pages() const override { return tk::has_pages(*app_.document, *app_.board); }
  std::uint64_t generation() const override { return documents::generation(app_); }
  // A board can exist before it has a frame, so both are tested, the board first because the frame
  // is read through it.
  bool board_drawn() const override { return app_.board && app_.board->frame; }
  bool bar_fixer_in_hand() const override { return app_.chrome->current_tool == tools::ToolType::BarFixer; }
  void read_score() const override { modals::read_score_in_view(app_); }
  std::shared_ptr<const tr::Pages> whole_reading() const override { return modals::score_reading(app_); }
  std::shared_ptr<const score_reader::musicxml::ScoreFingerprint> reading_fingerprint() const override {
    return hidden_bars::fingerprint(app_);
  }
  // The `ticks::` prefix is needed: inside this class the bare name finds this very method, which
  // takes no argument, and hides the free function.
  da::StoredCorrections stored_corrections() const override { return ticks::stored_corrections(app_); }
  da::TranspositionFixes transposition_fixes() const override { return app_.transposition_fixes(); }
  // The order matters. Opening the fixer comes first, and if it reports false nothing else
  // happens; the mark that it was opened from the transposition and the scroll both belong to an
  // open session, and the scroll dereferences the session's target.
  void fix_bar(std::size_t page, std::size_t staff, std::size_t nth) const override {
    if (!bar_fixer::open_fixer_on(app_, page, staff, nth)) return;
    bar_fixer::BarFixerState& bf = bar_fixer::state(app_);
    bar_fixer::opened_from_transposition(bf);
    bar_fixer::bring_bar_into_view(app_, *bf.session.target);
  }
  // From here down, most methods return to the application's members, which wrap a new adapter
  // around the same application and call the transposition module. As with the timeline's methods,
  // the module's function behind a member must not answer by calling the host method that leads
  // back to it.
  void refresh_transposition() const override { app_.refresh_transposition(); }
  std::shared_ptr<const da::TransposedPage> transposed_page(std::size_t page) const override {
    return app_.transposed_page(page);
  }
  da::TranspositionDoubts transposition_doubts() const override { return app_.transposition_doubts(); }
  void fix_first_doubtful_bar() const override { app_.fix_first_doubtful_bar(); }
  void fix_first_bar_left_as_printed() const override { app_.fix_first_bar_left_as_printed(); }
  void set_transposition_pages(std::string_view text) const override { app_.set_transposition_pages(text); }
  std::string transposition_file_stem(std::string_view title) const override {
    return app_.transposition_file_stem(title);
  }
  void export_transposed_pdf_action() const override { app_.export_transposed_pdf_action(); }
  std::optional<std::string> export_transposed_pdf_to(const std::filesystem::path& path) const override {
    return app_.export_transposed_pdf_to(path);
  }
  void export_transposed_musicxml_action(score_reader::musicxml::ExportFormat format) const override {
    app_.export_transposed_musicxml_action(format);
  }
  void render_transposition_window() const override { app_.render_transposition_window(); }
  void with_session(const tr::SessionCall& call) const override { documents::with_session(app_, call); }

 private:
  PdfViewerApp& app_;
};

}  // namespace

// Built anew for each call and cheap to drop: the board, chrome, document and session are borrowed
// pointers, and the two adapters, this one's and the transposition's nested one, are owned through
// shared pointers. The documents' state must exist already, since the session's address is taken
// through it. Designated initialisers have to follow the order in which `tk::Deps` declares its
// fields.
tk::Deps deps(PdfViewerApp& app) {
  return {.board = app.board.get(),
          .chrome = app.chrome.get(),
          .pdf = app.document.get(),
          .session = &app.documents->session,
          .host = std::make_shared<const AppTicks>(app),
          .transposition = transposition_deps(app)};
}

// Filled by position, so the patches must stay first and the confirmed word second. Both are read
// from the bar fixer at each call, so a correction made since the last call is included.
da::StoredCorrections stored_corrections(PdfViewerApp& app) {
  return {bar_fixer::bar_fix_patches(app), bar_fixer::confirmed_word(app)};
}

tr::Deps transposition_deps(PdfViewerApp& app) { return {std::make_shared<const AppTransposition>(app)}; }

// The whole tick state is passed where the transposition wants its own, which works because
// `TicksState` derives from `TranspositionState`. The state must have been made before this is
// called.
void install_transposition_layer(PdfViewerApp& app, canvas::paint::MarkupInput& in) {
  tr::install_layer(*app.ticks, transposition_deps(app), in);
}

void toggle_transposition(PdfViewerApp& app) { tr::toggle(*app.ticks, transposition_deps(app)); }

// This query and the two after it need only the tick state, so they build no adapter and can be
// asked from a const application. They dereference the state without a test, so it has to exist.
bool notation_read(const PdfViewerApp& app) { return tr::notation_read(*app.ticks); }

bool timeline_locked(const PdfViewerApp& app) { return tk::timeline_locked(*app.ticks); }

bool full_score_shown(const PdfViewerApp& app) { return tk::full_score_shown(*app.ticks); }

}  // namespace client::app::ticks

namespace client::app {

namespace da = ::client::document_actions;

// Two names meet here: `*ticks` is the member, while `ticks::deps` is the namespace
// `client::app::ticks`, because lookup before `::` ignores data members. The module's own
// namespace needs the leading `::client::`, or the nearer one would be found.
void PdfViewerApp::toggle_rehearsal_timeline() {
  ::client::ticks::toggle_rehearsal_timeline(*ticks, ticks::deps(*this));
}

void PdfViewerApp::apply_timeline_lock() { ::client::ticks::apply_timeline_lock(*ticks, ticks::deps(*this)); }

void PdfViewerApp::refresh_timeline_index() { ::client::ticks::refresh_timeline_index(*ticks, ticks::deps(*this)); }

namespace {
// Where the board stands as the parts shown change: the canvas is asked to keep the page in view.
da::PartsScroll parts_scroll(PdfViewerApp& app) {
  // With no board the value goes back with its defaults: no queue, page count or current page is
  // filled in. The queue is borrowed from the application.
  da::PartsScroll scroll;
  if (!app.board) return scroll;
  scroll.queue = app.commands.get();
  scroll.page_count = app.board->pages.page_count();
  scroll.current_page = app.board->canvas.current_page;
  return scroll;
}
}  // namespace

// Does nothing until the tick state, the annotations and their document all exist, and the score
// map then keeps what it held. The order of the tests lets each pointer be checked before it is
// read through.
void PdfViewerApp::refresh_score_map() {
  if (ticks && annotations && annotations->doc) da::refresh_score_map(ticks->score_map, *annotations->doc);
}

// `written` is a local captured by reference and read right after the session call, so this relies
// on the call being finished by then. If the session never runs it, or the write is refused, the
// flag stays false, nothing is broadcast and the caller gets false.
bool PdfViewerApp::write_score_map(const std::optional<shared::score_map::ScoreMap>& map) {
  if (!ticks) return false;
  bool written = false;
  documents::with_session_no_records(*this, [&](da::DocumentSession& s, da::DocumentWorld&) {
    written = da::write_score_map(ticks->score_map, s, map);
  });
  // The room has the map from this call, as one update of its own.
  if (written) broadcast_crdt_update();
  // True tells of the write to the document, not of anything the broadcast achieved.
  return written;
}

// Unlike `write_score_map`, this reports nothing back and broadcasts nothing itself. The engine is
// passed as the shared pointer, so the callee can keep a share of it beyond this call.
void PdfViewerApp::request_split() {
  if (!ticks) return;
  documents::with_session_no_records(*this, [&](da::DocumentSession& s, da::DocumentWorld&) {
    da::request_split(ticks->score_map, ticks->score_map_engine, s);
  });
}

// An empty list stands both for no tick state and for a score map without playable parts; callers
// cannot tell the two apart.
std::vector<std::uint16_t> PdfViewerApp::playable_parts() const {
  return ticks ? da::playable_parts(ticks->score_map) : std::vector<std::uint16_t>{};
}

// The scroll values are gathered as an argument, before the parts change, so `current_page` is the
// page in view under the old choice of parts.
void PdfViewerApp::set_parts(const std::vector<std::uint16_t>& ids) {
  if (ticks) da::set_parts(ticks->score_map, ids, parts_scroll(*this));
}

// The new choice is worked out from the current parts and the playable ones, then sent through
// `set_parts`, so a single toggle keeps the page in view just as a whole new choice does.
void PdfViewerApp::toggle_part(std::uint16_t id) {
  if (ticks) set_parts(shared::score_map::layout::toggle_part(ticks->score_map.parts, id, playable_parts()));
}

}  // namespace client::app
