/*
 * Carries out one share-window action by visiting the variant and passing the work to a
 * controller, the presenter, moderation or an application callback, all reached through
 * ShareContext. What the window shows afterwards comes back in the same context, as status_line
 * and student_message. The pointers and callbacks there may be empty, so a handler tests the ones
 * it needs and otherwise leaves that step out. Several handlers also require in_room or
 * presenter_room.
 */
#include "client/src/rooms/share_actions.hpp"

#include <algorithm>

#include "client/src/api/conventions.hpp"
#include "client/src/sync/room_link.hpp"

namespace client::rooms::share {

namespace {

// Inherits the call operators of all the lambdas given, so std::visit picks one by the action's
// type. With no catch-all lambda, an action type added to the variant without a handler fails to
// compile.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

std::string room_code_or_empty(const ShareContext& c) { return c.in_room ? c.room_code : std::string(); }

}  // namespace

void apply_room_share_action(ShareContext& c, const RoomShareAction& a) {
  std::visit(
      Overload{
          [&](const action::Confirm& x) {
            if (c.confirm_share_room) c.confirm_share_room(x);
          },
          [&](const action::InviteMore& x) {
            if (c.in_room && c.invite_many) c.invite_many(c.room_code, c.room_name, x);
          },
          [&](const action::Revoke& x) {
            if (c.in_room && c.revoke_invitation) c.revoke_invitation(c.room_code, x.id);
          },
          [&](const action::CopyCode&) {
            // Outside a room neither the clipboard nor the toast is touched, so no empty code is
            // announced as copied.
            if (!c.in_room) return;
            if (c.copy_text) c.copy_text(c.room_code);
            if (c.toast) c.toast(std::string(kRoomCodeCopied));
          },
          [&](const action::CopyLink& x) {
            if (c.copy_text) c.copy_text(x.link);
            c.status_line = std::string(kLinkCopied);
          },
          [&](const action::SetPresenter& x) {
            // The action carries just a name, which therefore fills both arguments.
            if (c.presenter && c.presenter_room) c.presenter->crown_presenter(*c.presenter_room, x.name, x.name);
          },
          [&](const action::StopPresenting&) {
            if (c.presenter && c.presenter_room) c.presenter->stand_down_as_presenter(*c.presenter_room);
          },
          [&](const action::ToggleFollow&) {
            if (!c.presenter || !c.presenter_room) return;
            c.presenter->toggle_follow();
            // Read after the toggle, so the callback runs when following was switched on and not
            // when it was switched off.
            if (c.presenter->follow.following && c.follow_switched_on) c.follow_switched_on();
          },
          [&](const action::AcceptRequest& x) {
            if (c.presenter && c.presenter_room) c.presenter->accept_request(*c.presenter_room, x.user_id, x.name);
          },
          [&](const action::DismissRequest& x) {
            if (!c.presenter_room || !c.presenter_room->link) return;
            auto& q = c.presenter_room->link->present_requests;
            // The position comes from the window's listing, so it is checked against the queue as
            // it is now: with two requests left, position 2 is ignored.
            if (x.position < q.size()) q.erase(q.begin() + static_cast<std::ptrdiff_t>(x.position));
          },
          [&](const action::RequestToPresent&) {
            if (c.presenter && c.presenter_room) c.presenter->trigger_request_present(*c.presenter_room);
          },
          [&](const action::AddStudent& x) {
            if (!c.token) {
              c.student_message = std::string(kSignInToAddStudents);
              return;
            }
            if (!c.students) return;
            // A message comes back at once only for input refused before sending; otherwise the
            // server's answer arrives later in room_student_result.
            if (auto msg = c.students->create_student_in_room(*c.token, x.name, x.note, c.room_code, c.repaint))
              c.student_message = *msg;
          },
          [&](const action::SendRecap&) {
            if (c.close_share_window) c.close_share_window();
            if (c.students) recap::open_lesson_recap(*c.students, c.recap_room, false, c.repaint);
          },
          [&](const action::ReportUser& x) {
            if (c.moderation) c.moderation->open_report(moderation::ReportTarget::user(x.name, room_code_or_empty(c)));
          },
          [&](const action::ReportRoom& x) {
            std::string owner = x.owner && !api::trim_unicode(*x.owner).empty() ? *x.owner : std::string("Room owner");
            if (c.moderation) c.moderation->open_report(moderation::ReportTarget::room(owner, room_code_or_empty(c)));
          },
          [&](const action::Block& x) {
            if (c.moderation) c.moderation->ask_to_block(x.name, c.account);
          },
          [&](const action::Unblock& x) {
            if (c.moderation) c.moderation->unblock_user(x.name, c.account);
          },
          [&](const action::Close&) {
            if (c.close_share_window) c.close_share_window();
          },
      },
      a);
}

}  // namespace client::rooms::share
