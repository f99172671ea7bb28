// A teacher's students and a student's pass: the roster card on the start page and the roster
// window, the join links handed over, and the claim window after a guest lesson. Apart from the
// lessons themselves (room_lessons.cpp), which read the document's marks and export the score.
#include <imgui.h>

#include <optional>
#include <string>
#include <variant>

#include "client/src/app/account_session.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/history/history.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/widgets/controls.hpp"
#include "client/src/rooms/claim_window.hpp"
#include "client/src/rooms/owned_rooms.hpp"
#include "client/src/rooms/roster_card.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/windows.hpp"

namespace client::app::rooms {

namespace {

::client::rooms::Repaint repaint_of(PdfViewerApp& app) {
  platform::shell::RepaintHandle wake = app.repaint;
  return [wake] {
    if (wake) wake.request_repaint();
  };
}

}  // namespace

namespace {

namespace ru = ::client::rooms::roster_ui;

void carry_out_roster_action(PdfViewerApp& app, const ru::RosterAction& action) {
  ru::RosterEffects fx;
  fx.copy_text = [](std::string text) {
    if (ImGui::GetCurrentContext()) ImGui::SetClipboardText(text.c_str());
  };
  fx.join_room = [&app](std::string code) { app.start_join(code); };
  ru::apply_roster_action(*app.rooms->students, action, account::session_token(app), fx, repaint_of(app));
}

// The card goes into the start page's own window and scroll area, in its column.
std::optional<ru::RosterAction> draw_roster_card(PdfViewerApp& app) {
  if (!theme::window_drawn_this_frame("##start_page")) return std::nullopt;
  std::optional<ru::RosterAction> slot;
  ImGui::Begin("##start_page");
  ImGui::BeginChild("start_page", {0, 0}, false);
  const theme::ContentColumn col = theme::content_column_layout(ImGui::GetContentRegionAvail().x);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + col.left_gap);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  const ImVec2 top = ImGui::GetCursorScreenPos();
  ImGui::PushID("students_roster");
  ImGui::SetCursorScreenPos({top.x + 16, top.y + 16});
  ImGui::BeginGroup();
  ImGui::PushItemWidth(col.column_width - 32);
  ru::roster_card_stretched(app.rooms->students->roster, slot, 4, &app.rooms->roster_card_layout);
  ImGui::PopItemWidth();
  ImGui::EndGroup();
  ImGui::PopID();
  const ImVec2 bottom{top.x + col.column_width, ImGui::GetItemRectMax().y + 16};
  const theme::Tokens t = theme::tokens();
  dl->ChannelsSetCurrent(0);
  dl->AddRectFilled(top, bottom, IM_COL32(t.surface.r, t.surface.g, t.surface.b, t.surface.a), 12);
  dl->AddRect(top, bottom, IM_COL32(t.border.r, t.border.g, t.border.b, t.border.a), 12);
  dl->ChannelsMerge();
  ImGui::SetCursorScreenPos({top.x, bottom.y});
  ImGui::Dummy({col.column_width, 24});
  ImGui::EndChild();
  ImGui::End();
  return slot;
}

}  // namespace

void roster_step(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  ::client::rooms::StudentController& st = *app.rooms->students;
  if (!f.imgui()) return;
  if (!account::session_token(app)) {
    // The roster is the signed-in teacher's: signed out, neither the card nor the window shows.
    st.roster.open = false;
    app.rooms->roster_card_layout = {};
    app.rooms->roster_layout = {};
    return;
  }
  std::optional<ru::RosterAction> action;
  if (std::holds_alternative<mode::Dashboard>(app.mode) && !app.start->activity.page)
    action = draw_roster_card(app);
  else
    app.rooms->roster_card_layout = {};
  if (st.roster.open) {
    const auto owned = ru::owned_rooms(app.history->config.items);
    app.rooms->roster_layout = {};
    if (auto a = ru::roster_window(st.roster, ru::as_owned(owned), &app.rooms->roster_layout, &owned)) action = a;
  }
  if (!action) return;
  f.request_repaint();
  carry_out_roster_action(app, *action);
}

void take_join_links(PdfViewerApp& app, platform::shell::Frame&, AppServices& services) {
  if (!services.open_queue) return;
  platform::shell::RepaintHandle wake = app.repaint;
  for (const auto& link : services.open_queue->drain_join_links())
    app.rooms->students->resolve(link, [wake] {
      if (wake) wake.request_repaint();
    });
}

void claim_window(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  if (!app.rooms->students->claim || !f.imgui()) return;
  platform::shell::RepaintHandle wake = app.repaint;
  ::client::rooms::render_claim_student_pass_modal(
      *app.rooms->students,
      [wake] {
        if (wake) wake.request_repaint();
      },
      &app.rooms->claim_layout);
}

}  // namespace client::app::rooms

// The account's side of the roster (declared with the account's calls): the roster is the rooms'
// state.
namespace client::app::account {

void forget_roster(PdfViewerApp& app) {
  if (app.rooms && app.rooms->students) app.rooms->students->roster.requested = false;
}

void load_roster_once(PdfViewerApp& app) {
  if (!app.rooms || !app.rooms->students) return;
  ::client::rooms::StudentController& students = *app.rooms->students;
  if (students.roster.requested) return;
  const std::optional<std::string> token = session_token(app);
  if (!token) return;
  students.roster.requested = true;
  students.load_roster(*token, [repaint = app.repaint] {
    if (repaint) repaint.request_repaint();
  });
}

}  // namespace client::app::account
