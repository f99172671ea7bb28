// The lesson recap's windows: the question asked when a lesson ends and the recap dialog, with
// their answers carried out (toasts, the clipboard, the save dialog, the annotated snapshot,
// leaving the room). Apart from the other dialogs: only these need the recap's flow.
#include "client/src/app/modals_parts.hpp"
#include "client/src/app/modals_state.hpp"

#include <imgui.h>

#include "client/src/app/app.hpp"
#include "client/src/app/board.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/document_actions/save.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/recap_modal.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::app {

struct RecapWindows {
  std::optional<::client::rooms::recap::RecapRoom> room;
  ::client::rooms::recap::RecapLayout buttons;
};

namespace modals {

namespace {

namespace da = document_actions;

namespace rc = ::client::rooms::recap;
namespace fs = std::filesystem;

::client::rooms::Repaint repaint_of(const PdfViewerApp& app) {
  const platform::shell::RepaintHandle wake = app.repaint;
  return [wake] {
    if (wake) wake.request_repaint();
  };
}

// What the recap's answers do outside it: toasts, the clipboard, the save dialog (the queued
// path in a run without one), leaving the room.
rc::RecapEffects recap_effects(PdfViewerApp& app) {
  rc::RecapEffects fx;
  fx.toast = [&app](std::string text) { show_toast(*app.board, text); };
  fx.copy_text = [](std::string text) { ImGui::SetClipboardText(text.c_str()); };
  fx.save_path = [&app](std::string suggested) -> std::optional<fs::path> {
    DocumentsState& d = *app.documents;
    if (!d.dialogs) {
      auto path = std::move(d.session.queued_save_path);
      d.session.queued_save_path.reset();
      return path;
    }
    return d.dialogs->save_file("Save the recap as PDF", "PDF", {"pdf"}, suggested);
  };
  fx.leave_room = [&app] { app.leave_room(); };
  return fx;
}

// The snapshot: the annotated PDF with every mark, written to the file the recap asks for.
rc::SnapshotWriter recap_snapshot(PdfViewerApp& app) {
  return [&app](const fs::path& file) -> base::Result<void> {
    if (!app.document->pdf_bytes) return base::err(std::string(rc::kNoScore));
    base::Result<void> wrote = base::err(std::string(rc::kNoScore));
    documents::with_session(app, [&](da::DocumentSession& s, da::DocumentWorld& world) {
      if (!s.pdf_bytes) return;
      wrote = da::write_annotated_pdf(world, *s.pdf_bytes, da::export_annotations(s, true), file, {}, 1.0f);
    });
    return wrote;
  };
}

}  // namespace

void draw_recap_prompt(PdfViewerApp& app) {
  ::client::rooms::StudentController& c = *app.rooms->students;
  if (!c.recap_prompt) return;
  const auto answer = rc::render_close_prompt(&app.modals->recap->buttons);
  if (!answer) return;
  c.recap_prompt = false;
  if (*answer == rc::PromptChoice::JustLeave) {
    app.leave_room();
  } else if (app.modals->recap->room) {
    rc::open_lesson_recap(c, *app.modals->recap->room, true, repaint_of(app));
  }
}

void draw_recap(PdfViewerApp& app) {
  ::client::rooms::StudentController& c = *app.rooms->students;
  if (!c.recap) return;
  const rc::RecapEffects fx = recap_effects(app);
  if (!rc::before_dialog(c, fx) || !c.recap) return;
  const rc::RecapRoom room = app.modals->recap->room.value_or(rc::RecapRoom{});
  const std::vector<::client::rooms::RosterStudent> roster =
      c.roster.students.value_or(std::vector<::client::rooms::RosterStudent>{});
  const std::string text = rc::recap_content(c, room).format_plain_text();
  const rc::RecapAction action = rc::render(*c.recap, roster, text, &app.modals->recap->buttons);
  if (action.kind == rc::RecapAction::Kind::None) return;
  rc::apply_action(c, room, action, app.document->pdf_bytes.has_value(), recap_snapshot(app), fx, repaint_of(app));
}

void set_recap_room(PdfViewerApp& app, ::client::rooms::recap::RecapRoom room) {
  app.modals->recap->room = std::move(room);
}

const ::client::rooms::recap::RecapLayout& recap_buttons(const PdfViewerApp& app) { return app.modals->recap->buttons; }

void open_lesson_recap(PdfViewerApp& app, ::client::rooms::recap::RecapRoom room, bool leave_after_send) {
  app.modals->recap->room = room;
  ::client::rooms::recap::open_lesson_recap(*app.rooms->students, room, leave_after_send, repaint_of(app));
}

void open_room_recap(PdfViewerApp& app) { open_lesson_recap(app, rooms::recap_room(app), false); }

OwnedState<RecapWindows> make_recap() { return OwnedState<RecapWindows>(new RecapWindows()); }

}  // namespace modals

template struct StateFree<RecapWindows>;
// The dialogs' state itself (modals.cpp, where its destructor is, holds none of its parts whole).
template struct StateFree<ModalsState>;
}  // namespace client::app
