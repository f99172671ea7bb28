#pragma once
// The dialogs' files between themselves. The dialogs are drawn from modals.cpp in the router's
// order; the bar fixer (modals_bar_fixer.cpp), the score export (modals_score_export.cpp), the
// lesson recap (modals_recap.cpp), the question before erasing other people's marks
// (modals_owner_erase.cpp), and the comments panel with the verdict card (modals_panels.cpp)
// each live in a file of their own, so that each includes only the headers its own job needs.
// Only those files include this one.
#include <cstdint>
#include <future>
#include <optional>

#include "client/src/frame/frame_step.hpp"

namespace client::chrome {
struct LeftOutBar;
}
namespace client::modal_router {
struct OpenDialogs;
}
namespace client::tools {
enum class ToolType : std::uint8_t;
}
namespace client::document_actions {
struct MusicXmlDialog;
struct ScoreReading;
}  // namespace client::document_actions

namespace client::app {

struct BarFixerState;
struct RecapWindows;

extern template struct StateFree<BarFixerState>;
extern template struct StateFree<RecapWindows>;
extern template struct StateFree<std::optional<document_actions::MusicXmlDialog>>;

namespace modals {

// The parts of the dialogs' state each file makes (and frees) where its type is complete.
OwnedState<BarFixerState> make_bar_fixer();
OwnedState<RecapWindows> make_recap();
OwnedState<std::optional<document_actions::MusicXmlDialog>> make_musicxml();

// Which of each file's dialogs are open, written into the router's view.
void bar_fixer_dialogs(const PdfViewerApp& app, modal_router::OpenDialogs& d);
void score_export_dialogs(const PdfViewerApp& app, modal_router::OpenDialogs& d);
void recap_dialogs(const PdfViewerApp& app, modal_router::OpenDialogs& d);
void owner_erase_dialogs(const PdfViewerApp& app, modal_router::OpenDialogs& d);
// Whether the erase question holds the board.
bool owner_erase_open(const PdfViewerApp& app);
// The score may be changed: not while the room lets this user only view it.
bool may_edit_score(const PdfViewerApp& app);

// The tool in hand, as the chrome holds it, and another put in hand (modals_bar_fixer_page.cpp).
tools::ToolType tool_in_hand(const PdfViewerApp& app);
void put_tool_in_hand(PdfViewerApp& app, tools::ToolType tool);

// The frame's upkeep before the dialogs are drawn: the score reading's worker taken when done,
// the bar fixer's audition moved on (and the repaints each asks for).
void poll_reading(PdfViewerApp& app, platform::shell::Frame& f);
void bar_fixer_frame(PdfViewerApp& app, platform::shell::Frame& f);

// The steps of the router that these files draw; each draws nothing when its dialog is closed.
void draw_musicxml(PdfViewerApp& app);
void draw_recap_prompt(PdfViewerApp& app);
void draw_recap(PdfViewerApp& app);
void draw_bar_fixer_card(PdfViewerApp& app);
void draw_bar_fixer_menu(PdfViewerApp& app);
void draw_owner_erase(PdfViewerApp& app);
void draw_verdict_card(PdfViewerApp& app);
void draw_comments_panel(PdfViewerApp& app, bool fullscreen);
// The analysis window while a split runs, otherwise the part-map editor when it is open.
void draw_score_map_windows(PdfViewerApp& app);

// A bar the score export left out taken up in the bar fixer (the fixer's side of
// fix_left_out_bar, which also closes the export dialog).
bool take_up_left_out_bar(PdfViewerApp& app, const chrome::LeftOutBar& row);

}  // namespace modals
}  // namespace client::app
