#pragma once
// The dialogs over the board, drawn every frame in the modal router's fixed order: the crop and
// PDF export dialogs with their answers carried out by the document commands, the question asked
// before a file opens over a room, the bar fixer's card and menu with the bar's audition, the
// question before erasing other people's marks, the update and About windows; and the search bar.
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "base/src/workers.hpp"
#include "client/src/app/frame_step.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/chrome/export_gui.hpp"
#include "client/src/chrome/page_dialogs.hpp"
#include "client/src/chrome/pdf_export_dialog.hpp"
#include "client/src/corrections/bar_fixer.hpp"
#include "client/src/app/audition_verdict.hpp"
#include "client/src/corrections/card.hpp"
#include "client/src/document_actions/musicxml_export.hpp"
#include "client/src/modal_router/frame.hpp"
#include "client/src/modal_router/owner_erase.hpp"
#include "client/src/modal_router/results.hpp"
#include "client/src/modal_router/router.hpp"
#include "client/src/modal_router/search_bar.hpp"
#include "client/src/modal_router/updater.hpp"
#include "client/src/modal_router/verdict_card.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/recap_modal.hpp"

namespace client::app {

// The open score's reading as the score export takes it, made on a worker: reading a score takes
// seconds.
struct ScoreReadingCache {
  std::shared_ptr<const document_actions::mx::Pages> pages;
  std::shared_ptr<const document_actions::mx::ScoreFingerprint> fingerprint;
  std::uint64_t of = 0;  // the document generation it was read from
  std::future<document_actions::ScoreReading> job;
  std::uint64_t job_of = 0;
  // The export asked for before the reading was there: the dialog opens once it is.
  bool open_when_read = false;
};

// The bar fixer: its session, where its card sits, the tool to return to when it finishes, and
// its menu on the page while open.
struct BarFixerState {
  corrections::Session session;
  modal_router::CardPlacement placement;
  std::optional<modal_router::ScreenRect> bar_rect;  // the bar's rectangle, as the canvas drew it
  corrections::CardLayout card_buttons;
  bool taken_up = false;  // the first bar in doubt was looked for since the tool was chosen
  struct Menu {
    theme::Vec2 at;      // the menu's top-left corner on the screen
    std::size_t page = 0;
    float x = 0, y = 0;  // the clicked point, page-normalised
  };
  std::optional<Menu> menu;
  corrections::BarMenuAnswer menu_drawn;
  // 0 fix the bar, 1 what is this, 2 fonts, 3 lines; the compare switch, the second card's
  // switch, the first-use hint and the card's text field.
  std::uint8_t mode = 0;
  bool compare = false, second_card = false, hint = true;
  std::string text;
  // The fixer entered from the passage audition goes back to it when it finishes.
  bool return_to_audition = false;
  // The bar's audition: the player, the bar it plays, how long its passage is in whole notes and
  // the tempo (beats per minute) it was started with; where it was and how long it lasted when it
  // stopped (both 0 when a bar is taken up).
  std::unique_ptr<audio::ScorePlayer> player;
  // The note editing over the score's patches (its owner sets it), and the card's body (the
  // plain card unless set).
  corrections::FixerEditing editing;
  std::function<corrections::CardRequests(const corrections::CardView&, corrections::CardLayout*)> card_body;
  std::optional<std::uint64_t> playing_bar;
  double passage_whole = 0;
  float started_bpm = 0;
  float position_secs = 0, length_secs = 0;
};

struct ModalsState {
  // The search bar, the pending open question and the update and About windows.
  modal_router::RouterWindows windows;
  std::optional<chrome::CropModalState> crop;
  std::optional<chrome::PdfExportDialogState> pdf_export;
  // The score export dialog: its export session and request, and the dialog's own copy of them.
  std::optional<document_actions::MusicXmlDialog> musicxml;
  chrome::ExportDialogState musicxml_view;
  chrome::MusicXmlLayout musicxml_buttons;
  ScoreReadingCache reading;
  BarFixerState bar_fixer;
  // The verdict card of an auditioned bar while open, the audition's side of it, and where the
  // card was drawn last.
  std::optional<modal_router::VerdictCard> verdict_card;
  modal_router::VerdictCardHooks verdict;
  std::optional<modal_router::ScreenRect> verdict_rect;
  // The verdicts being sent, kept from one document to the next.
  AuditionVerdicts verdicts;
  // The comments panel's switch (Ctrl+M), and the body its window draws: by default the score's
  // comments page by page (the rooms' comment thread may put its own in; it clears `open` to
  // close the panel).
  bool comments_panel = false;
  std::function<void(float width, bool& open)> comments_body;
  bool fullscreen = false;  // as the window was at the start of this frame
  // The bytes the search workers share, and the document they were taken from.
  modal_router::PdfBytes search_pdf;
  std::uint64_t search_pdf_of = 0;
  // How a search runs and where its worker starts (tests run both at once).
  modal_router::SearchWork search_work = modal_router::search_document;
  modal_router::StartWorker start_worker = [this](std::function<void()> job) { workers.spawn(std::move(job)); };
  // The room the lesson recap speaks of, as the rooms' flow handed it over; where its two
  // windows drew their buttons last (for pointer scripts).
  std::optional<::client::rooms::recap::RecapRoom> recap_room;
  ::client::rooms::recap::RecapLayout recap_buttons;
  // Where the erase question drew its controls last (for pointer scripts).
  modal_router::OwnerEraseLayout erase_buttons;
  // The update states' channel (made at the first frame, when the first version check starts),
  // what asks for the latest release, and when it last asked.
  std::shared_ptr<modal_router::UpdateChannel> updates;
  modal_router::VersionCheck version_check = modal_router::unavailable_version_check();
  std::optional<std::chrono::steady_clock::time_point> last_version_check;
  // The steps drawn in the last frame, in order.
  std::vector<modal_router::Step> drawn;
  // The search workers and version checks. Declared last, so that they end before the rest goes.
  base::Workers workers;
};

namespace modals {

// Which dialogs are open, as the router reads them.
modal_router::OpenDialogs open_dialogs(const PdfViewerApp& app);
// Whether any dialog holds the board this frame.
bool any_open(const PdfViewerApp& app);

// Ctrl+F and Edit ▸ Search: opens the bar, or closes it when open.
void toggle_search(PdfViewerApp& app);
// Ctrl+Shift+M: the crop dialog on the page in view (a guest is told why not).
void open_crop(PdfViewerApp& app);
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

// A bar the score export left out, taken up in the bar fixer: the fixer becomes the tool on that
// bar, the board turns to its page and the export dialog closes. False when the bar is not in
// the reading (the dialog then stays).
bool fix_left_out_bar(PdfViewerApp& app, const chrome::LeftOutBar& row);

// The bar fixer's menu at a point of a page (a right click with the bar fixer, or a long press).
void open_bar_fixer_menu(PdfViewerApp& app, theme::Vec2 screen, std::size_t page, float x, float y);

// The bar fixer's audition of the current bar: starts it, or stops it while it plays.
void bar_fixer_toggle_audition(PdfViewerApp& app);
// Plays one bar of the reading (the menu's "Play Bar"); false, with a toast, when nothing of it
// can be heard.
bool play_bar(PdfViewerApp& app, std::uint64_t bar_number);
// The bar fixer taken up on a measure of the reading (its page and its index among the page's
// measures): the fixer becomes the tool on that bar. False when the reading has no such bar.
bool fix_measure(PdfViewerApp& app, std::uint64_t page, std::uint64_t measure);
// Starts reading the score in view unless it is read or being read; the reading of the score in
// view once it is there (none before).
void read_score_in_view(PdfViewerApp& app);
std::shared_ptr<const document_actions::mx::Pages> score_reading(const PdfViewerApp& app);
// Deletes a stored fix and its companions; false while the score may not be edited or when no
// fix has that id.
bool bar_fixer_remove(PdfViewerApp& app, std::string_view id);
// Whether the bar fixer's audition is playing.
bool bar_fixer_is_playing(const PdfViewerApp& app);

// The bar fixer's view of the score in view (for tests that check the session against it).
corrections::FixerHost testing_fixer_host(PdfViewerApp& app);

// Frame step: the search answers, the bar, then every open dialog in the router's order.
void render_frame_modals(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);

}  // namespace modals
}  // namespace client::app
