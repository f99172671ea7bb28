// The whole-room participants' account, history and lesson: the parts of app_rooms_support.hpp
// that reach into the account controller and the student controller.
#include <algorithm>

#include "client/src/account/account.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/recap_modal.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/collab_sync/app_rooms_support.hpp"

namespace tests::app_rooms {

void Participant::signed_in_with(const std::string& token) {
  client::api::Identity id;
  id.token = token;
  id.email = app->history->config.username + "@example.com";
  id.username = app->history->config.username;
  app->account->auth->state = client::auth::state::SignedIn{id};
}

bool Participant::has_session_token() const { return client::app::account::session_token(*app).has_value(); }

// One history entry has to match on all four points: a remote room, this code, the hosted flag and
// this name. An entry without a name never matches, not even when an empty name is asked for.
bool Participant::lists_hosted_room(const std::string& code, const std::string& name) const {
  const auto& items = app->history->config.items;
  return std::any_of(items.begin(), items.end(), [&](const auto& i) {
    return i.item_type == client::history::ItemType::RemoteRoom && i.id == code && i.hosted &&
           i.name == std::optional<std::string>(name);
  });
}

// Nullopt means the settings have no cache entry for the room; 0 means there is an entry and it
// holds no comments.
std::optional<std::size_t> Participant::cached_comments(const std::string& code) const {
  const auto& cache = app->history->config.room_comments_cache;
  const auto found = cache.find(code);
  if (found == cache.end()) return std::nullopt;
  return found->second.size();
}

bool Participant::lesson_started() const { return app->rooms->students->lesson_started_ms.has_value(); }

bool Participant::recap_offered() const { return app->rooms->students->recap_prompt; }

// The folder stands beside the history file, so a participant with its own settings directory also
// has its own lessons.
std::filesystem::path Participant::lessons_folder() const { return app->history->path.parent_path() / "lessons"; }

std::optional<std::filesystem::path> Participant::document_path() const { return app->document_path(); }

std::string Participant::participant_name() const { return app->local_participant_name(); }

// The queue is the process's: the next window's frame to run takes the link.
bool Participant::push_join_link(const std::string& link) { return client::os_open::push_join_link(link); }

// As a student's link resolved to a guest lesson arrives: the student controller's answer, taken
// by the next frame.
void Participant::join_as_guest(const client::rooms::roster::GuestJoin& guest) {
  (void)app->rooms->students->events_tx().send(
      client::rooms::event::Resolved{client::rooms::JoinResolution(guest)});
  // The event only waits in the channel until a frame takes it; running one here lets the caller
  // check the guest state as soon as this returns.
  frame();
}

void Participant::end_guest_lesson() { client::app::rooms::end_guest_lesson(*app); }

bool Participant::in_guest_lesson() const { return app->rooms->students->guest.has_value(); }

bool Participant::claim_shown() const { return app->rooms->students->claim.has_value(); }

client::theme::Rect Participant::claim_later_button() const { return app->rooms->claim_layout.later; }

// Clicks the middle of the rectangle, then runs three frames so the window can take in the click
// and act on it before the caller looks.
void Participant::click(const client::theme::Rect& r) {
  harness().click({r.center().x, r.center().y});
  for (int i = 0; i < 3; ++i) frame();
}

// Tells whether the participant has an entry at all; how long ago it was last seen plays no part.
bool Participant::sees(const std::string& participant) const {
  return app->presence->participant_last_seen.count(participant) > 0;
}

bool Participant::follows_presenter() const { return app->rooms->presenter.follow.following; }

std::optional<std::string> Participant::presenter() const {
  return app->rooms->presenter.get_active_presenter(client::app::rooms::presenter_room(*app));
}

std::optional<std::string> Participant::create_student_in_room(const std::string& token, const std::string& name,
                                                               const std::string& room_code) {
  return app->rooms->students->create_student_in_room(token, name, "", room_code, {});
}

std::optional<std::string> Participant::created_link() const { return app->rooms->share->form.created_link; }

std::optional<std::string> Participant::student_error() const { return app->rooms->share->form.student_error; }

std::optional<std::string> Participant::share_message() const { return app->rooms->share->form.message; }

bool Participant::recap_open() const { return app->rooms->students->recap.has_value(); }

// A roster that arrived with no students counts as loaded, since only the presence of the list is
// tested.
bool Participant::roster_loaded() const { return app->rooms->students->roster.students.has_value(); }

// The recap has to be open (recap_open()) before this or recap_address() is called: both write
// through the optional without testing it.
void Participant::recap_pick_student(std::int64_t id) { app->rooms->students->recap->student = id; }

void Participant::recap_address(const std::string& email, bool attach_pdf) {
  app->rooms->students->recap->recipient_email = email;
  app->rooms->students->recap->attach_pdf = attach_pdf;
}

void Participant::recap_send() {
  // This frame lays the recap out with the fields set just before; the Send button's rectangle is
  // read after it, since its place may depend on them.
  frame();
  click(client::modals::recap_buttons(*app).send);
}

// A closed recap gives nullopt instead of being read, so this can be asked at any time;
// recap_open() tells a closed recap from an open one without an error.
std::optional<std::string> Participant::recap_error() const {
  const auto& recap = app->rooms->students->recap;
  if (!recap) return std::nullopt;
  return recap->error;
}

}  // namespace tests::app_rooms
