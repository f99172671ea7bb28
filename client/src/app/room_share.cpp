#include "client/src/app/room_share.hpp"
#include "client/src/app/room_share_state.hpp"

#include <imgui.h>

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "client/src/app/account_session.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board_step.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/modal_router/router.hpp"
#include "client/src/start_page/room_share_heading.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/widgets/controls.hpp"
#include "client/src/rooms/share_actions.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::app::room_share {

namespace share = ::client::rooms::share;

namespace {

constexpr std::string_view kInviteOnly = "Room created. Only people you invite can join.";

void copy_to_clipboard(const std::string& text) {
  if (ImGui::GetCurrentContext()) ImGui::SetClipboardText(text.c_str());
}

RoomShareWindow& window_of(PdfViewerApp& app) { return *app.rooms->share; }

// The window's QR codes go into the board's texture store, one module a block of pixels, sharp.
start_page::QrTextures& qr_textures(PdfViewerApp& app) {
  RoomShareWindow& w = window_of(app);
  if (!w.qr) {
    std::weak_ptr<bool> alive = w.store_alive;
    w.qr = std::make_unique<start_page::QrTextures>(
        [&app](const std::string& name, const start_page::QrImage& image) -> std::uint64_t {
          pdf::RgbaImage rgba;
          rgba.width = rgba.height = static_cast<std::uint32_t>(image.size);
          rgba.pixels = image.rgba;
          return app.board->textures->upload(name, rgba, false);
        },
        [&app, alive](std::uint64_t texture) {
          if (auto live = alive.lock(); live && *live) app.board->textures->release(texture);
        });
  }
  return *w.qr;
}

void reset_form(PdfViewerApp& app) {
  RoomShareWindow& w = window_of(app);
  w.form.room_name = default_room_name(app.document->path);
  w.form.shared_with_code = true;
  w.form.read_only_code = false;
  w.form.message.reset();
  w.form.message_is_error = false;
}

}  // namespace

OwnedState<RoomShareWindow> make_window() { return OwnedState<RoomShareWindow>(new RoomShareWindow()); }

void room_hosted(PdfViewerApp& app, const std::string& code, const std::string& name) {
  RoomShareWindow& w = window_of(app);
  if (!w.invite_only) {
    copy_to_clipboard(code);
    show_toast(*app.board, std::string(share::kRoomCodeCopied));
  } else {
    show_toast(*app.board, std::string(kInviteOnly));
  }
  w.live = true;
  w.open = true;
  // The service learns who may join: anyone with the code, or only those invited, and whether
  // the code lets them view only.
  if (account::signed_in(app)) account::set_room_access(app, code, w.invite_only, w.read_only, name);
  // The people picked in the set-up form are invited once the room exists.
  if (account::signed_in(app) && (!w.invite_edit.empty() || !w.invite_view.empty())) {
    account::invite_many(app, code, name, std::exchange(w.invite_edit, {}), std::exchange(w.invite_view, {}));
  } else {
    // Without an account the form's picks are dropped with the room's first answer.
    w.form.awaiting_answer = false;
  }
}

void confirm_share_room(PdfViewerApp& app, const share::action::Confirm& choices) {
  RoomShareWindow& w = window_of(app);
  w.invite_only = !choices.open;
  w.read_only = choices.read_only;
  w.invite_edit = choices.invite_edit;
  w.invite_view = choices.invite_view;
  share_room_with_code(app, new_room_code(), choices.room_name);
}

void trigger_share_room(PdfViewerApp& app) {
  RoomShareWindow& w = window_of(app);
  if (std::holds_alternative<mode::LocalDocument>(app.mode)) {
    reset_form(app);
    w.live = false;
    // The workshops the user hosts, whose participants can be invited as a group.
    if (account::signed_in(app)) account::refresh_hosting_workshops(app);
  } else {
    w.live = true;
  }
  w.open = true;
}

void window_step(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  RoomShareWindow& w = window_of(app);
  start_page::clear_answer(w.last_action);
  // The answer to the student form's request: the link is copied and shown with its QR code and
  // the fields empty for the next student, or the form says why it failed.
  if (app.rooms->students && app.rooms->students->room_student_result) {
    auto& created = app.rooms->students->room_student_result;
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
  // The codes drawn by the last frame are done with: the textures it did not use go.
  if (w.qr) w.qr->end_frame();
  if (!w.open || !f.imgui()) return;
  if (std::holds_alternative<mode::Dashboard>(app.mode)) {
    w.open = false;
    return;
  }
  // Full screen hides the window and keeps it open.
  if (f.fullscreen()) return;
  const auto* room = std::get_if<mode::Room>(&app.mode);
  start_page::RoomShareView view = window_view(app);
  const std::optional<std::string> token = account::session_token(app);
  take_workshops(app, w);
  view.can_invite = token.has_value() && (!room || room->hosted);
  if (room) view.sent_invites = w.sent_invites;

  // The window "Room" in the theme's modal frame, at most 480 points wide, fixed beside the room
  // key that toggles it; Escape or a click outside it closes it (not the click that opened it, nor
  // one while a report or block question it raised is open).
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
  std::optional<modal_router::ScreenRect> room_button;
  if (app.chrome && app.chrome->room_key_rect) {
    const auto& k = *app.chrome->room_key_rect;
    room_button = modal_router::ScreenRect{k.min.x, k.min.y, k.max.x, k.max.y};
  }
  const modal_router::RoomWindowPlace place = modal_router::room_window_place(
      room_button, vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y);
  ImGui::SetNextWindowPos(ImVec2(place.x, place.y), ImGuiCond_Always, ImVec2(place.pivot_x, place.pivot_y));
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(480, 100000));
  ImGui::SetNextWindowSize(ImVec2(480, 0), ImGuiCond_Always);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, theme::to_toolkit(frame.fill));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(frame.margin_left, frame.margin_top));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, frame.rounding);
  bool closing = false;
  bool appearing = false;
  ImVec2 win_pos{}, win_size{};
  if (ImGui::Begin("Room", nullptr,
                   ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                       ImGuiWindowFlags_NoSavedSettings)) {
    appearing = ImGui::IsWindowAppearing();
    w.layout = {};
    start_page::RoomShareHeading heading;
    closing = start_page::render_room_share_heading(view, &heading);
    start_page::render_room_share_into(w.last_action, view, w.form, &qr_textures(app), &w.layout);
    win_pos = ImGui::GetWindowPos();
    win_size = ImGui::GetWindowSize();
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  if (!appearing && !w.last_action) {
    modal_router::RoomCloseInput in;
    in.escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    for (int b = 0; b < 5; ++b) in.any_click = in.any_click || ImGui::IsMouseClicked(b);
    const ImGuiIO& io = ImGui::GetIO();
    if (in.any_click)
      for (int b = 0; b < 5; ++b)
        if (io.MouseClicked[b]) in.interaction = std::pair{io.MouseClickedPos[b].x, io.MouseClickedPos[b].y};
    in.window = modal_router::ScreenRect{win_pos.x, win_pos.y, win_pos.x + win_size.x, win_pos.y + win_size.y};
    // The room key toggles the window itself: a click on it is not a click outside.
    in.room_button = room_button;
    const auto& mod = app.rooms->moderation->state;
    in.moderation_window_open = mod.report.has_value() || mod.block_prompt.has_value();
    if (modal_router::room_window_should_close(in)) closing = true;
  }
  if (closing) {
    w.open = false;
    f.request_repaint();
    return;
  }
  if (!w.last_action) return;
  f.request_repaint();

  share::ShareContext ctx;
  ::client::rooms::PresenterRoom presenting = app::rooms::presenter_room(app);
  ctx.presenter = &app.rooms->presenter;
  ctx.presenter_room = &presenting;
  ctx.in_room = room != nullptr;
  if (room) {
    ctx.room_code = room->code;
    ctx.room_name = room->name;
  }
  ctx.token = token;
  ctx.students = app.rooms->students.get();
  ctx.moderation = app.rooms->moderation.get();
  ctx.account = app::rooms::moderation_account(app);
  ctx.recap_room = app::rooms::recap_room(app);
  platform::shell::RepaintHandle wake = app.repaint;
  ctx.repaint = [wake] {
    if (wake) wake.request_repaint();
  };
  // Invitations go through the account service with the session's token; the picks stay in the
  // form until its answer comes back (account::account_step hands it to the form).
  ctx.invite_many = [&app](const std::string& code, const std::optional<std::string>& name,
                           const share::action::InviteMore& x) {
    account::invite_many(app, code, name, x.invite_edit, x.invite_view);
  };
  ctx.revoke_invitation = [&app](const std::string& code, std::int64_t id) {
    account::revoke_invitation(app, code, id);
  };
  ctx.copy_text = copy_to_clipboard;
  ctx.toast = [&app](std::string text) { show_toast(*app.board, std::move(text)); };
  ctx.confirm_share_room = [&app](const share::action::Confirm& c) { confirm_share_room(app, c); };
  ctx.close_share_window = [&w] { w.open = false; };
  share::apply_share_action(ctx, *w.last_action);
  if (room) app.rooms->presenter_seen = app.rooms->presenter.active(presenting);
  if (ctx.status_line) {
    w.status_line = ctx.status_line;
    w.form.set_message(*ctx.status_line, false);  // "Link copied." shows in the window
  }
  if (ctx.student_message) w.form.student_error = ctx.student_message;
}

bool window_open(const PdfViewerApp& app) { return app.rooms && app.rooms->share && app.rooms->share->open; }
bool live_panel_shown(const PdfViewerApp& app) { return app.rooms && app.rooms->share && app.rooms->share->live; }
void close_window(PdfViewerApp& app) {
  if (app.rooms && app.rooms->share) app.rooms->share->open = false;
}
void invites_answered(PdfViewerApp& app, std::size_t invited,
                      const std::vector<std::pair<std::string, std::string>>& failures,
                      std::optional<std::string> error) {
  app.rooms->share->form.answered(invited, failures, std::move(error));
}
void take_sent_invites(PdfViewerApp& app, std::vector<api::SentInvite> invites) {
  app.rooms->share->sent_invites = std::move(invites);
}

}  // namespace client::app::room_share

namespace client::app {
template struct StateFree<RoomShareWindow>;
}  // namespace client::app
