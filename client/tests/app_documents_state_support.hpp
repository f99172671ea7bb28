#pragma once
// What the tests of the application's documents, dialogs, pages and rooms read and set of the
// running application besides the state they test: a menu choice, marks and comments stored, the
// files the dialogs are given, the board's view, textures and messages, the settings' items, names
// and last blank page colour, and the start page's New Blank and create-room prompt. Defined in
// app_documents_state_support.cpp and app_documents_marks_support.cpp, which alone read the
// menus', the documents', the board's, the sidecar's, the settings' and the start page's states.
#include <array>
#include <chrono>
#include <thread>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/src/ui/chrome/menus.hpp"
#include "client/src/history/history_item.hpp"
#include "client/src/theme/shapes.hpp"
#include "score_reader/src/musicxml/export_format.hpp"
#include "shared/src/score_audio/instrument_choice.hpp"
#include "client/src/frame/commands.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::canvas {
class RecordingTextureStore;
}
namespace client::start_page {
struct StartPageState;
}
namespace client::app {
class PdfViewerApp;
using ::client::start_page::StartPageState;
}  // namespace client::app
namespace shared::masking_tape {
struct MaskingTapeData;
}
namespace client::model {
struct CommentData;
}

namespace client::app::documents_test {

// Frames until the window would rest: the background polls' late answers (slow on a loaded
// machine) are let in first, so that a frame asked for from then on is asked by what the test
// does. At most 30 s.
inline void run_until_quiet(platform::shell::Harness& h, platform::shell::App& app) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int quiet = 0; quiet < 3 && std::chrono::steady_clock::now() < deadline;) {
    do h.run_frame(app);
    while (h.frame_due() && std::chrono::steady_clock::now() < deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    quiet = h.frame_due() ? 0 : quiet + 1;
  }
}

// `action` picked in the menus, enabled, as a click on its row picks it; `row` picked as it is.
void choose(PdfViewerApp& app, ui::chrome::MenuAction action);
void pick(PdfViewerApp& app, const ui::chrome::MenuRow& row);
// One stroke stored on page `page` (id "s").
void put_one_stroke(PdfViewerApp& app, std::uint16_t page);
// A masking tape stored in the document as the sidecar writes it (alone in its state).
void store_mask(PdfViewerApp& app, const shared::masking_tape::MaskingTapeData& tape);
// A comment stored in the document as the sidecar writes it (alone in its state).
void store_comment(PdfViewerApp& app, const model::CommentData& comment);
// The page of the one stroke stored, none unless there is exactly one.
std::optional<std::uint16_t> stroke_page(const PdfViewerApp& app);
// A command queued for the frame's commands step, as a menu queues it; whether one still waits.
void defer_call(PdfViewerApp& app, commands::Command command);
bool has_deferred_call(const PdfViewerApp& app, commands::Command command);
// Whether the blank page dialog is open, and its Cancel button as the last frame drew it.
bool blank_dialog_open(const PdfViewerApp& app);
theme::Rect blank_cancel_button(const PdfViewerApp& app);
// The board's messages forgotten.
void clear_toasts(PdfViewerApp& app);
// The file the next import dialog answers, and the one the next save dialog answers.
void queue_import(PdfViewerApp& app, const std::filesystem::path& path);
void queue_save(PdfViewerApp& app, const std::filesystem::path& path);
// Gives the application file dialogs whose next save dialog is answered with `path` (a Save As,
// Save without a path or a PDF export of a windowless run asks for nothing otherwise); `asked`,
// when given, counts the save dialogs opened.
void answer_save_dialog(PdfViewerApp& app, const std::filesystem::path& path, int* asked = nullptr);
// The board's textures, which record what was uploaded and released.
canvas::RecordingTextureStore& recorded_textures(PdfViewerApp& app);
// The page the board shows, and the page it is asked to scroll to.
std::size_t current_page(const PdfViewerApp& app);
std::optional<std::size_t> scroll_request(const PdfViewerApp& app);
void request_scroll(PdfViewerApp& app, std::size_t page);
// How many pages the board holds.
std::size_t board_page_count(const PdfViewerApp& app);
// The ids of the settings' recent items, the latest first.
std::vector<std::string> recent_item_ids(const PdfViewerApp& app);
// The score export's format, as the settings keep it.
score_reader::musicxml::ExportFormat export_format(const PdfViewerApp& app);
// The colour of the last blank page added, as the settings keep it.
std::array<std::uint8_t, 3> last_blank_page_color(const PdfViewerApp& app);
// The start page's New Blank.
void start_new_blank(PdfViewerApp& app);

// The settings' items, and how many of them the settings file kept.
std::vector<history::HistoryItem>& history_items(PdfViewerApp& app);
std::size_t saved_history_size(const PdfViewerApp& app);
// The settings' blocked users (their user name is set in app_magic_pen_support.hpp).
std::vector<std::string> blocked_users(const PdfViewerApp& app);
void set_blocked_users(PdfViewerApp& app, const std::vector<std::string>& names);
// The board's messages, whether it drew any page yet, and the open document's zoom.
const std::vector<std::string>& toasts(const PdfViewerApp& app);
bool pages_drawn(const PdfViewerApp& app);
std::vector<theme::Rect> drawn_page_rects(const PdfViewerApp& app);
float& zoom_factor(PdfViewerApp& app);
// Whether the open document holds the comment.
bool comment_in_document(const PdfViewerApp& app, const std::string& id);
// One level stroke on page 0 for each (id, author), 0.2 of the page below the one before from 0.2
// down, stored in the document as the sidecar writes them (alone in its state); the ids of the
// strokes the document holds.
void store_level_strokes(PdfViewerApp& app, const std::vector<std::pair<std::string, std::string>>& id_author);
std::vector<std::string> stroke_ids(const PdfViewerApp& app);
// A stroke of `author` put straight into the document's strokes map, encoded as a record; the
// document's whole state as an update; whether the owner's erase question is muted here.
void put_record_stroke(PdfViewerApp& app, const std::string& id, const std::string& author);
std::vector<std::uint8_t> document_update(PdfViewerApp& app);
bool owner_erase_muted(const PdfViewerApp& app);
// The rooms the owner's erase question is muted in, as the settings in memory and on disk hold them.
std::vector<std::string>& erase_muted_rooms(PdfViewerApp& app);
std::vector<std::string> saved_erase_muted_rooms(const PdfViewerApp& app);
// How many strokes the open document holds, and how many of them the board shows (the rehearsal
// timeline hides the later ones).
std::size_t stroke_count(const PdfViewerApp& app);
std::size_t shown_stroke_count(const PdfViewerApp& app);
// Whether the settings' acoustic page turn is on, and the hidden bars' instrument they keep.
bool acoustic_turn_enabled(const PdfViewerApp& app);
shared::score_audio::InstrumentChoice hidden_bar_instrument(const PdfViewerApp& app);
// The start page's state, its Create Room and that prompt's library pick, and a score opened for
// the prompt.
StartPageState& start_state(PdfViewerApp& app);
// The start page's texts and its recent files' tiles, as the last frame drew them.
std::vector<std::string> start_texts(const PdfViewerApp& app);
std::vector<theme::Rect> recent_file_tiles(const PdfViewerApp& app);
void start_create_room(PdfViewerApp& app);
bool library_pick_enabled(const PdfViewerApp& app);
theme::Rect library_pick(const PdfViewerApp& app);
void set_library(PdfViewerApp& app, std::function<bool()> has_scores, std::function<void()> show_scores);
bool create_prompt_open(const PdfViewerApp& app);
void close_create_prompt(PdfViewerApp& app);
int host_pick(const PdfViewerApp& app);
void host_if_armed(PdfViewerApp& app, const std::filesystem::path& pdf);

}  // namespace client::app::documents_test
