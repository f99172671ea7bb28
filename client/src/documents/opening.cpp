// Documents from outside reaching the open document: those handed over by other starts and the
// link handler, and those dropped on the window, opened by the frame that takes them.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/src/utf8.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/document_actions/open.hpp"
#include "client/src/document_actions/library_glue.hpp"
#include "client/src/documents/documents.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/os_open/os_open_state.hpp"

namespace client::documents {

using os_open::OsOpenState;

namespace {

namespace da = ::client::document_actions;

// A file from outside opened as the board's own document: what its loading did cannot be undone.
// A sidecar whose PDF the user is asked for opens once the dialog beside the frames is answered.
base::Result<void> open_from_outside(DocumentsState& st, const Deps& d, const std::filesystem::path& path) {
  da::ResumeWith resume(st.dialogs.get(), [&st, d, path] { (void)open_from_outside(st, d, path); });
  auto opened = open(st, d, path);
  if (std::holds_alternative<mode::LocalDocument>(*d.mode) && !still_asking(opened)) d->clear_undo();
  return opened;
}

void take_handed_over(DocumentsState& st, OsOpenState& o, const Deps& d, platform::shell::Frame& f) {
  // The title was settled before the document changed: ask for one more frame so that it
  // follows at once, even when nothing else would wake the window.
  const std::vector<std::string> handed_over = d->handed_over();
  if (!handed_over.empty()) f.request_repaint();
  // A file handed over in a room and still waiting for the user's answer when the room was left
  // to the start page opens now, as any file handed over there does. Its question is settled
  // among the board's dialogs, which the start page does not draw; over a score it is settled
  // there, in this frame.
  if (o.pending_os_open && std::holds_alternative<mode::Dashboard>(*d.mode)) {
    const std::string path = *std::exchange(o.pending_os_open, std::nullopt);
    f.request_repaint();
    (void)open_from_outside(st, d, path);
  }
  // The library is opened before its files are routed: a library archive or a forScore package
  // handed over at the start goes to its import, not to the board, even on the first frame.
  if (!handed_over.empty()) d->open_library();
  for (const auto& path : handed_over) {
    // A document handed over by the desktop brings the window to the front.
    f.focus_window();
    if (os_open::route_library_file(o, path)) continue;
    if (std::holds_alternative<mode::Room>(*d.mode)) {
      o.pending_os_open = path;  // waits for the user's confirmation
    } else {
      (void)open_from_outside(st, d, path);  // one that does not open is skipped
    }
  }
}

}  // namespace

void take_dropped_files(DocumentsState& st, OsOpenState& o, const Deps& d, platform::shell::Frame& f) {
  const auto& drop = f.dropped_files();
  for (std::size_t i = 0; i < drop.size(); ++i) {
    const auto& dropped = drop[i];
    // Bytes without a path, and a path that is not a regular file, are ignored.
    if (!dropped.path || !os_open::is_regular_file(dropped.path->string())) continue;
    if (os_open::route_library_file(o, dropped.path->string())) {
      f.request_repaint();
      continue;
    }
    // Any other file opens, over a room too: the opening leaves the room (only a document the
    // desktop hands over waits for the user's answer there).
    // One that does not open is skipped.
    const auto opened = open_from_outside(st, d, *dropped.path);
    f.request_repaint();  // the title was settled before the drop was taken
    // The rest of this frame's drop is ignored once one opened, or while its PDF is asked for.
    if (still_asking(opened) || std::holds_alternative<mode::LocalDocument>(*d.mode)) break;
  }
}

namespace {

namespace commands = ::client::frame::commands;
using commands::Command;
using ShellKey = platform::shell::Key;
namespace gates = ::client::frame::commands::gates;

// The file's keys.
// Under a dialog Ctrl+O opens nothing and is left in the input, to the dialog's own fields.
constexpr commands::Row kKeys[] = {
    {Command::OpenFile, {commands::cmd(ShellKey::O)}, 1, TESSALINE_COMMAND_KEY "+O", gates::not_modal, true, false,
     true},
    {Command::Quit, {commands::cmd(ShellKey::Q)}, 1, TESSALINE_COMMAND_KEY "+Q", nullptr, true},
    // Saving has no meaning of its own in a text field: the chords save from one too.
    {Command::SaveAs, {commands::cmd(ShellKey::S, commands::kShift)}, 1, TESSALINE_COMMAND_KEY "+Shift+S", nullptr,
     false, false, true},
    // Not tested in a frame where Save As fired, whichever press came first.
    {Command::Save, {commands::cmd(ShellKey::S)}, 1, TESSALINE_COMMAND_KEY "+S", nullptr, false, false, false,
     Command::SaveAs},
};

// A score the library asked to open: the reason it did not open is told; once open it is hosted
// when the create-room prompt waited for it, and split by instrument when that was asked.
void open_library_score(DocumentsState& st, const Deps& d, const commands::LibraryOpen& o) {
  // A sidecar's PDF asked for beside the frames: the score is opened again with the answer.
  da::ResumeWith resume(st.dialogs.get(), [&st, d, o] { open_library_score(st, d, o); });
  if (auto opened = open(st, d, o.path); !opened) {
    if (still_asking(opened)) return;
    if (d.board) show_toast(*d.board, opened.error());
    // A room offered for the score goes with it: the score opened later by other means is not
    // offered one out of the blue.
    if (da::LibraryRuntime* library = d->library_runtime(); library && library->room_setup_path == o.path)
      library->room_setup_path.reset();
    return;
  }
  if (o.host_if_armed) d->host_if_armed(o.path);
  if (o.split)
    with_session(st, d, [&](document_actions::DocumentSession& s, document_actions::DocumentWorld&) {
      d->split_opened(s);
    });
}

void hand_in_commands(DocumentsState& st, const Deps& d, frame::Registry& slots) {
  slots.keys(kKeys);
  slots.handle(Command::OpenFile, [&st, d](const commands::Queued&, platform::shell::Frame&) {
    (void)open_with_dialog(st, d);
  });
  // The window closes once the marks are saved or let go (the window asks may_quit).
  slots.handle(Command::Quit, [](const commands::Queued&, platform::shell::Frame& f) { f.close_window(); });
  // The marks are written beside the PDF now, and the user is told how it went.
  for (Command c : {Command::SaveAs, Command::Save})
    slots.handle(c, [d](const commands::Queued& q, platform::shell::Frame&) {
      d->save_annotations_action(q.command == Command::SaveAs);
    });
  slots.handle(Command::ReturnToDashboard, [d](const commands::Queued&, platform::shell::Frame& f) {
    d->close_to_dashboard();
    f.request_repaint();
  });
  slots.handle_at_once(Command::OpenLibraryScore, [&st, d](const commands::Queued& q) {
    if (const auto* o = std::get_if<commands::LibraryOpen>(&q.payload)) open_library_score(st, d, *o);
  });
}

}  // namespace

void install(DocumentsState& st, os_open::OsOpenState& opener, const Deps& d, frame::Registry& slots) {
  slots.bind("documents", d.host.get());
  using frame::Modality;
  // The system's file dialog holds the whole application until it answers; here it runs beside
  // the frames, so it blocks them: the keys typed while it comes up are not the board's.
  slots.window("File dialog", Modality::Modal, [&st] { return st.dialogs && st.dialogs->dialog_open(); },
               frame::Blocks::Frame);
  slots.window("Open Score?", Modality::Modal, [&opener] { return opener.pending_os_open.has_value(); });
  slots.window("Unsaved marks", Modality::Modal, [&st] { return st.unsaved.has_value(); });
  // The marks an earlier session kept aside, offered while no unsaved-marks question stands.
  slots.window("Recovered marks", Modality::Modal,
               [&st] { return st.recovered.has_value() && !st.unsaved.has_value(); });
  hand_in_commands(st, d, slots);
  slots.fill("handed-over documents",
             [&st, &opener, d](platform::shell::Frame& f) { take_handed_over(st, opener, d, f); });
  slots.fill("dropped files", [d](platform::shell::Frame& f) { d->take_dropped_files(f); });
  slots.fill("document jobs", [&st, d](platform::shell::Frame& f) { poll(st, d, f); });
  // While a picture is converted to a PDF its screen fills the window and the frame ends there:
  // nothing of the board, its commands, its chrome or its dialogs runs under it.
  slots.fill("converting screen", [&st](platform::shell::Frame& f) { show_converting_screen(st, f); });
  slots.end_frame_after("converting screen", [&st] { return st.picture.converting; });
  slots.fill("audio QR answers", [&st, d](platform::shell::Frame& f) { poll_audio_qr(st, d, f); });
  slots.fill("unsaved marks", [&st, d](platform::shell::Frame& f) { unsaved_question(st, d, f); });
}

}  // namespace client::documents
