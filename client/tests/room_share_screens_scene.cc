// The room-share pictures' views and states (see room_share_screens.cc).
#include <optional>
#include <string>

#include "client/tests/room_share_screens_scene.hpp"

namespace room_share_scene {

namespace sp = client::start_page;

sp::RoomShareView compose_view() {
  sp::RoomShareView v;
  v.can_invite = true;
  v.local_name = "anna";
  v.recent_collaborators = {"kim", "zoe"};
  return v;
}

sp::RoomShareState compose_state() {
  sp::RoomShareState s;
  s.room_name = "Bach Preludio";
  s.invite_text = "@Leo, mia";
  client::api::HostingWorkshop w;
  w.id = "w1";
  w.title = "Baroque strings";
  w.instrument = "Violin";
  // The workshop has to be complete before it goes into the state below, which takes a copy.
  w.current = true;
  // The three participants cover the ways a person can be named: both names, the second field
  // alone, the third field alone.
  w.participants = {
      {"u1", "kim", std::string("Kim Lee")}, {"u2", "lou", std::nullopt}, {"u3", std::nullopt, std::string("Max")}};
  w.waitlisted = {{"u4", "ines", std::string("Inès")}};
  s.workshops = {w};
  // The key's "w1" has to equal the workshop's id and "kim" a participant's second field, or the
  // picture would show no student picked.
  s.workshop_picks[{"w1", false}] = {"kim"};
  return s;
}

sp::RoomShareView live_view() {
  sp::RoomShareView v;
  v.live = true;
  v.room_code = "KHDZRN5FXA";
  v.display_name = "Quartet rehearsal";
  v.user_name = "anna";
  v.local_name = "anna";
  v.owner_name = "anna";
  v.presenter = "leo";
  v.connected = {"anna", "leo", "mia"};
  // mia is connected, blocked and asking to present at once, so one person brings several states
  // into the picture.
  v.blocked = {"mia"};
  v.presenter_requests = {{"u9", "mia"}};
  // One invitation for each of three answers, so that the picture holds a row of each.
  v.sent_invites = {{1, "zoe", "pending"}, {2, "kim", "accepted"}, {3, "lou", "declined"}};
  v.is_owner = true;
  v.can_invite = true;
  v.shared_with_code = false;
  return v;
}

sp::RoomShareState live_state() {
  sp::RoomShareState s;
  s.student_form_open = true;
  s.student_name = "Leo";
  s.student_error = "Sign in to add students.";
  return s;
}

}  // namespace room_share_scene
