#pragma once
// What the window shows: the dashboard, a PDF file from disk, or a live room.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace client::model {

namespace mode {
// No document open.
struct Dashboard {
  bool operator==(const Dashboard&) const = default;
};
// A PDF file on disk is open.
struct LocalDocument {
  std::filesystem::path path;
  bool operator==(const LocalDocument&) const = default;
};
// A live room.
struct Room {
  std::string code;
  std::optional<std::string> name;  // once known
  bool hosted = false;              // this user hosts the room
  bool operator==(const Room&) const = default;
};
}  // namespace mode

using AppMode = std::variant<mode::Dashboard, mode::LocalDocument, mode::Room>;

// The room the application is in, if it is in one.
inline const mode::Room* room_of(const AppMode& m) { return std::get_if<mode::Room>(&m); }

// A room the application will enter once the account flow has run: the room of `join_code`, or,
// when `host_name` is set, a new room of that name hosted under a new code.
struct RoomIntent {
  std::string join_code;
  std::optional<std::string> host_name;
  bool operator==(const RoomIntent&) const = default;
};

}  // namespace client::model

// The application object's own names for them.
namespace client::app {
namespace mode = model::mode;
using model::AppMode;
using model::room_of;
using model::RoomIntent;
}  // namespace client::app
