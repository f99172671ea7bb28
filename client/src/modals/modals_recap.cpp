// The lesson recap's windows: the question asked when a lesson ends and the recap dialog, with
// their answers carried out (toasts, the clipboard, the save dialog, the annotated snapshot,
// leaving the room). Apart from the other dialogs: only these need the recap's flow.
#include "client/src/modals/modals_parts.hpp"
#include "client/src/modals/modals_state.hpp"

#include <imgui.h>

#include "client/src/frame/commands.hpp"
#include "client/src/document_actions/session.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/recap_modal.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::modals {

struct RecapWindows {
  std::optional<::client::rooms::recap::RecapRoom> room;
  ::client::rooms::recap::RecapLayout buttons;
};

using frame::OwnedState;

namespace {

namespace rc = ::client::rooms::recap;

::client::rooms::Repaint repaint_of(const RecapInputs& in) {
  const platform::shell::RepaintHandle wake = in.repaint;
  return [wake] {
    if (wake) wake.request_repaint();
  };
}

// What the recap's answers do outside it: toasts, the clipboard, the save dialog, leaving the room.
rc::RecapEffects recap_effects(const RecapCalls& calls, commands::Commands& out) {
  rc::RecapEffects fx;
  fx.toast = [&out](std::string text) { out.push(commands::Command::ShowToast, commands::Text{std::move(text)}); };
  fx.copy_text = [](std::string text) { ImGui::SetClipboardText(text.c_str()); };
  fx.save_path = [actions = calls.actions](std::string suggested) { return actions->save_path(std::move(suggested)); };
  fx.close_to_dashboard = [actions = calls.actions] { actions->close_to_dashboard(); };
  return fx;
}

}  // namespace

void draw_recap_prompt(ModalsState& m, const RecapInputs& in, const RecapCalls& calls) {
  if (!in.students) return;
  ::client::rooms::StudentController& c = *in.students;
  if (!c.recap_prompt) return;
  const auto answer = rc::render_close_prompt(&m.recap->buttons);
  if (!answer) return;
  c.recap_prompt = false;
  if (*answer == rc::PromptChoice::JustLeave) {
    calls->close_to_dashboard();
  } else if (m.recap->room) {
    rc::open_lesson_recap(c, *m.recap->room, true, repaint_of(in));
  }
}

void draw_recap(ModalsState& m, const RecapInputs& in, const RecapCalls& calls, commands::Commands& out) {
  if (!in.students) return;
  ::client::rooms::StudentController& c = *in.students;
  if (!c.recap) return;
  const rc::RecapEffects fx = recap_effects(calls, out);
  if (!rc::before_dialog(c, fx) || !c.recap) return;
  const rc::RecapRoom room = m.recap->room.value_or(rc::RecapRoom{});
  const std::vector<::client::rooms::RosterStudent> roster =
      c.roster.students.value_or(std::vector<::client::rooms::RosterStudent>{});
  const std::string text = rc::recap_content(c, room).format_plain_text();
  const rc::RecapAction action = rc::render(*c.recap, roster, text, &m.recap->buttons);
  if (action.kind == rc::RecapAction::Kind::None) return;
  // The save dialog of the PDF snapshot runs beside the frames: the snapshot is written once the
  // file is chosen, while the recap is still open.
  auto snapshot = [actions = calls.actions](const std::filesystem::path& file) { return actions->snapshot(file); };
  document_actions::ResumeWith resume(calls.dialogs, [&c, room, action, has_score = in.has_score, snapshot, fx,
                                                      repaint = repaint_of(in)] {
    rc::apply_action(c, room, action, has_score, snapshot, fx, repaint);
  });
  rc::apply_action(c, room, action, in.has_score, snapshot, fx, repaint_of(in));
}

void set_recap_room(ModalsState& m, ::client::rooms::recap::RecapRoom room) { m.recap->room = std::move(room); }

const ::client::rooms::recap::RecapLayout& recap_buttons(const ModalsState& m) { return m.recap->buttons; }

void open_lesson_recap(ModalsState& m, const RecapInputs& in, ::client::rooms::recap::RecapRoom room,
                       bool leave_after_send) {
  m.recap->room = room;
  ::client::rooms::recap::open_lesson_recap(*in.students, room, leave_after_send, repaint_of(in));
}

OwnedState<RecapWindows> make_recap() { return OwnedState<RecapWindows>(new RecapWindows()); }

}  // namespace client::modals
namespace client::frame {
template struct StateFree<app::RecapWindows>;
template struct StateFree<app::ModalsState>;
}  // namespace client::frame
