// The room-share window over the rooms' state: what it shows, read from the records it is handed
// (room_share_inputs.hpp), its set-up form and live panel drawn over the board, and its answers
// carried out by the rooms' share actions, with what they ask of the others queued or called.
#include "client/src/rooms_frame/room_share_state.hpp"

#include <imgui.h>

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "base/src/ascii.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/rooms_frame/room_share_inputs.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/history/history.hpp"
#include "client/src/modal_router/router.hpp"
#include "client/src/start_page/room_share_heading.hpp"
#include "client/src/sync/room_people.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/item.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/share_actions.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::rooms_frame::room_share {

namespace share = ::client::rooms::share;
using commands::Command;

namespace {

constexpr std::string_view kInviteOnly = "Room created. Only people you invite can join.";

void copy_to_clipboard(const std::string& text) {
  if (ImGui::GetCurrentContext()) ImGui::SetClipboardText(text.c_str());
}

void toast(commands::Commands& out, std::string text) { out.push(Command::ShowToast, commands::Text{std::move(text)}); }

// The board's texture store while the window lives; once it goes (the program ends, the store
// has gone first), its textures are left to the store.
class WhileWindowLives final : public start_page::QrTextureStore {
 public:
  WhileWindowLives(std::shared_ptr<const start_page::QrTextureStore> store, std::weak_ptr<bool> alive)
      : store_(std::move(store)), alive_(std::move(alive)) {}
  std::uint64_t upload(const std::string& name, const start_page::QrImage& image) const override {
    return store_->upload(name, image);
  }
  void release(std::uint64_t texture) const override {
    if (auto live = alive_.lock(); live && *live) store_->release(texture);
  }

 private:
  std::shared_ptr<const start_page::QrTextureStore> store_;
  std::weak_ptr<bool> alive_;
};

// The window's QR codes go into the board's texture store, one module a block of pixels, sharp.
start_page::QrTextures& qr_textures(RoomShareWindow& w, const ShareWindowInputs& in) {
  if (!w.qr) w.qr = std::make_unique<start_page::QrTextures>(std::make_shared<const WhileWindowLives>(in.qr_store, w.store_alive));
  return *w.qr;
}

}  // namespace

void reset_form(RoomShareWindow& w, const ShareWindowInputs& in) {
  w.form.room_name = default_room_name(in.document_path);
  w.form.shared_with_code = true;
  w.form.read_only_code = false;
  w.form.message.reset();
  w.form.message_is_error = false;
}

OwnedState<RoomShareWindow> make_window() { return OwnedState<RoomShareWindow>(new RoomShareWindow()); }

void room_hosted(RoomShareWindow& w, const ShareWindowInputs& in, ShareCalls& calls, commands::Commands& out,
                 const std::string& code, const std::string& name) {
  if (!w.invite_only) {
    copy_to_clipboard(code);
    toast(out, std::string(share::kRoomCodeCopied));
  } else {
    toast(out, std::string(kInviteOnly));
  }
  w.room_window_live = true;
  w.open = true;
  // The service learns who may join: anyone with the code, or only those invited, and whether
  // the code lets them view only.
  if (in.signed_in) calls.set_room_access(code, w.invite_only, w.read_only, name);
  // The people picked in the set-up form are invited once the room exists.
  if (in.signed_in && (!w.invite_edit.empty() || !w.invite_view.empty())) {
    calls.invite_many(code, name, std::exchange(w.invite_edit, {}), std::exchange(w.invite_view, {}));
  } else {
    // Without an account the form's picks are dropped with the room's first answer.
    w.form.awaiting_answer = false;
  }
}

void keep_choices(RoomShareWindow& w, const share::action::Confirm& choices) {
  w.invite_only = !choices.open;
  w.read_only = choices.read_only;
  w.invite_edit = choices.invite_edit;
  w.invite_view = choices.invite_view;
}

void trigger_share_room(RoomShareWindow& w, const ShareWindowInputs& in, commands::Commands& out) {
  if (in.local_document) {
    reset_form(w, in);
    w.room_window_live = false;
  } else {
    w.room_window_live = true;
  }
  // The workshops the user hosts, whose participants can be invited as a group: the form and the
  // room's live panel both offer them.
  if (in.signed_in) out.push(Command::RefreshHostingWorkshops);
  w.open = true;
  w.escape_guard = true;
}

start_page::RoomShareView window_view(const RoomsState& r, const ShareWindowInputs& in) {
  const RoomShareWindow& w = *r.share;
  const std::optional<mode::Room>& room = in.room;
  const history::HistoryConfig& settings = *in.settings;
  start_page::RoomShareView view;
  view.live = room.has_value() && w.room_window_live;
  view.local_name = in.local_name;
  view.user_name = in.user_name;
  if (room) {
    view.room_code = room->code;
    // The room's own name, else the name its history item keeps, else the account service's name
    // for it: the first that is more than the code again.
    std::vector<std::optional<std::string>> names{room->name};
    for (const auto& item : settings.items)
      if (item.item_type == history::ItemType::RemoteRoom && item.id == room->code) names.push_back(item.name);
    if (in.controller)
      for (const auto& card : in.controller->room_library.cards)
        if (base::ascii_lower(card.room_code) == base::ascii_lower(room->code)) names.push_back(card.room_name);
    view.display_name = start_page::room_display_name(room->code, names);
    view.is_owner = room->hosted;
    view.presenter = r.presenter.get_active_presenter(in.presenter_room);
    view.following = r.presenter.follow.following;
    view.shared_with_code = !w.invite_only;
    view.connected = in.presenter_room.members;
    if (in.session) view.presenter_requests = sync::presenter_requests(*in.session);
  }
  view.blocked = settings.blocked_users;
  // Whose room it is: the user's own name when they host it, else the owner its history item keeps.
  if (!room || room->hosted) {
    view.owner_name = view.user_name ? view.user_name : std::optional<std::string>(view.local_name);
  } else {
    for (const auto& item : settings.items)
      if (item.item_type == history::ItemType::RemoteRoom && item.id == room->code && item.owner_name)
        view.owner_name = item.owner_name;
  }
  // People met in rooms before, most recent first: the first six records, without the user and
  // without anyone in the room now.
  {
    const auto& met = settings.connected_users;
    for (std::size_t i = 0; i < met.size() && i < 6; ++i) {
      const std::string& name = met[i].username;
      if (start_page::is_local_user(name, view.local_name, view.user_name)) continue;
      if (std::find(view.connected.begin(), view.connected.end(), name) != view.connected.end()) continue;
      view.recent_collaborators.push_back(name);
    }
  }
  return view;
}

void render_room_window(RoomsState& r, const ShareWindowInputs& in, ShareCalls& calls, commands::Commands& out,
                        platform::shell::Frame& f) {
  RoomShareWindow& w = *r.share;
  start_page::clear_answer(w.last_action);
  // The codes drawn by the last frame are done with: the textures it did not use go.
  if (w.qr) w.qr->end_frame();
  if (!w.open || !f.imgui()) return;
  // The start page and full screen hide the window and keep it open: it shows again over the
  // next score, or when full screen ends.
  if (in.on_dashboard || f.fullscreen()) return;
  // The answer to the student form's request, taken only while the window shows (until then it
  // waits in the student controller): the link is copied and shown with its QR code and
  // the fields empty for the next student, or the form says why it failed.
  if (r.students && r.students->room_student_result) {
    auto& created = r.students->room_student_result;
    if (*created) {
      const ::client::rooms::RosterStudent& s = **created;
      copy_to_clipboard(s.join_url);
      w.form.created_link = s.join_url;
      w.form.student_name.clear();
      w.form.lesson_notes.clear();
      w.form.student_error.reset();
      w.form.set_message(fmt::format("Link for {} copied.", s.student_name), false);
    } else {
      w.form.student_error = created->error();
    }
    created.reset();
    f.request_repaint();
  }
  const std::optional<mode::Room>& room = in.room;
  start_page::RoomShareView view = window_view(r, in);
  const std::optional<std::string>& token = in.session_token;
  view.can_invite = token.has_value() && (!room || room->hosted);
  if (room) view.sent_invites = w.room_invitations;

  // The window "Room" in the theme's modal frame, at most 480 points wide, fixed beside the room
  // key that toggles it; Escape or a click outside it closes it (not the click that opened it, nor
  // one while a report or block question it raised is open).
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
  const std::optional<modal_router::ScreenRect>& room_button = in.room_key;
  const modal_router::RoomWindowPlace place = modal_router::room_window_place(
      room_button, vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y);
  ImGui::SetNextWindowPos(ImVec2(place.x, place.y), ImGuiCond_Always, ImVec2(place.pivot_x, place.pivot_y));
  // As wide as its content, up to the greatest width: the content is laid out so that its measure
  // never follows the window's own last width (start_page/room_share_frame.hpp).
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(start_page::kRoomWindowMaxWidth, 100000));
  theme::push_side_frame(frame, {frame.margin_left, frame.margin_top});
  bool closing = false;
  bool appearing = false;
  ImVec2 win_pos{}, win_size{};
  if (ImGui::Begin("Room", nullptr,
                   ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                       ImGuiWindowFlags_NoSavedSettings)) {
    appearing = ImGui::IsWindowAppearing();
    // The frame's shadow, fill and outline on the window's own list: a shadow under the board's
    // window would lie beneath the pages it is meant to stand out from.
    {
      const ImVec2 at = ImGui::GetWindowPos(), extent = ImGui::GetWindowSize();
      theme::paint_window_frame({{at.x, at.y}, {at.x + extent.x, at.y + extent.y}}, frame);
    }
    w.layout = {};
    start_page::RoomShareHeading heading;
    const bool close_button = start_page::render_room_share_heading(view, &heading);
    start_page::render_room_share_into(w.last_action, view, w.form, &qr_textures(w, in), &w.layout);
    // The heading's close button is the window's close action, carried out with the others.
    if (close_button && !w.last_action) w.last_action = share::action::Close{};
    win_pos = ImGui::GetWindowPos();
    win_size = ImGui::GetWindowSize();
  }
  ImGui::End();
  theme::pop_side_frame();
  if (!appearing) {
    modal_router::RoomCloseInput close_in;
    close_in.escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    close_in.any_click = theme::any_button_clicked();
    if (const std::optional<theme::Vec2> at = theme::interaction_position())
      close_in.interaction = std::pair{at->x, at->y};
    close_in.window =
        modal_router::ScreenRect{win_pos.x, win_pos.y, win_pos.x + win_size.x, win_pos.y + win_size.y};
    // The room key toggles the window itself: a click on it is not a click outside.
    close_in.room_button = room_button;
    // A report dialog or a block question open in this frame (answered in it or not, before the
    // room window is drawn) takes the Escape and the click: the room window stays.
    if (r.moderation) close_in.moderation_window_open = r.moderation->state.window_open;
    if (modal_router::room_window_should_close(close_in)) closing = true;
  }
  // The window's action is carried out first, then the closing rule.
  const auto close_if_asked = [&] {
    if (!closing) return;
    w.open = false;
    f.request_repaint();
  };
  if (!w.last_action) {
    close_if_asked();
    return;
  }
  f.request_repaint();

  share::ShareContext ctx;
  ::client::rooms::PresenterRoom presenting = in.presenter_room;
  presenting.toast = [&out](std::string text) { toast(out, std::move(text)); };
  ctx.presenter = &r.presenter;
  ctx.presenter_room = &presenting;
  ctx.in_room = room.has_value();
  if (room) {
    ctx.room_code = room->code;
    ctx.room_name = room->name;
  }
  ctx.token = token;
  ctx.students = r.students.get();
  ctx.moderation = r.moderation.get();
  ctx.account = in.account;
  ctx.recap_room = calls.recap_room();
  platform::shell::RepaintHandle wake = in.repaint;
  ctx.repaint = [wake] {
    if (wake) wake.request_repaint();
  };
  // Invitations go through the account service with the session's token; the picks stay in the
  // form until its answer comes back (account::account_step hands it to the form).
  ctx.invite_many = [&calls](const std::string& code, const std::optional<std::string>& name,
                             const share::action::InviteMore& x) {
    calls.invite_many(code, name, x.invite_edit, x.invite_view);
  };
  ctx.revoke_invitation = [&calls](const std::string& code, std::int64_t id) { calls.revoke_invitation(code, id); };
  ctx.copy_text = copy_to_clipboard;
  ctx.toast = [&out](std::string text) { toast(out, std::move(text)); };
  // The set-up form confirmed: its choices are kept and the score is hosted (under a new code).
  ctx.confirm_share_room = [&w, &calls](const share::action::Confirm& c) {
    keep_choices(w, c);
    calls.host_room(c.room_name);
  };
  ctx.close_share_window = [&w] { w.open = false; };
  ctx.follow_switched_on = [&calls] { calls.follow_switched_on(); };
  share::apply_room_share_action(ctx, *w.last_action);
  if (room) r.presenter_seen = r.presenter.get_active_presenter(presenting);
  if (ctx.status_line) {
    w.status_line = ctx.status_line;
    w.form.set_message(*ctx.status_line, false);  // "Link copied." shows in the window
  }
  if (ctx.student_message) w.form.student_error = ctx.student_message;
  close_if_asked();
}

}  // namespace client::rooms_frame::room_share

namespace client::frame {
template struct StateFree<rooms_frame::RoomShareWindow>;
}  // namespace client::frame
