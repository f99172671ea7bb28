#pragma once
// The dialogs' frame over their own state: what they read of the rest of the application, gathered
// afresh for each frame by the one file that sees the whole application, the calls through which
// they reach the dialogs that still read the application themselves (the score export, the
// lesson recap, the bar fixer, the erase question, the score map), and the command queue for what
// they ask the other modules to do (a toast, the board taken to a comment).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/src/shared_bytes.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/geometry/geometry.hpp"
#include "client/src/geometry/page_size.hpp"
#include "client/src/model/comment_data.hpp"
#include "client/src/modal_router/router.hpp"
#include "client/src/theme/app_theme.hpp"

namespace client::frame::commands {
struct Commands;
}

namespace client::document_actions {
class Dialogs;
}
namespace client::reading {
struct HiddenBars;
}  // namespace client::reading
namespace client::modals {
struct ModalsState;
}  // namespace client::modals
namespace client::frame {
extern template struct StateFree<modals::ModalsState>;
}  // namespace client::frame
namespace client::modals {

namespace commands = frame::commands;

struct ModalsInputs {
  // Where the user is: the search bar and the open-file question follow it.
  modal_router::ModeKind mode = modal_router::ModeKind::Dashboard;
  // In a room, whether this user hosts it: only the host crops the room's score.
  bool room_host = false;
  // The open document's bytes (none without one) and which document they are, for the search.
  base::SharedBytes pdf_bytes;
  std::uint64_t document_generation = 0;
  // The open score's page sizes, for the crop dialog.
  std::span<const geometry::PageSize> page_sizes;
  // What the PDF export's answer depends on: a run without the desktop's file dialogs, and a QR
  // export still being prepared.
  bool no_file_dialogs = false;
  // The file dialogs (none in a run without them): a file the open-file question opens may ask
  // for another beside the frames.
  document_actions::Dialogs* dialogs = nullptr;
  bool qr_export_pending = false;
  // The file the desktop asked to open while in a room, waiting for the question's answer. The
  // desktop's hand-over keeps it; the question takes it and gives back what is still pending.
  std::optional<std::string>* pending_os_open = nullptr;
  // The other modules' windows that the router orders the dialogs among (adding pages, the score
  // map, the lesson recap's, the erase question, the bar fixer as the tool in hand); the dialogs'
  // own are filled in by the dialogs.
  modal_router::OpenDialogs others;
  // The theme the settings chose, and whether the verdict card shows its picture.
  theme::AppTheme theme = theme::AppTheme::DarkRosewood;
  bool verdict_picture = false;
};

// What the dialogs' frame asks of the others; the application implements every call.
class ModalsCalls {
 public:
  virtual ~ModalsCalls() = default;
  // The frame's upkeep of the dialogs that read the application themselves, in its own step
  // before the keys: the bar fixer's audition moved on (and the repaints it asks for).
  virtual void upkeep(platform::shell::Frame& f) const = 0;
  // Draws a step of the router whose dialog another module draws or that reads the application
  // itself; nothing when it is closed.
  virtual void draw(modal_router::Step step, platform::shell::Frame& f) const = 0;
  // The crop dialog's answer, and the PDF export's: exported (with the masking tape, with QR
  // codes) or dropped.
  virtual void apply_crop(const geometry::DocumentCrop& crop) const = 0;
  // The picture of a page as the board drew it last (its texture; 0 while it has none), for the
  // crop dialog's preview.
  virtual std::uint64_t page_texture(std::size_t page) const = 0;
  virtual void answer_export(bool include_masking_tape, bool qr_codes) const = 0;
  // The export dialog closed without an export; the tape flag still takes the dialog's answer.
  virtual void drop_export(bool include_masking_tape) const = 0;
  // The verdict card's choice to show its picture, stored in the settings.
  virtual void store_verdict_picture(bool shown) const = 0;
  // The open-file question's: where the user is now (opening a document may leave the room),
  // opening a document (its error, when it fails) and emptying the annotations' undo history; and
  // what is saved before an update's install ends the program.
  virtual modal_router::ModeKind mode() const = 0;
  virtual std::optional<std::string> open_file(const std::filesystem::path& path) const = 0;
  virtual void clear_undo() const = 0;
  virtual void before_exit() const = 0;
  // These calls held beyond the frame that was handed them (by a command carried out again once
  // its file dialog is answered).
  virtual std::shared_ptr<const ModalsCalls> lasting() const = 0;
  // The comments panel's body, drawn `width` wide: the rooms' comment thread, which clears `open`
  // to close the panel.
  virtual void comments_body(float width, bool& open) const = 0;
  // The other modules' windows as they are now (a step before may have opened or closed one).
  virtual modal_router::OpenDialogs others() const = 0;
};

// Which dialogs are open, as the router reads them to order their drawing.
modal_router::OpenDialogs open_dialogs(const ModalsState& m, const ModalsInputs& in);
// Opens the search bar, or closes it when open.
void toggle_search(ModalsState& m);
// A fresh channel for the update states (the one made with the state replaced) and the first
// version check started on it, on a worker; its answers wake the window through `wake`. `now` is
// the last check's time, on the frames' clock.
void start_update_check(ModalsState& m, platform::shell::RepaintHandle wake, platform::shell::Instant now);

// Frame step: every open dialog in the router's order. Whether a dialog is still open once they
// have drawn is for the caller to ask, over what they changed.
void render_frame_modals(ModalsState& m, const ModalsInputs& in, const ModalsCalls& calls, commands::Commands& out,
          platform::shell::Frame& f);
// Frame step: the search bar over the board (Escape closes it, drawn or hidden).
void render_search_step(ModalsState& m, const ModalsInputs& in, platform::shell::Frame& f);
// Whether a dialog of the router's is open now that did not draw in this frame's dialogs step.
bool opened_after_drawing(const ModalsState& m, const ModalsInputs& in, const ModalsCalls& calls);

// The dialogs' state, made and freed in the dialogs' files, holding the score's reading the
// application made for it.
frame::OwnedState<ModalsState> make_state(frame::OwnedState<reading::HiddenBars> reading);

// What the dialogs' frame step is bound to when it is installed: the calls of its frame, and what
// the dialogs read of the others, gathered each time the step runs; the application implements
// every call.
class Host : public ModalsCalls {
 public:
  virtual ModalsInputs inputs() const = 0;
  // Carries out at once what the dialogs queued from a position on, in the frame that asked.
  virtual void carry_out_asked(std::size_t from) const = 0;
  // The dialogs that open over what the document commands find first: the crop dialog on the page
  // in view, the PDF export with the score's counts, the score export over the score's reading,
  // and the recap of the room in view.
  virtual void open_crop() const = 0;
  virtual void export_pdf() const = 0;
  virtual void export_score() const = 0;
  virtual void room_recap() const = 0;
  // The frame's dialogs (render_frame_modals above) and its search window (render_search_step),
  // each drawn once per frame.
  virtual void render_frame_modals(platform::shell::Frame& f) const = 0;
  virtual void render_search_window(platform::shell::Frame& f) const = 0;
};

// The host and the application's command queue.
struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
  commands::Commands* queue = nullptr;
};

// Fills the "search answers" slot (a search's answer taken before the board draws), the
// "dialogs" slot: the dialogs' frame, what they asked carried out at once, and while any
// holds the board another frame a quarter of a second on (their answers open and close them);
// the "search window" slot, and the "dialogs opened since" slot, which asks for the next frame at
// once when a dialog opened after the dialogs drew; and
// carries out ToggleSearch, ToggleComments, OpenCrop, ExportPdf, ExportScore and SendRecap.
void install(ModalsState& m, const Deps& deps, frame::Registry& slots);

}  // namespace client::modals
