// libFuzzer entry: join links as the desktop, a pasted text or a second start of the program hands
// them over. Whatever the text, recognising it must not crash; what it names must be a well-formed
// room code or student slug; the trimmed link the open queue keeps must name the same thing when
// it is resolved; a replay window, when one is read, must not end before it starts; and a decoded
// file link must be valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "base/src/percent.hpp"
#include "base/src/utf8.hpp"
#include "shared/src/lesson_recap/lesson_recap.hpp"
#include "shared/src/room_code/room_code.hpp"
#include "shared/src/student_link/student_link.hpp"

namespace sl = shared::student_link;

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view link(reinterpret_cast<const char*>(data), size);
  if (!base::utf8_valid(base::percent_decode(link))) std::abort();
  if (auto window = shared::lesson_recap::parse_replay_window(link); window && window->until < window->from)
    std::abort();
  auto target = sl::parse_join_slug(link);
  if (!target) return 0;
  if (const auto* room = std::get_if<sl::Room>(&*target)) {
    if (!shared::room_code::is_valid_room_code(room->code)) std::abort();
    if (shared::room_code::normalize_room_code(room->code) != room->code) std::abort();
  } else if (!sl::is_student_slug(std::get<sl::Student>(*target).slug)) {
    std::abort();
  }
  std::size_t b = 0, e = link.size();
  while (b < e && is_space(link[b])) ++b;
  while (e > b && is_space(link[e - 1])) --e;
  auto kept = sl::parse_join_slug(link.substr(b, e - b));
  if (!kept || !(*kept == *target)) std::abort();
  return 0;
}
