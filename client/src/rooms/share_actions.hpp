#pragma once
// What the room-share window's actions do: each action of a frame is carried out by the operation
// of the rooms subsystem that owns it (presenting, students, recaps, moderation), or handed to the
// account side (invitations) and the hosting start, which the application supplies.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/rooms/presenter.hpp"
#include "client/src/rooms/share_action_types.hpp"
#include "client/src/rooms/student_controller.hpp"

namespace client::rooms::share {

// What the window shows afterwards and what the application provides.
struct ShareContext {
  bool in_room = false;
  std::string room_code;
  std::optional<std::string> room_name;
  std::optional<std::string> token;  // signed in
  StudentController* students = nullptr;
  Presenter* presenter = nullptr;
  PresenterRoom* presenter_room = nullptr;
  moderation::Moderation* moderation = nullptr;
  moderation::Account account;
  recap::RecapRoom recap_room;
  Repaint repaint;

  std::function<void(std::string)> copy_text;
  std::function<void(std::string)> toast;
  std::function<void(const action::Confirm&)> confirm_share_room;
  std::function<void(const std::string& code, const std::optional<std::string>& name, const action::InviteMore&)>
      invite_many;
  std::function<void(const std::string& code, std::int64_t id)> revoke_invitation;
  std::function<void()> close_share_window;
  // Following the presenter switched on: the follower's zoom span read from the room at once.
  std::function<void()> follow_switched_on;

  std::optional<std::string> status_line;    // the window's status line
  std::optional<std::string> student_message;  // its student section's message
};

void apply_room_share_action(ShareContext& ctx, const RoomShareAction& a);

}  // namespace client::rooms::share
