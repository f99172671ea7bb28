#pragma once
// The dialogs' files between themselves. The dialogs are drawn from modals.cpp in the router's
// order, over the dialogs' state and what they are handed (modals_step.hpp); those that still read
// the application themselves are reached from there through the calls gathered in
// modals_calls.cpp. The bar fixer (modals_bar_fixer.cpp), the score export
// (modals_score_export.cpp), the lesson recap (modals_recap.cpp), the question before erasing
// other people's marks (modals_owner_erase.cpp), and the comments panel with the verdict card
// (modals_panels.cpp) each live in a file of their own, so that each includes only the headers
// its own job needs. Only those files include this one.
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

namespace client::app::commands {
struct Commands;
}

namespace client::app {

struct BarFixerState;
struct ModalsState;
struct ModalsInputs;
struct ModalsCalls;
struct RecapWindows;

extern template struct StateFree<BarFixerState>;
extern template struct StateFree<RecapWindows>;
extern template struct StateFree<std::optional<document_actions::MusicXmlDialog>>;

namespace modals {

// The parts of the dialogs' state each file makes (and frees) where its type is complete.
OwnedState<BarFixerState> make_bar_fixer();
OwnedState<RecapWindows> make_recap();
OwnedState<std::optional<document_actions::MusicXmlDialog>> make_musicxml();

// Whether the score export dialog and the bar fixer's menu are open (their files hold their types).
bool score_export_open(const ModalsState& m);
bool bar_fixer_menu_open(const ModalsState& m);
// Whether the erase question is asked or waits for the eraser's press to end, written into the
// router's view.
void owner_erase_dialogs(const PdfViewerApp& app, modal_router::OpenDialogs& d);
// Whether the erase question holds the board.
bool owner_erase_open(const PdfViewerApp& app);
// The score may be changed: not while the room lets this user only view it.
bool may_edit_score(const PdfViewerApp& app);

// The tool in hand, as the chrome holds it, and another put in hand (modals_bar_fixer_page.cpp).
tools::ToolType tool_in_hand(const PdfViewerApp& app);
void put_tool_in_hand(PdfViewerApp& app, tools::ToolType tool);

// The frame's upkeep before the dialogs are drawn: the bar fixer's audition moved on (and the
// repaints it asks for).
void bar_fixer_frame(PdfViewerApp& app, platform::shell::Frame& f);

// The steps of the router that these files draw; each draws nothing when its dialog is closed.
void draw_recap_prompt(PdfViewerApp& app);
void draw_recap(PdfViewerApp& app);
void draw_bar_fixer_card(PdfViewerApp& app);
void draw_bar_fixer_menu(PdfViewerApp& app);
void draw_owner_erase(PdfViewerApp& app);
// The verdict card and the comments panel, over the dialogs' state and what they are handed
// (modals_panels.cpp).
void draw_verdict_card(ModalsState& m, const ModalsInputs& in, const ModalsCalls& calls);
void draw_comments_panel(ModalsState& m, const ModalsInputs& in, commands::Commands& out, bool fullscreen);
// The analysis window while a split runs, otherwise the part-map editor when it is open.
void draw_score_map_windows(PdfViewerApp& app);

// A bar the score export left out taken up in the bar fixer (the fixer's side of
// fix_left_out_bar, which also closes the export dialog).
bool take_up_left_out_bar(PdfViewerApp& app, const chrome::LeftOutBar& row);

}  // namespace modals
}  // namespace client::app
