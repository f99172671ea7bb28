/*
 * Draws the body of the room-share window and hands back what the user chose in it.
 * render_room_share_into empties the layout, wraps the caller's view, state and layout in a Frame,
 * and gives it to live_body or compose_body depending on view.live. Each section writes its choice
 * to Frame::action, so a later write in the same frame replaces an earlier one. What must outlast
 * a frame, such as the open student form and its texts, is kept in the caller's RoomShareState,
 * while the view is only read. The action reaches the caller after everything is drawn.
 */
#include "client/src/start_page/room_share.hpp"

#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include "client/src/bidi/bidi.hpp"
#include "client/src/start_page/room_share_frame.hpp"
#include "client/src/start_page/room_share_heading.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "imgui.h"

namespace client::start_page {
namespace {

namespace sa = rooms::share::action;
namespace th = ::client::theme;
using namespace share_frame;

// The student join-link form.
void student_section(Frame& f, const std::string& code) {
  const auto& t = tok();
  auto& s = f.state;
  // Two state members choose what is drawn: with the form closed only the opening button, with
  // created_link set the finished link, otherwise the entry fields. The early returns keep these
  // apart.
  if (!s.student_form_open) {
    if (f.compact("+ Create Student Join Link", f.layout.open_student_form)) s.student_form_open = true;
    return;
  }
  f.eyebrow("Add student to roster");
  space(8);
  if (s.created_link) {
    // A copy, because "Create another" empties created_link while the QR code below still needs
    // the text in that same frame.
    const std::string link = *s.created_link;
    f.text(link, 12, t.accent, th::Family::Monospace);
    space(4);
    if (f.compact("Copy Link", f.layout.copy_link)) f.action = sa::CopyLink{link};
    ImGui::SameLine();
    if (f.text_button("Create another", 12, t.text_muted, f.layout.create_another)) {
      s.created_link.reset();
      s.student_error.reset();
    }
    space(8);
    f.qr_code(link, 112, f.layout.link_qr);
    return;
  }
  f.text("Student name", 12, t.text_muted);
  f.field("##student_name", "e.g. Leo", s.student_name, f.layout.student_field);
  space(4);
  f.text("Lesson tags / notes", 12, t.text_muted);
  theme::Rect notes;
  f.field("##lesson_notes", "e.g. Piano, Thursday 4 PM", s.lesson_notes, notes);
  space(4);
  f.text("Room", 12, t.text_muted);
  if (f.view.display_name && !trim(*f.view.display_name).empty()) {
    f.text(bidi::bidi_reshape(*f.view.display_name), 13, t.text_strong);
    ImGui::SameLine();
  }
  f.text(code, 11, t.accent, th::Family::Monospace);
  space(8);
  // A name of spaces alone counts as empty. The same test guards the click below, and both texts
  // are sent trimmed, so "  Leo " becomes "Leo"; the notes may be empty.
  const bool can_create = !trim(s.student_name).empty();
  ImGui::BeginDisabled(!can_create);
  theme::Response create = theme::primary_small("Create & Copy Link");
  ImGui::EndDisabled();
  f.layout.create_student = create.rect;
  f.layout.texts.push_back("Create & Copy Link");
  if (create.clicked && can_create) {
    s.student_error.reset();
    f.action = sa::AddStudent{trim(s.student_name), trim(s.lesson_notes)};
  }
  ImGui::SameLine();
  if (f.text_button("Cancel", 12, t.text_muted, f.layout.cancel_student)) {
    // Cancel leaves student_name and lesson_notes in the state, so what was typed is still there
    // if the form is opened again.
    s.student_form_open = false;
    s.student_error.reset();
  }
  if (s.student_error) {
    space(4);
    f.text(*s.student_error, 12, t.danger);
  }
}

void live_body(Frame& f) {
  const auto& t = tok();
  const auto& v = f.view;
  if (v.room_code && v.is_owner && v.shared_with_code) {
    const float right = right_edge_local();
    const float y0 = ImGui::GetCursorPosY();
    ImGui::BeginGroup();
    f.eyebrow("Room code");
    space(4);
    f.text(*v.room_code, 17, t.text, th::Family::Monospace);
    space(8);
    if (f.compact("Copy", f.layout.copy_code)) f.action = sa::CopyCode{};
    space(4);
    f.text("Scan to join from a phone", 11, t.text_muted);
    ImGui::EndGroup();
    // The QR square may not start left of this point. With right = 448 it would start at 448 - 96
    // = 352, but if code_right is 370 it starts at 370 and needs() asks for a line reaching 466.
    const float code_right = item_right_local() + ImGui::GetStyle().ItemSpacing.x;
    const float y1 = ImGui::GetCursorPosY();
    {
      AgainstRightEnd keep;
      ImGui::SameLine(std::max(right - 96, code_right));
      ImGui::SetCursorPosY(y0);
      f.qr_code(*v.room_code, 96, f.layout.code_qr);
      if (f.layout.code_qr) keep.needs(code_right + 96);
    }
    // The cursor goes below the taller of the two columns. With y0 = 20 and a spacing of 4 the QR
    // column ends at 120, so a text column ending at 110 is pushed down to 120.
    ImGui::SetCursorPosY(std::max(y1, y0 + 96 + ImGui::GetStyle().ItemSpacing.y));
    space(16);
  }
  auto names = live_roster(v.connected, v.local_name, v.user_name);
  f.eyebrow("In the room");
  if (!names.empty()) {
    ImGui::SameLine();
    f.text(fmt::format("{}", names.size()), 11, t.text_muted);
  }
  space(8);
  if (v.connected.empty()) {
    f.text("No other users connected.", 12, t.text_muted);
  } else {
    people_frame(f, names);
    if (!v.is_owner) {
      space(4);
      if (f.text_button("Report this room", 12, t.text_muted, f.layout.report_room))
        f.action = sa::ReportRoom{report_owner(v)};
    }
  }
  if (v.is_owner) {
    if (!v.presenter_requests.empty()) {
      space(16);
      f.eyebrow("Presenter requests");
      space(4);
    }
    const float right = right_edge_local();
    for (std::size_t i = 0; i < v.presenter_requests.size(); ++i) {
      const auto& [id, name] = v.presenter_requests[i];
      // The rows repeat the labels Approve and Deny, so the index keeps their ImGui ids apart.
      ImGui::PushID(static_cast<int>(i));
      f.text(fmt::format("{} wants to present", name), 12.5f, t.text_strong);
      theme::Rect approve, deny;
      // Approve answers with the request's id and name, Deny with its position, which has a
      // meaning only in the order of presenter_requests as drawn here.
      right_buttons(f,
                    {{"Approve", t.success, &approve, [&, id = id, name = name] { f.action = sa::AcceptRequest{id, name}; }},
                     {"Deny", t.danger, &deny, [&, i] { f.action = sa::DismissRequest{i}; }}},
                    12, {6, 2}, ImGui::GetStyle().ItemSpacing.x, right);
      f.layout.approve.push_back(approve);
      f.layout.deny.push_back(deny);
      ImGui::PopID();
    }
  } else if (!(v.presenter && is_local_user(*v.presenter, v.local_name, v.user_name))) {
    space(8);
    if (f.compact("Request to Present", f.layout.request_present)) f.action = sa::RequestToPresent{};
  }
  space(16);
  full_rule();
  space(12);
  invite_picker(f, false);
  if (v.can_invite && !v.sent_invites.empty()) {
    space(16);
    f.eyebrow("Invited");
    space(4);
    const float right = right_edge_local();
    for (const auto& inv : v.sent_invites) {
      ImGui::PushID(static_cast<int>(inv.id));
      f.text(invite_line(inv), 12.5f, inv.status == "accepted" ? t.success : t.text_muted);
      if (inv.status == "pending") {
        theme::Rect r;
        const std::int64_t id = inv.id;
        right_buttons(f, {{"Revoke", t.danger, &r, [&, id] { f.action = sa::Revoke{id}; }}}, 12, {6, 2}, 0, right);
        // Filled for pending invitations only, so its indexes do not follow sent_invites: after
        // one accepted and one pending invitation, revoke[0] belongs to the second.
        f.layout.revoke.push_back(r);
      }
      ImGui::PopID();
    }
  }
  if (v.room_code && v.is_owner) {
    space(16);
    full_rule();
    space(12);
    // Read before student_section, which may change the flag on a click. The gap below must suit
    // what was drawn in this frame: the full form, or just its button with the recap button beside
    // it.
    const bool open = f.state.student_form_open;
    student_section(f, *v.room_code);
    if (open)
      space(12);
    else
      ImGui::SameLine();
    if (f.compact("\u2709 Send Rehearsal Recap", f.layout.recap)) f.action = sa::SendRecap{};
  }
}

}  // namespace

std::optional<std::string> report_owner(const RoomShareView& view) {
  // Trimming only decides whether the name is blank: "  " gives no owner, while " Ana " is
  // returned with its spaces.
  if (view.owner_name && !trim(*view.owner_name).empty()) return view.owner_name;
  return std::nullopt;
}

void render_room_share_into(std::optional<RoomShareAction>& answer, const RoomShareView& view, RoomShareState& state,
                            QrTextures* qr, RoomShareLayout* layout) {
  RoomShareLayout scratch;
  RoomShareLayout& out = layout ? *layout : scratch;
  // The sections append to the layout's lists and set the QR rectangles only when a code is drawn,
  // so without this reset entries of the last frame would remain.
  out = RoomShareLayout{};
  Frame f{view, state, qr, out, std::nullopt};
  if (view.live) {
    live_body(f);
  } else {
    compose_body(f);
  }
  if (state.message) {
    space(8);
    f.text(*state.message, 13, state.message_is_error ? tok().danger : tok().success);
  }
  // Assigned on every call, so a frame without a choice also empties an answer left from before.
  answer = std::move(f.action);
}

void clear_answer(std::optional<RoomShareAction>& answer) { answer.reset(); }

}  // namespace client::start_page
