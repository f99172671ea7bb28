// What the rooms' installed steps read of the application: each view of the record they are bound
// to, gathered from the real application object, a row per field with the state that sets it;
// and the presenter's command carried out by the rooms' own handler from the queue.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/src/account/account.hpp"
#include "client/src/api/identity.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/canvas/overlays/arrival_toast.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/history/history.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/rooms_frame/room_share_inputs.hpp"
#include "client/src/rooms_frame/rooms_inputs.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/tests/app_rooms_start_support.hpp"
#include "platform/src/crdt/doc.hpp"
#include "tests/support/eventually.hpp"

namespace client::app {
namespace {

using rooms_start_support::BlankScore;
using rooms_start_support::Window;

api::Identity ada() {
  api::Identity id;
  id.token = "tok-ada-91";
  id.email = "ada@example.org";
  id.username = "ada";
  id.display_name = "Ada L.";
  return id;
}

TEST(AppRoomsDeps, EachViewTheRoomsReadComesFromTheApplication) {
  struct Row {
    const char* field;
    // Puts the application in the state the field reads (nothing for the state it starts in).
    std::function<void(Window&)> set;
    std::function<bool(const rooms_frame::Deps&, PdfViewerApp&)> holds;
  };
  const auto room = [](bool hosted) {
    return [hosted](Window& w) { w.app->mode = mode::Room{"DEPSROOM01", std::string("Trio"), hosted}; };
  };
  const auto signed_in = [](Window& w) { rooms_start_support::sign_in_as(*w.app, ada()); };
  const Row rows[] = {
      {"polls: on the start page", {}, [](const auto& d, auto&) { return d->inputs().on_dashboard; }},
      {"polls: not on the start page in a room", room(false),
       [](const auto& d, auto&) { return !d->inputs().on_dashboard; }},
      {"polls: signed out", {}, [](const auto& d, auto&) { return !d->inputs().signed_in && !d->inputs().session_token; }},
      {"polls: signed in, with the session's token", signed_in,
       [](const auto& d, auto&) { return d->inputs().signed_in && d->inputs().session_token == "tok-ada-91"; }},
      {"polls: the settings", {}, [](const auto& d, PdfViewerApp& app) { return d->inputs().settings == &app.history->config; }},
      {"polls: the start page's presence", {},
       [](const auto& d, PdfViewerApp& app) { return d->inputs().presence == &app.start->presence; }},
      {"polls: the workers", {},
       [](const auto& d, PdfViewerApp& app) { return d->inputs().workers == app.services.workers.get(); }},
      {"lessons: the room in view", room(false),
       [](const auto& d, auto&) { return d->lessons().room && d->lessons().room->code == "DEPSROOM01"; }},
      {"lessons: no room on the start page", {}, [](const auto& d, auto&) { return !d->lessons().room; }},
      {"lessons: the start page shown", {}, [](const auto& d, auto&) { return d->lessons().start_page_shown; }},
      {"lessons: the account's display name", signed_in,
       [](const auto& d, auto&) { return d->lessons().display_name == "Ada L."; }},
      {"lessons: the annotation document", {},
       [](const auto& d, PdfViewerApp& app) { return d->lessons().doc == app.annotations->doc.get(); }},
      {"lessons: the comments' room", room(false),
       [](const auto& d, auto&) { return d->lessons().comments.room_code == "DEPSROOM01"; }},
      {"lessons: the comments' viewer is the account's name", signed_in,
       [](const auto& d, auto&) { return d->lessons().comments.viewer.account_username == "ada"; }},
      {"presenter: the room and its host", room(true),
       [](const auto& d, auto&) {
         const auto r = d->presenter_room();
         return r.room_code == "DEPSROOM01" && r.host && r.link != nullptr;
       }},
      {"presenter: a guest does not host", room(false), [](const auto& d, auto&) { return !d->presenter_room().host; }},
      {"presenter: the local name", {},
       [](const auto& d, PdfViewerApp& app) { return d->presenter_room().local_user == app.local_participant_name(); }},
      {"moderation: signed out", {}, [](const auto& d, auto&) { return !d->account().signed_in; }},
      {"moderation: signed in with the token and user name", signed_in,
       [](const auto& d, auto&) {
         const auto a = d->account();
         return a.signed_in && a.token == "tok-ada-91" && a.username == "ada";
       }},
      {"share window: the start page", {}, [](const auto& d, auto&) { return d->share_inputs().on_dashboard; }},
      {"share window: the room", room(true),
       [](const auto& d, auto&) { return d->share_inputs().room && d->share_inputs().room->hosted; }},
      {"share window: the room's session in a room", room(true),
       [](const auto& d, PdfViewerApp& app) { return d->share_inputs().session == app.room.get(); }},
      {"share window: the signed-in user's name", signed_in,
       [](const auto& d, auto&) { return d->share_inputs().user_name == "ada"; }},
      {"the application's queue", {}, [](const auto& d, PdfViewerApp& app) { return &d->queue() == app.commands.get(); }},
      {"joins: signed out, the join waits for the sign-in", {},
       [](const auto& d, PdfViewerApp& app) {
         d->begin_join("WAITJOIN01");
         return app.pending_room_intent && app.pending_room_intent->join_code == "WAITJOIN01" &&
                std::holds_alternative<mode::Dashboard>(app.mode);
       }},
      {"joins: the waiting join given up", [](Window& w) { w.app->pending_room_intent = RoomIntent{"WAITJOIN02"}; },
       [](const auto& d, PdfViewerApp& app) {
         d->drop_room_intent();
         return !app.pending_room_intent;
       }},
      {"joins: a guest's join enters the room at once", {},
       [](const auto& d, PdfViewerApp& app) {
         d->start_join("GUESTJOIN1");
         const auto* r = std::get_if<mode::Room>(&app.mode);
         return r && r->code == "GUESTJOIN1";
       }},
  };
  for (const Row& row : rows) {
    Window w;
    if (row.set) row.set(w);
    const rooms_frame::Deps d = rooms::deps(*w.app);
    EXPECT_TRUE(row.holds(d, *w.app)) << row.field;
  }
}

// What a room showed of its marks' arrivals ends with the room: joining the same room again keeps
// it, going straight to another room forgets it as leaving does, by the end of the next frame.
TEST(AppRoomsDeps, GoingStraightToAnotherRoomForgetsTheArrivalsOfTheFirst) {
  struct Case {
    const char* name;
    std::string second;  // empty: leave the room instead
    bool kept;
  };
  for (const Case& c : {Case{"the same room again", "ROOMAAAA01", true}, Case{"another room", "ROOMBBBB02", false},
                        Case{"left", "", false}}) {
    SCOPED_TRACE(c.name);
    Window w;
    w.app->start_join("ROOMAAAA01");
    w.frames(1);
    canvas::overlays::ArrivalIntake intake;
    intake.visible_pages = {0};
    sync::RoomSession& session = *w.app->room;
    ASSERT_TRUE(canvas::overlays::ingest_markup_arrival(session.arrival_flash, intake, "ben", 0, "Text", 0.5f, 0.5f,
                                                        1000));
    ASSERT_FALSE(session.arrival_flash.is_idle(1100));
    if (c.second.empty())
      w.app->leave_room();
    else
      w.app->start_join(c.second);
    w.frames(1);
    EXPECT_EQ(!session.arrival_flash.is_idle(1100), c.kept);
  }
}

// The room window names this user by the settings' user name, with the account's username beside
// it when signed in, also when the two differ; a guest of a lesson who set no name is named as
// they joined.
TEST(AppRoomsDeps, TheRoomWindowNamesThisUserByTheSettingsUserName) {
  const BlankScore score("app_rooms_deps_names_");
  Window w;
  ASSERT_TRUE(w.open(score.pdf));
  rooms_start_support::sign_in_as(*w.app, {"", "ann@example.com", "ann.roster"});
  w.frames(2);
  w.app->history->config.username = "Ann at the stand";
  rooms_frame::ShareWindowInputs in = room_share::window_inputs(*w.app);
  EXPECT_EQ(in.local_name, "Ann at the stand");
  EXPECT_EQ(in.user_name, std::optional<std::string>("ann.roster"));

  w.app->account->auth->state = auth::state::SignedOut{};
  w.app->history->config.username = " ";
  w.app->rooms->students->guest = ::client::rooms::GuestJoin{"Kim", "LESSON0001", "slug", "guest-token", "Ms Ada"};
  in = room_share::window_inputs(*w.app);
  EXPECT_EQ(in.local_name, "Kim");
  EXPECT_EQ(in.user_name, std::nullopt);
  w.app->rooms->students->guest.reset();
}

// The presenter's crowning, queued as the menus and the keys queue it, is carried out by the rooms'
// handler: a host with no name to present under is told why and offered the sign-in.
TEST(AppRoomsDeps, ACrowningQueuedByAHostWithoutANameSaysWhyAndOffersTheSignIn) {
  const BlankScore score("app_rooms_deps_crown_");
  Window w;
  w.set_username("");
  ASSERT_TRUE(w.open(score.pdf));
  room_share::share_room_with_code(*w.app, "DEPSROOM02", "Duet");
  ASSERT_NE(w.room(), nullptr);
  ASSERT_EQ(w.app->local_participant_name(), "");
  ASSERT_FALSE(w.app->account->sign_in_open);
  w.app->commands->push(commands::Command::CrownPresenter);
  w.frames(1);
  ASSERT_FALSE(w.toasts().empty());
  EXPECT_EQ(w.toasts().back(), rooms_frame::kSignInToPresent);
  EXPECT_TRUE(w.app->account->sign_in_open);
  EXPECT_NE(w.room(), nullptr) << "the room stays";
}

}  // namespace
}  // namespace client::app
