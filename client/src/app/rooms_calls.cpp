// The rooms' calls as the rest of the application makes them: the one file of the rooms' polls,
// presenter, comments, lessons and joining that sees the whole application. It binds the rooms'
// steps to what they read of the others when they install themselves (deps), and each call of
// the others gathers the same records, runs the rooms' call over their own state and carries out
// at once what it asked of them; with the rooms' set-up, joining and the presenter's view that
// other modules use.
#include <memory>
#include <utility>

#include "base/src/text_space.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/rooms_frame/rooms_inputs.hpp"
#include "client/src/rooms_frame/room_share_inputs.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/api/identity.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"

namespace client::app::rooms {

namespace rf = rooms_frame;
namespace cm = ::client::rooms::comments;
using rf::CommentsInputs;
using rf::LessonCalls;
using rf::LessonsInputs;
using rf::RoomsInputs;

namespace {

RoomsInputs inputs(PdfViewerApp& app) {
  RoomsInputs in;
  in.signed_in = account::signed_in(app);
  in.invitations_watched = in.signed_in && account::invitations_watched(app);
  in.rooms_served = in.signed_in && account::rooms_served(app);
  in.session_token = account::session_token(app);
  in.on_dashboard = std::holds_alternative<mode::Dashboard>(app.mode);
  if (app.history) in.settings = &app.history->config;
  in.workers = app.services.workers.get();
  in.repaint = app.repaint;
  if (app.start) in.presence = &app.start->presence;
  return in;
}

// One call of the rooms over their state, then what they asked of the others.
template <class Call>
void with_rooms(PdfViewerApp& app, Call&& call) {
  command_step::asking(app, *app.commands, [&](commands::Commands& out) { call(*app.rooms, out); });
}

// What the comments and the moderation read of the others now.
CommentsInputs comments_inputs(PdfViewerApp& app) {
  CommentsInputs in;
  in.doc = app.annotations->doc.get();
  if (app.board && app.board->tools) {
    in.written = &*app.board->tools->written;
  }
  if (app.board && app.board->frame) in.frame = &*app.board->frame;
  if (const auto* r = room_of(app.mode)) in.room_code = r->code;
  in.viewer = comment_viewer(app);
  in.account = moderation_account(app);
  in.dialog_has_keys = app.board && app.board->frame && app.board->frame->modal_open;
  in.history = app.history.get();
  return in;
}

// What the lessons and the roster read of the others now.
LessonsInputs lessons_inputs(PdfViewerApp& app) {
  LessonsInputs in;
  in.signed_in = account::signed_in(app);
  in.session_token = account::session_token(app);
  if (const api::Identity* id = account::identity(app)) in.display_name = id->display_name;
  if (const auto* r = room_of(app.mode)) in.room = *r;
  in.start_page_shown = std::holds_alternative<mode::Dashboard>(app.mode) && app.start && !app.start->activity.page;
  if (app.document) {
    in.document_path = app.document->path;
    in.pdf_bytes = app.document->pdf_bytes;
    in.zoom_factor = app.document->zoom_factor;
  }
  if (app.annotations) in.doc = app.annotations->doc.get();
  in.history = app.history.get();
  in.repaint = app.repaint;
  if (app.annotations && app.history) in.comments = comments_inputs(app);
  return in;
}

// Leaving a guest lesson's room and its score, for the lessons.
class AppLessonCalls final : public LessonCalls {
 public:
  explicit AppLessonCalls(PdfViewerApp& app) : app_(app) {}
  void disconnect() override { sync::disconnect(*app_.room); }
  void let_go_of_score() override {
    app_.document->pdf_bytes.reset();
    app_.document->path.reset();
    canvas::reset_page_load(app_.board->pages, *app_.board->textures);
  }
  void stay_local(const std::optional<std::filesystem::path>& kept) override {
    app_.document->path = kept;
    app_.mode = mode::LocalDocument{kept.value_or(std::filesystem::path{})};
  }
  void show_start_page() override { app_.mode = mode::Dashboard{}; }

 private:
  PdfViewerApp& app_;
};

// One call of the lessons over the rooms' state, with what they read and the calls they make, then
// what they asked of the others.
template <class Call>
void with_lessons(PdfViewerApp& app, Call&& call) {
  const LessonsInputs in = lessons_inputs(app);
  AppLessonCalls calls(app);
  with_rooms(app, [&](RoomsState& r, commands::Commands& out) { call(r, in, calls, out); });
}

}  // namespace

cm::Viewer comment_viewer(const PdfViewerApp& app) {
  // Signed in, the account's name (the one its marks are written under); else the settings' name.
  std::optional<std::string> account_name;
  if (const api::Identity* id = account::identity(app)) account_name = id->roster_name();
  return cm::Viewer{std::move(account_name), history::username(*app.history), history::blocked_users(*app.history)};
}

::client::rooms::moderation::Account moderation_account(const PdfViewerApp& app) {
  ::client::rooms::moderation::Account a;
  if (const api::Identity* id = account::identity(app)) {
    a.signed_in = true;
    a.token = id->token;
    if (!id->username.empty()) a.username = id->username;
  }
  return a;
}

void blocked_people_section(PdfViewerApp& app) { rf::blocked_people_section(*app.rooms, moderation_account(app)); }

void write_comment(PdfViewerApp& app, const model::CommentData& comment, bool is_private,
                   const std::optional<cm::CommentSignSpec>& sign) {
  rf::write_comment(*app.rooms, comments_inputs(app), comment, is_private, sign);
}

bool edit_comment(PdfViewerApp& app, const std::string& id, std::string_view text, bool is_private,
                  const std::optional<cm::CommentSignSpec>& sign) {
  return rf::edit_comment(*app.rooms, comments_inputs(app), id, text, is_private, sign);
}

bool delete_comment(PdfViewerApp& app, const std::string& id) {
  return rf::delete_comment(*app.rooms, comments_inputs(app), id);
}

void comments_panel_body(PdfViewerApp& app, float width, bool& open) {
  const CommentsInputs in = comments_inputs(app);
  with_rooms(app, [&](RoomsState& r, commands::Commands& out) { rf::comments_panel_body(r, in, out, width, open); });
}

std::vector<cm::ShownComment> shown_comments(PdfViewerApp& app) {
  return rf::shown_comments(*app.rooms, comments_inputs(app));
}

void cache_current_room_comments(PdfViewerApp& app) { rf::cache_current_room_comments(*app.rooms, comments_inputs(app)); }

void take_private_comments(PdfViewerApp& app, const std::string& code, cm::PrivateComments privates) {
  rf::take_private_comments(*app.rooms, comments_inputs(app), code, std::move(privates));
}

void private_comments_home(PdfViewerApp& app) { rf::private_comments_home(*app.rooms, comments_inputs(app)); }

void room_document_arrived(PdfViewerApp& app) { rf::room_document_arrived(*app.rooms, comments_inputs(app)); }

::client::rooms::recap::RecapRoom recap_room(PdfViewerApp& app) { return rf::recap_room(*app.rooms, lessons_inputs(app)); }

std::uint64_t lesson_activity(PdfViewerApp& app) { return rf::lesson_activity(*app.rooms, lessons_inputs(app)); }

void end_guest_lesson(PdfViewerApp& app) {
  with_lessons(app, [&](RoomsState& r, const LessonsInputs& in, LessonCalls& calls, commands::Commands& out) {
    rf::end_guest_lesson(r, in, calls, out);
  });
}

void carry_out_presenter_command(PdfViewerApp& app, commands::Command c) {
  rf::presenter_command(*app.rooms, deps(app), c);
}

namespace {

// The application as the rooms' steps see it.
class AppRooms final : public rf::Host {
 public:
  explicit AppRooms(PdfViewerApp& app)
      : app_(app), lesson_calls_(std::make_unique<AppLessonCalls>(app)), share_calls_(room_share::share_calls(app)) {}
  RoomsInputs inputs() const override { return rooms::inputs(app_); }
  LessonsInputs lessons() const override { return lessons_inputs(app_); }
  ::client::rooms::PresenterRoom presenter_room() const override { return rooms::presenter_room(app_); }
  ::client::rooms::moderation::Account account() const override { return moderation_account(app_); }
  std::vector<std::string> join_links() const override {
    return os_open::drain_join_links();
  }
  rf::ShareWindowInputs share_inputs() const override { return room_share::window_inputs(app_); }
  platform::shell::RepaintHandle repaint() const override { return app_.repaint; }
  LessonCalls& lesson_calls() const override { return *lesson_calls_; }
  rf::ShareCalls& share_calls() const override { return *share_calls_; }
  void open_sign_in() const override { account::open_sign_in(app_); }
  void begin_join(const std::string& code) const override { app_.begin_room(RoomIntent{code, std::nullopt}); }
  void start_join(const std::string& code) const override { app_.start_join(code); }
  void drop_room_intent() const override { app_.pending_room_intent.reset(); }
  commands::Commands& queue() const override { return *app_.commands; }
  void carry_out_asked(std::size_t from) const override { command_step::carry_out_asked(app_, from); }

 private:
  PdfViewerApp& app_;
  const std::unique_ptr<LessonCalls> lesson_calls_;
  const std::shared_ptr<rf::ShareCalls> share_calls_;
};

// The settings written out when the moderation changed the blocked list.
class AppSettingsSaver final : public ::client::rooms::moderation::SettingsSaver {
 public:
  explicit AppSettingsSaver(PdfViewerApp& app) : app_(app) {}
  void save() const override { app_.history->save(); }

 private:
  PdfViewerApp& app_;
};

}  // namespace

rf::Deps deps(PdfViewerApp& app) { return {std::make_shared<AppRooms>(app)}; }

void seed(PdfViewerApp& app, AppServices&) {
  RoomsState& r = *app.rooms;
  // A scripted run never reaches the account service.
  r.students->network = app.test_session == nullptr;
  r.room_comments_cache = app.history->config.room_comments_cache;
  namespace md = ::client::rooms::moderation;
  md::BlockSettings blocks{&app.history->config.blocked_users, app.history->config.username,
                           std::make_shared<const AppSettingsSaver>(app)};
  md::ModerationService service;
  if (r.students->network) service = md::ModerationService::account_service(api::curl_transport());
  r.moderation = std::make_unique<md::Moderation>(std::move(service), std::move(blocks));
}

// The room's calls for the presenter. `toast` stays unset: the steps that act on the presenter
// queue its notices as toasts. (The follower's own zoom span is read from the room by the
// overlays' follow step, in the frame following begins, whoever crowned.)
::client::rooms::PresenterRoom presenter_room(PdfViewerApp& app) {
  ::client::rooms::PresenterRoom room;
  room.doc = app.annotations->doc.get();
  room.local_user = app.local_user();
  room.room_name = app.local_participant_name();
  if (const auto* r = std::get_if<mode::Room>(&app.mode)) {
    room.link = app.room->link.get();
    room.room_code = r->code;
    room.host = r->hosted;
    room.members = sync::get_connected_users(room.room_name, app.presence->participant_last_seen);
  }
  return room;
}

std::optional<std::string> room_host(const PdfViewerApp& app) {
  const auto* room = std::get_if<mode::Room>(&app.mode);
  if (!room) return std::nullopt;
  // A host is known by the name its metronome and auditions go to the room under.
  if (room->hosted) return app.local_user();
  if (!app.history) return std::nullopt;
  // The room's owner as the account service lists it in the recent rooms; the record's `owner`
  // is the name this user joined under (the room's name arriving writes it so), never the host.
  for (const history::HistoryItem& item : app.history->config.items)
    if (item.item_type == history::ItemType::RemoteRoom && item.id == room->code && item.owner_name &&
        !base::is_blank(*item.owner_name))
      return std::string(base::trim_unicode_space(*item.owner_name));
  return std::nullopt;
}

bool update_blocks_rooms(PdfViewerApp& app) { return modals::update_pending_shows_window(app); }

const std::map<std::string, std::vector<model::CommentData>>& room_comments_cache(const PdfViewerApp& app) {
  return app.rooms->room_comments_cache;
}

}  // namespace client::app::rooms
