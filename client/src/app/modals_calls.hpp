#pragma once
// The dialogs over the board, drawn every frame in the modal router's fixed order: the crop and
// PDF export dialogs with their answers carried out by the document commands, the question asked
// before a file opens over a room, the bar fixer's card and menu with the bar's audition, the
// question before erasing other people's marks, the update and About windows; and the search bar.
// These are the calls the rest of the application makes of them (made in modals_calls.cpp and
// beside the features they reach).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "client/src/frame/frame_step.hpp"
#include "client/src/model/tool_type.hpp"

namespace score_reader::notation {
struct PageNotation;
}
namespace client::modal_router {
struct OpenDialogs;
}
namespace client::rooms::recap {
struct RecapRoom;
struct RecapLayout;
}
namespace platform::crdt {
class Doc;
}
namespace client::canvas::overlays {
struct BarFixerPage;
struct FixesPage;
class BarFixerLayers;
}
namespace client::ui::musicxml_export_dialog {
struct LeftOutBar;
}
namespace client::theme {
struct Vec2;
}
namespace shared::bar_verdict {
struct ReportScore;
}

namespace client::bar_fixer {
struct BarFixerCardInputs;
struct Deps;
}  // namespace client::bar_fixer
namespace client::tools {
using model::ToolType;
}
namespace shared::bar_fixer {
class FixerHost;
}
namespace client::modals {
struct ModalsState;
}
namespace client::app {
class PdfViewerApp;
}  // namespace client::app
namespace client::frame {
extern template struct StateFree<modals::ModalsState>;
}  // namespace client::frame
namespace client::modals {

using app::AppServices;
using client::frame::OwnedState;
using app::PdfViewerApp;

// Whether a newer version was found and is not installed yet; when it is, the update window is
// asked to open.
bool update_pending_shows_window(PdfViewerApp& app);

// Which dialogs are open, as the router reads them.
// Whether any dialog holds the board this frame.

// Starts a PDF export; the dialog opens when the score has audio notes or masking tape.
void export_pdf(PdfViewerApp& app);

// File ▸ Export Score: the score export dialog over the open score's reading (read first when
// it is not yet).
void export_musicxml(PdfViewerApp& app);

// The lesson recap's windows. The rooms' flow decides when: it hands over the room (kept for the
// question asked when a lesson ends, raised by the student controller's prompt flag, and for the
// recap dialog) and opens the dialog; this module draws them in the router's order and carries
// out their answers.
void set_recap_room(PdfViewerApp& app, ::client::rooms::recap::RecapRoom room);
void open_lesson_recap(PdfViewerApp& app, ::client::rooms::recap::RecapRoom room, bool leave_after_send);
// The recap of the room in view (the menu's choice); the room stays open after it is sent.
void open_room_recap(PdfViewerApp& app);
// Where the recap's two windows drew their buttons last (for pointer scripts).
const ::client::rooms::recap::RecapLayout& recap_buttons(const PdfViewerApp& app);

// A bar the score export left out, taken up in the bar fixer: the fixer becomes the tool on that
// bar, the board turns to its page and the export dialog closes. False when the bar is not in
// the reading (the dialog then stays).
bool fix_left_out_bar(PdfViewerApp& app, const ui::musicxml_export_dialog::LeftOutBar& row);

// The bar fixer's overlay of a page while its session is open over the reading of the score in
// view: the session's bar (each of its staves on the page) and the page's bars in doubt.
std::optional<canvas::overlays::BarFixerPage> bar_fixer_page(PdfViewerApp& app, std::uint16_t page);
// The stored fixes painted on a page and the dots of the bars carrying them, read afresh from
// `doc`; none without fixes on the page.
std::optional<canvas::overlays::FixesPage> bar_fix_page(PdfViewerApp& app, std::uint16_t page,
                                                        const platform::crdt::Doc& doc);
// The bar fixer's page layers: the stored fixes and the fixer's working view, and where the
// session's bar was drawn.
std::unique_ptr<const canvas::overlays::BarFixerLayers> bar_fix_layers(PdfViewerApp& app);

// The bar fixer's menu at a point of a page (a right click with the bar fixer, or a long press).
void open_bar_fixer_menu(PdfViewerApp& app, theme::Vec2 screen, std::size_t page, float x, float y);

// The bar fixer's audition of the current bar: starts it, or stops it while it plays.
void bar_fixer_toggle_audition(PdfViewerApp& app);
// The bar fixer taken up on a measure of the reading (its page and its index among the page's
// measures): the fixer becomes the tool on that bar. False when the reading has no such bar.
bool fix_measure(PdfViewerApp& app, std::uint64_t page, std::uint64_t measure);
// Starts reading the score in view unless it is read or being read; the reading of the score in
// view once it is there (none before).
void read_score_in_view(PdfViewerApp& app);
std::shared_ptr<const std::vector<score_reader::notation::PageNotation>> score_reading(const PdfViewerApp& app);
// Whether the score in view is being read.
bool score_reading_running(const PdfViewerApp& app);
// Whether the bar fixer's audition is playing.
bool bar_fixer_is_playing(PdfViewerApp& app);
// The bar fixer's playback stops (not paused: nothing to resume).
void bar_fixer_stop(PdfViewerApp& app);

// Starts `job` on the dialogs' own workers, which the application waits for when it closes
// (std::system_error when no thread can be had).
void spawn_worker(PdfViewerApp& app, std::function<void()> job);

// The read score's identity as a verdict's report names it (its SHA-256, pages, producer and
// fonts), while the reading is of the document shown; none before. The verdicts ask it of the
// dialogs, which keep the reading.
std::optional<shared::bar_verdict::ReportScore> reading_identity(const PdfViewerApp& app);
// The SHA-256 of the score that the kept reading is of (whatever document it was read from);
// empty before it is known. Defined beside reading_identity, for the same reason.
std::string reading_hash(const PdfViewerApp& app);

// The score may be changed: not while the room lets this user only view it.
bool may_edit_score(const PdfViewerApp& app);

// What the bar fixer's card reads of the others, through `view` the read-only host, with `fixer`
// the fixer's views (modals_calls.cpp).
bar_fixer::BarFixerCardInputs card_inputs(PdfViewerApp& app, const bar_fixer::Deps& fixer,
                                         shared::bar_fixer::FixerHost& view);

// The tool in hand, as the chrome holds it, and another put in hand.
tools::ToolType tool_in_hand(const PdfViewerApp& app);
void put_tool_in_hand(PdfViewerApp& app, tools::ToolType tool);

struct Deps;
// What the dialogs' frame step reads of the application, gathered into its read views when it is
// installed (modals/modals_step.hpp).
Deps deps(PdfViewerApp& app);

// Whether the comments panel is shown (false before the dialogs' state exists; switching it is
// the dialogs' own command, modals::install).
bool comments_panel_shown(const PdfViewerApp& app);
// Undo or redo in the bar fixer's session: the bar walked to is played again while the fixer
// plays (bar_fixer/modals_bar_fixer.cpp).
void bar_fixer_walk_history(PdfViewerApp& app, bool undo);

}  // namespace client::modals
