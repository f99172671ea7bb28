/*
 * Checks and cleans room codes with one shared ASCII test, so whatever the cleaner keeps meets the
 * checker's character rule and only its length can still fail: "ab-12" becomes "AB12", which is
 * too short.
 */
#include "shared/src/room_code/room_code.hpp"

namespace shared::room_code {

namespace {
bool upper_or_digit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
}  // namespace

bool is_valid_room_code(std::string_view text) {
  if (text.size() < 6 || text.size() > 16) return false;
  for (char c : text)
    if (!upper_or_digit(c)) return false;
  return true;
}

std::string normalize_room_code(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (out.size() == 16) break;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper_or_digit(c)) out.push_back(c);  // bytes of multi-byte characters are never ASCII
  }
  return out;
}

}  // namespace shared::room_code
