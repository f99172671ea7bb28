// A teacher's students and a student's pass: the roster card on the start page and the roster
// window, the join links handed over, and the claim window after a guest lesson. Apart from the
// lessons themselves (room_lessons.cpp), which read the document's marks and export the score.
// Each call is handed the rooms' state and what it reads of the others (rooms_inputs.hpp), and
// queues what it asks of them.
#include <imgui.h>

#include <optional>
#include <string>
#include <vector>

#include "client/src/frame/commands.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/rooms_frame/rooms_inputs.hpp"
#include "client/src/history/history.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/rooms/claim_window.hpp"
#include "client/src/rooms/owned_rooms.hpp"
#include "client/src/rooms/roster_card.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/start_page/room_art.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/windows.hpp"

namespace client::rooms_frame {

namespace {

::client::rooms::Repaint repaint_of(const platform::shell::RepaintHandle& wake) {
  return [wake] {
    if (wake) wake.request_repaint();
  };
}

}  // namespace

namespace {

namespace ru = ::client::rooms::roster_ui;

// The dashboard's room cards enter in turn: invitations 1, join 2, roster 3, recent people 4.
constexpr int kRosterEntranceIndex = 3;

void carry_out_roster_action(RoomsState& r, const LessonsInputs& in, commands::Commands& out,
                             const ru::RosterAction& action) {
  ru::RosterEffects fx;
  fx.copy_text = [](std::string text) {
    if (ImGui::GetCurrentContext()) ImGui::SetClipboardText(text.c_str());
  };
  fx.join_room = [&out](std::string code) { out.push(commands::Command::JoinRoom, commands::Text{std::move(code)}); };
  ru::apply_roster_action(*r.students, action, in.session_token, fx, repaint_of(in.repaint));
}

// The card goes into the start page's own window and scroll area, in its column: the theme's
// card "students_roster" across the column, the roster inside its margins.
std::optional<ru::RosterAction> draw_roster_card(RoomsState& r) {
  if (!theme::window_drawn_this_frame("##start_page")) return std::nullopt;
  std::optional<ru::RosterAction> slot;
  ImGui::Begin("##start_page");
  ImGui::BeginChild("start_page", {0, 0}, false);
  const theme::ContentColumn col = theme::content_column_layout(ImGui::GetContentRegionAvail().x);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + col.left_gap);
  theme::Response card;
  // It arrives with the dashboard's other cards: the roster is the fourth of the room cards.
  theme::entrance(kRosterEntranceIndex, [&] {
    ::client::start_page::in_column(col.column_width, [&] {
      card = theme::card("students_roster", [&] {
        ImGui::PushID("students_roster");
        ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x);
        ru::roster_card_stretched(r.students->roster, slot, 4, &r.roster_card_layout);
        ImGui::PopItemWidth();
        ImGui::PopID();
      }).response;
    });
  });
  r.roster_card_layout.card = card.rect;
  ImGui::Dummy({col.column_width, 24});
  ImGui::EndChild();
  ImGui::End();
  return slot;
}

}  // namespace

void roster_step(RoomsState& r, const LessonsInputs& in, commands::Commands& out, platform::shell::Frame& f) {
  ::client::rooms::StudentController& st = *r.students;
  if (!f.imgui()) return;
  if (!in.session_token) {
    // The roster is the signed-in teacher's: signed out, neither the card nor the window shows.
    st.roster.open = false;
    r.roster_card_layout = {};
    r.roster_layout = {};
    return;
  }
  std::optional<ru::RosterAction> action;
  if (in.start_page_shown)
    action = draw_roster_card(r);
  else
    r.roster_card_layout = {};
  if (st.roster.open) {
    const auto owned = ru::owned_rooms(in.history->config.items);
    r.roster_layout = {};
    if (auto a = ru::roster_window(st.roster, ru::as_owned(owned), &r.roster_layout, &owned)) action = a;
  }
  if (!action) return;
  f.request_repaint();
  carry_out_roster_action(r, in, out, *action);
}

void take_join_links(RoomsState& r, const LessonsInputs& in, const std::vector<std::string>& links) {
  for (const auto& link : links) r.students->resolve(link, repaint_of(in.repaint));
}

void claim_window(RoomsState& r, const platform::shell::RepaintHandle& repaint) {
  if (!r.students || !r.students->claim) return;
  ::client::rooms::render_claim_student_pass_modal(*r.students, repaint_of(repaint), &r.claim_layout);
}

// The account's side of the roster: the roster is the rooms' state.
void forget_roster(RoomsState& r) {
  if (r.students) r.students->roster.requested = false;
}

void load_roster_once(RoomsState& r, const LessonsInputs& in) {
  if (!r.students) return;
  ::client::rooms::StudentController& students = *r.students;
  if (students.roster.requested) return;
  if (!in.session_token) return;
  students.roster.requested = true;
  students.load_roster(*in.session_token, repaint_of(in.repaint));
}

}  // namespace client::rooms_frame
