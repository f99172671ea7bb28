#pragma once
// Join links: recognising a room code or a student's slug in whatever text the user pasted or
// the system delivered, and building a student's link.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace shared::student_link {

// The service's two web domains; each is also accepted with "www.".
inline constexpr std::string_view kWebDomain = "tessaline.app";
inline constexpr std::string_view kSecondWebDomain = "tessaline.org";

struct Student {
  std::string slug;  // ASCII lower case, pieces of a-z0-9 joined by "-"
  bool operator==(const Student&) const = default;
};
struct Room {
  std::string code;  // ASCII upper case, 6 to 16 letters and digits
  bool operator==(const Room&) const = default;
};
using JoinTarget = std::variant<Student, Room>;

std::optional<JoinTarget> parse_join_slug(std::string_view text);
bool is_student_slug(std::string_view text);
std::string student_join_url(std::string_view base, std::string_view slug);

}  // namespace shared::student_link
