// The account's calls as the rest of the application makes them: the one file of the account that
// sees the whole application. It gathers what the account's steps read of the others, which the
// account's steps are bound to when it is installed; the other calls are the account's answers
// and requests that other parts of the application make.
#include <utility>

#include "client/src/account/account.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/auth/account_inputs.hpp"
#include "client/src/app/app.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/app/platform_services.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/app/services.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/test_driver/test_session.hpp"
#include "client/src/ui/rails.hpp"

namespace client::app::account {

using ::client::account::AccountState;

namespace {

// The calls the account's steps make into the application.
class AppAccountCalls final : public ::client::auth::AccountCalls {
 public:
  // Keeps a reference only, so the application has to outlive this object and whoever shares it.
  explicit AppAccountCalls(PdfViewerApp& app) : app_(app) {}
  // These methods are const yet change the application: const covers the reference held here, not
  // what it refers to.
  void invites_answered(std::size_t invited, const std::vector<std::pair<std::string, std::string>>& failures,
                        std::optional<std::string> error) const override {
    room_share::invites_answered(app_, invited, failures, std::move(error));
  }
  void take_sent_invites(std::vector<api::SentInvite> invites) const override {
    room_share::take_sent_invites(app_, std::move(invites));
  }
  void take_workshops(std::vector<api::HostingWorkshop> workshops) const override {
    room_share::take_workshops(app_, std::move(workshops));
  }
  // The text is dropped without an error when either the notifier or the workers are absent, since
  // raising it is only attempted with both in place.
  void notify_invitation(const std::string& text) const override {
    if (app_.services.notifier && app_.services.workers) raise_invitation_notification(app_.services, text);
  }
  void set_instrument_profile(const shared::instrument_profile::InstrumentProfile& profile) const override {
    app_.set_instrument_profile(profile);
  }
  void switch_library_user(const std::optional<std::string>& account) const override {
    library_calls::switch_user(app_, account);
  }
  void refresh_library() const override { library_calls::refresh(app_); }
  // The first field stays empty and only the name is filled in, which makes this an intent to
  // host; inputs() tells hosting from joining by whether host_name is set.
  void host_room(const std::string& name) const override {
    app_.begin_room(RoomIntent{{}, name});
  }
  void sync_recent_rooms_once() const override { app_.sync_recent_rooms_once(); }
  std::optional<std::uint64_t> upload_picture(const std::string& name, std::uint32_t width, std::uint32_t height,
                                              std::vector<std::uint8_t> rgba, bool linear) const override {
    return board_calls::upload_picture(app_, name, width, height, std::move(rgba), linear);
  }

 private:
  PdfViewerApp& app_;
};

// Takes a picture of the application at the moment of the call. Mode, zoom and room intent are
// read once, so a step that changes them must ask for new inputs to see the change. The document
// is read without a test and must exist by then.
AccountInputs inputs(PdfViewerApp& app) {
  AccountInputs in;
  in.scripted = app.test_session != nullptr;
  in.repaint = app.repaint;
  in.on_dashboard = std::holds_alternative<mode::Dashboard>(app.mode);
  // Outside a room room_of gives null and in.room keeps its default.
  if (const mode::Room* room = room_of(app.mode)) in.room = *room;
  in.zoom_factor = app.document->zoom_factor;
  // The host name is tested first, so at most one of the two intents is set. An intent with
  // host_name "Lab" gives room_host_intent "Lab" and leaves room_intent alone; one without a host
  // name gives its join_code as room_intent; with no pending intent both keep their defaults.
  if (app.pending_room_intent && app.pending_room_intent->host_name)
    in.room_host_intent = app.pending_room_intent->host_name;
  else if (app.pending_room_intent)
    in.room_intent = app.pending_room_intent->join_code;
  // The pointers are tested from the outside in: without rooms, or without a student controller,
  // the answer is false and nothing further is read.
  in.roster_requested = app.rooms && app.rooms->students && app.rooms->students->roster.requested;
  // History and workers are lent as plain pointers: the application goes on owning them, and
  // either may be null.
  in.history = app.history.get();
  in.workers = app.services.workers.get();
  in.calls = std::make_shared<AppAccountCalls>(app);
  return in;
}

}  // namespace

namespace {

// The application as the account's steps see it.
class AppAccount final : public ::client::account::Host {
 public:
  explicit AppAccount(PdfViewerApp& app) : app_(app) {}
  // The qualifier is needed: a bare inputs(app_) would find this member, which takes no argument,
  // instead of the function above.
  AccountInputs inputs() const override { return account::inputs(app_); }
  ::client::account::SettingsWindowInputs settings_inputs() const override {
    ::client::account::SettingsWindowInputs in;
    in.on_dashboard = std::holds_alternative<mode::Dashboard>(app_.mode);
    // Before the start page exists there is no layout to read, and the button keeps its default
    // value.
    if (app_.start) in.settings_button = app_.start->layout.settings;
    in.history = app_.history.get();
    in.repaint = app_.repaint;
    return in;
  }
  void carry_out_asked(std::size_t from) const override { command_step::carry_out_asked(app_, from); }
  platform::shell::RepaintHandle repaint() const override { return app_.repaint; }
  // The settings are kept by the history manager, so this is the same object that inputs() hands
  // out as history.
  history::HistoryManager* settings() const override { return app_.history.get(); }
  document_actions::LocalOverrides local_overrides_of(const std::string& account) const override {
    return app_.local_overrides_of(account);
  }
  document_actions::SyncPlan apply_remote_overrides(const std::string& account,
                                                    const document_actions::RemoteOverridesCopy& remote) const override {
    return app_.apply_remote_overrides(account, remote);
  }
  void finish_overrides_save(const std::string& account,
                             const document_actions::RemoteOverridesCopy& remote) const override {
    app_.finish_overrides_save(account, remote);
  }

 private:
  PdfViewerApp& app_;
};

}  // namespace

::client::account::Deps deps(PdfViewerApp& app) {
  ::client::account::Deps d;
  // The host looks things up in the application at each call, while the queue and workers below
  // are pointers taken once: replacing either in the application later would leave these deps
  // pointing at the old object.
  d.host = std::make_shared<AppAccount>(app);
  d.queue = app.commands.get();
  d.workers = app.services.workers.get();
  return d;
}

void answer_invitation(PdfViewerApp& app, std::int64_t id, bool accept) {
  // The account's function writes what should follow into the command list instead of acting on
  // the application itself. The lambda refers to this call's parameters, so it must not be kept
  // after the function returns.
  command_step::asking(app, *app.commands, [&](commands::Commands& out) {
    ::client::account::answer_invitation(*app.account, out, id, accept);
  });
}

// Requires the account state to exist; a caller that may run without it should use find_controller
// and test for null.
auth::AuthController& controller(PdfViewerApp& app) { return *app.account->auth; }
auth::AuthController* find_controller(const PdfViewerApp& app) {
  return app.account ? app.account->auth.get() : nullptr;
}
bool offline(const PdfViewerApp& app) { return app.account->offline; }

void invite_many(PdfViewerApp& app, const std::string& code, const std::optional<std::string>& room_name,
                 std::vector<std::string> annotators, std::vector<std::string> viewers) {
  controller(app).invite_many(code, room_name, std::move(annotators), std::move(viewers), app.repaint);
}
void revoke_invitation(PdfViewerApp& app, const std::string& code, std::int64_t id) {
  controller(app).revoke_invitation(code, id, app.repaint);
}
void archive_recent_room(PdfViewerApp& app, const std::string& code, bool archived) {
  // When signed out the call does nothing and the caller is not told.
  if (!signed_in(app)) return;
  if (archived)
    controller(app).archive_recent_room(code, app.repaint);
  else
    controller(app).unarchive_recent_room(code, app.repaint);
}
// The two flags stand side by side with the same type, so a swapped pair would still compile:
// invite_only comes first, then read_only_code.
void set_room_access(PdfViewerApp& app, const std::string& code, bool invite_only, bool read_only_code,
                     const std::optional<std::string>& room_name) {
  controller(app).set_room_access(code, invite_only, read_only_code, room_name, app.repaint);
}
bool invitations_watched(PdfViewerApp& app) { return controller(app).invitation_watch.has_value(); }
bool rooms_served(PdfViewerApp& app) { return controller(app).server_syncs_rooms; }
// Hands out the controller's own list, not a copy; don't hold the reference across calls that may
// change the list.
const std::vector<api::PendingInvitation>& pending_invitations(PdfViewerApp& app) { return controller(app).invitations; }

// Without account state the answer is simply false, so this can be asked at any time.
bool signed_in(const PdfViewerApp& app) { return app.account && app.account->auth->signed_in(); }

// Null without account state; otherwise the pointer is the controller's own answer and should be
// asked for again instead of stored.
const api::Identity* identity(const PdfViewerApp& app) {
  return app.account ? app.account->auth->identity() : nullptr;
}

std::optional<std::string> session_token(const PdfViewerApp& app) {
  const api::Identity* id = identity(app);
  // An identity with an empty token counts as having none, so callers need only test the optional
  // and never send a blank token.
  if (!id || id->token.empty()) return std::nullopt;
  return id->token;
}

void open_sign_in(PdfViewerApp& app) { ::client::account::open_sign_in(*app.account); }

// Only raises a flag: the user is still signed in when this returns.
void request_sign_out(PdfViewerApp& app) { app.account->sign_out_requested = true; }

bool delete_room_for_everyone(PdfViewerApp& app, const std::string& code) {
  // False means no request was made for want of a token; true means only that the deletion was
  // asked for, not that it succeeded.
  if (!session_token(app)) return false;
  app.account->auth->delete_room(code, app.repaint);
  return true;
}

void sync_recent_rooms_once(PdfViewerApp& app) {
  if (app.account) ::client::account::sync_recent_rooms_once(*app.account, inputs(app));
}

}  // namespace client::app::account
