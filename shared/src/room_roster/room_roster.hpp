#pragma once
// Who is in a room, from the whole lists of names the server sends whenever the list changes: who
// joined and who left, the one short notice that says so, and the pulse of the live marker.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shared::room_roster {

struct RosterChange {
  std::vector<std::string> joined;  // in list order
  std::vector<std::string> left;    // in the order of their keys
  bool first = false;
  bool operator==(const RosterChange&) const = default;
};

// The key the roster keeps a name under: trimmed of white space and in lower case (every script);
// empty for a blank name, which the roster leaves out.
std::string roster_key(std::string_view name);

struct RosterTracker {
  std::map<std::string, std::string> members;  // roster_key(name) -> name as listed (trimmed)
  bool seeded = false;

  RosterChange apply(const std::vector<std::string>& names);
  void reset() {
    members.clear();
    seeded = false;
  }
};

enum class NoticeKind : std::uint8_t { Connected = 0, Joined = 1, Left = 2 };

struct ParticipantNotice {
  std::string text;
  std::optional<std::string> detail;
  NoticeKind kind = NoticeKind::Connected;

  static std::optional<ParticipantNotice> from_change(const RosterChange& change,
                                                      const std::function<bool(std::string_view)>& is_local,
                                                      std::string_view room_label);
  bool operator==(const ParticipantNotice&) const = default;
};

struct RoomPulse {
  float dot_radius = 0;
  float ring_radius = 0;
  std::uint8_t ring_alpha = 0;
  bool operator==(const RoomPulse&) const = default;
};

std::string room_label(const std::optional<std::string>& room_name, std::string_view room_code);
// A connected notice shown before the room's name arrived names the room by its code; once the
// name is known, the text that names it instead (none when `shown` is another notice or the name
// changes nothing).
std::optional<std::string> named_connected_text(std::string_view shown, std::string_view room_code,
                                                const std::optional<std::string>& room_name);
std::string people(const std::vector<std::string>& names);
std::optional<RoomPulse> room_pulse(double t);
float toast_rise(double t);

}  // namespace shared::room_roster
