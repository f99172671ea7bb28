// The room-share window's calls as the rest of the application makes them: the one file of the
// window that sees the whole application. Each call gathers what the window reads of the others
// and the calls its answers make, runs the window over the rooms' state, and carries out at once
// what it asked of them.
#include <memory>
#include <utility>

#include "client/src/api/conventions.hpp"
#include "client/src/api/identity.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays_room.hpp"
#include "client/src/app/pages_calls.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/rooms_frame/room_share_inputs.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/history/history.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/share_actions.hpp"
#include "client/src/sync/annotation_document.hpp"

namespace client::app::room_share {

namespace rs = rooms_frame::room_share;
using rooms_frame::HostingCalls;
using rooms_frame::HostingInputs;
using rooms_frame::ShareCalls;
using rooms_frame::ShareWindowInputs;

namespace {

// The board's texture store, where the window's QR codes go, one module a block of pixels.
class AppQrStore final : public start_page::QrTextureStore {
 public:
  explicit AppQrStore(PdfViewerApp& app) : app_(app) {}
  std::uint64_t upload(const std::string& name, const start_page::QrImage& image) const override {
    pdf::RgbaImage rgba;
    rgba.width = rgba.height = static_cast<std::uint32_t>(image.size);
    rgba.pixels = image.rgba;
    return app_.board->textures->upload(name, rgba, false);
  }
  void release(std::uint64_t texture) const override { app_.board->textures->release(texture); }

 private:
  PdfViewerApp& app_;
};

}  // namespace

ShareWindowInputs window_inputs(PdfViewerApp& app) {
  ShareWindowInputs in;
  in.on_dashboard = std::holds_alternative<mode::Dashboard>(app.mode);
  in.local_document = std::holds_alternative<mode::LocalDocument>(app.mode);
  if (const auto* r = room_of(app.mode)) in.room = *r;
  if (app.document) in.document_path = app.document->path;
  in.signed_in = account::signed_in(app);
  in.session_token = account::session_token(app);
  if (const api::Identity* id = account::identity(app); id && !api::trim_unicode(id->username).empty())
    in.user_name = id->username;
  in.account = app::rooms::moderation_account(app);
  in.controller = account::find_controller(app);
  // The window names this user by the settings' user name, the account's beside it; a guest who
  // set none is named as they joined, or the window would not know them in their own room.
  in.local_name = app.local_user();
  if (app.history) in.settings = &app.history->config;
  if (app.rooms && app.annotations) in.presenter_room = app::rooms::presenter_room(app);
  if (in.room && app.room) in.session = app.room.get();
  if (app.chrome && app.chrome->room_button_rect) {
    const auto& k = *app.chrome->room_button_rect;
    in.room_key = modal_router::ScreenRect{k.min.x, k.min.y, k.max.x, k.max.y};
  }
  in.repaint = app.repaint;
  in.qr_store = std::make_shared<const AppQrStore>(app);
  return in;
}

namespace {

// What the window's answers ask of the account, the recap and the hosting.
class AppShareCalls final : public ShareCalls {
 public:
  explicit AppShareCalls(PdfViewerApp& app) : app_(app) {}
  void set_room_access(const std::string& code, bool invite_only, bool read_only_code,
                       const std::optional<std::string>& room_name) override {
    account::set_room_access(app_, code, invite_only, read_only_code, room_name);
  }
  void invite_many(const std::string& code, const std::optional<std::string>& room_name,
                   std::vector<std::string> annotators, std::vector<std::string> viewers) override {
    account::invite_many(app_, code, room_name, std::move(annotators), std::move(viewers));
  }
  void revoke_invitation(const std::string& code, std::int64_t id) override {
    account::revoke_invitation(app_, code, id);
  }
  ::client::rooms::recap::RecapRoom recap_room() override { return app::rooms::recap_room(app_); }
  void host_room(const std::string& name) override { app_.begin_room(RoomIntent{{}, name}); }
  void follow_switched_on() override {
    if (app_.overlays)
      ::client::overlays::room::follow_switched_on(::client::overlays::state(app_), app_.read_viewer_zoom_span());
  }

 private:
  PdfViewerApp& app_;
};

HostingInputs hosting_inputs(PdfViewerApp& app) {
  HostingInputs in;
  if (const auto* local = std::get_if<mode::LocalDocument>(&app.mode)) in.local_path = local->path;
  if (app.document) {
    in.pdf_bytes = app.document->pdf_bytes;
    in.document_path = app.document->path;
    in.zoom = app.document->zoom_factor;
  }
  in.signed_in = account::signed_in(app);
  in.session_token = account::session_token(app);
  in.session = app.room.get();
  in.history = app.history.get();
  in.scripted = app.test_session != nullptr;
  in.repaint = app.repaint;
  return in;
}

// What hosting asks of the application: the update, the library, the document and its undo, the
// mode, the rooms' comments and recent rooms, the account and the window.
class AppHostingCalls final : public HostingCalls {
 public:
  explicit AppHostingCalls(PdfViewerApp& app) : app_(app) {}
  bool update_blocks_rooms() override { return app::rooms::update_blocks_rooms(app_); }
  const library::LibraryManager* library() override { return library_calls::manager(app_); }
  void save_marks() override { app_.autosave_annotations(); }
  platform::crdt::Doc& document() override { return *app_.annotations->doc; }
  void seed_room_document() override { app_.seed_annotations(); }
  void follow_page_shift() override {
    adding_pages::follow_page_shift(*app_.adding_pages, pages_calls::deps(app_), true);
  }
  void clear_undo() override { app_.clear_annotation_undo(); }
  void enter_room(mode::Room room) override { app_.mode = std::move(room); }
  void take_private_comments(const std::string& code, ::client::rooms::comments::PrivateComments privates) override {
    app::rooms::take_private_comments(app_, code, std::move(privates));
  }
  void cache_room_comments() override { app::rooms::cache_current_room_comments(app_); }
  void push_recent_room(const std::string& code) override { app_.push_recent_room(code); }
  void copy_room_info(const std::string& code, api::ScoreFields fields) override {
    account::controller(app_).copy_room_info_from_score(code, std::move(fields), app_.repaint);
  }
  void hosted(const std::string& code, const std::string& name) override { room_hosted(app_, code, name); }

 private:
  PdfViewerApp& app_;
};

// One call of the window over the rooms' state, then what it asked of the others.
template <class Call>
void with_window(PdfViewerApp& app, Call&& call) {
  command_step::asking(app, *app.commands, [&](commands::Commands& out) { call(*app.rooms, out); });
}

}  // namespace

std::shared_ptr<ShareCalls> share_calls(PdfViewerApp& app) { return std::make_shared<AppShareCalls>(app); }

void share_room_with_code(PdfViewerApp& app, const std::string& code, const std::string& name) {
  with_window(app, [&](RoomsState& r, commands::Commands& out) {
    AppHostingCalls calls(app);
    rs::share_room_with_code(r, hosting_inputs(app), calls, out, code, name);
  });
}

void room_hosted(PdfViewerApp& app, const std::string& code, const std::string& name) {
  with_window(app, [&](RoomsState& r, commands::Commands& out) {
    AppShareCalls calls(app);
    rs::room_hosted(*r.share, window_inputs(app), calls, out, code, name);
  });
}

void confirm_share_room(PdfViewerApp& app, const ::client::rooms::share::action::Confirm& choices) {
  rs::keep_choices(*app.rooms->share, choices);
  app.begin_room(RoomIntent{{}, choices.room_name});
}

void trigger_share_room(PdfViewerApp& app) {
  with_window(app, [&](RoomsState& r, commands::Commands& out) {
    rs::trigger_share_room(*r.share, window_inputs(app), out);
  });
}

void host_open_score(PdfViewerApp& app) {
  with_window(app, [&](RoomsState& r, commands::Commands&) { rs::reset_form(*r.share, window_inputs(app)); });
  confirm_share_room(app, {rs::default_room_name(app.document_path()), true, false, {}, {}});
}

void trigger_open_room_window(PdfViewerApp& app) {
  trigger_share_room(app);
  // Opened from the menus or the room key, the window keeps no escape guard.
  if (app.rooms && app.rooms->share) app.rooms->share->escape_guard = false;
  const auto* room = std::get_if<mode::Room>(&app.mode);
  if (!room || !account::signed_in(app)) return;
  account::controller(app).refresh_room_invitations(room->code, app.repaint);
}

bool window_open(const PdfViewerApp& app) { return app.rooms && app.rooms->share && app.rooms->share->open; }
bool lower_escape_guard(PdfViewerApp& app) {
  return app.rooms && app.rooms->share && std::exchange(app.rooms->share->escape_guard, false);
}
bool live_panel_shown(const PdfViewerApp& app) { return app.rooms && app.rooms->share && app.rooms->share->room_window_live; }
void close_window(PdfViewerApp& app) {
  if (app.rooms && app.rooms->share) app.rooms->share->open = false;
}
void invites_answered(PdfViewerApp& app, std::size_t invited,
                      const std::vector<std::pair<std::string, std::string>>& failures,
                      std::optional<std::string> error) {
  app.rooms->share->form.answered(invited, failures, std::move(error));
}
void take_sent_invites(PdfViewerApp& app, std::vector<api::SentInvite> invites) {
  app.rooms->share->room_invitations = std::move(invites);
}
void take_workshops(PdfViewerApp& app, std::vector<api::HostingWorkshop> workshops) {
  app.rooms->share->form.set_workshops(std::move(workshops));
}

}  // namespace client::app::room_share
