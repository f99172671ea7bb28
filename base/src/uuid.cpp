/*
 * Builds version-7 UUID text from a millisecond count and random bytes, and reads the count back
 * out of such text. Writing fills sixteen bytes, sets the fixed version and variant bits over the
 * random ones and prints the result as hexadecimal. Reading checks the shape first, then gathers
 * the leading digits. The functions share no state between calls.
 */
#include "base/src/uuid.hpp"

#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <random>

namespace base {
namespace {

void os_random(std::uint8_t* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    // A call may give fewer bytes than asked for, so each round goes on from what is already
    // filled.
    const ssize_t got = getrandom(out + done, n - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  if (done < n) {
    // A kernel without getrandom: the library's own source of the system's randomness.
    std::random_device device;
    for (; done < n; ++done) out[done] = static_cast<std::uint8_t>(device());
  }
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Only right for a character that is_hex accepts: 'b' and 'B' both give 11.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The 36 characters must be 8-4-4-4-12 hexadecimal digits with the version digit 7.
bool is_v7_text(std::string_view u) {
  if (u.size() != 36) return false;
  for (std::size_t i = 0; i < 36; ++i) {
    const char c = u[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (i == 14) {
      if (c != '7') return false;
    } else if (!is_hex(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string uuid_v7_at(std::uint64_t unix_ms) {
  std::uint8_t b[16];
  os_random(b + 6, 10);
  const std::uint64_t t = unix_ms & 0xffffffffffffull;
  // Highest byte first, so ids sort as text by their time: 0x0123456789ab gives 01 23 45 67 89 ab.
  for (int i = 0; i < 6; ++i) b[i] = static_cast<std::uint8_t>(t >> (40 - 8 * i));
  b[6] = static_cast<std::uint8_t>(0x70 | (b[6] & 0x0f));  // version 7
  b[8] = static_cast<std::uint8_t>(0x80 | (b[8] & 0x3f));  // variant 10
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0xf];
  }
  return out;
}

std::string uuid_v7() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return uuid_v7_at(ms > 0 ? static_cast<std::uint64_t>(ms) : 0);
}

bool is_uuid_v7(std::string_view text) { return is_v7_text(text); }

std::uint64_t uuid_v7_time_ms(std::string_view id) {
  if (id.size() < 36) return 0;
  // With 42 characters the UUID starts at index 6, so index 5 must hold the hyphen.
  if (id.size() > 36 && id[id.size() - 37] != '-') return 0;
  const std::string_view u = id.substr(id.size() - 36);
  if (!is_v7_text(u)) return 0;
  std::uint64_t t = 0;
  for (std::size_t i = 0; i < 13; ++i) {
    // Index 8 is the first hyphen; the twelve digits around it carry 4 bits each, 48 in all.
    if (i == 8) continue;
    t = (t << 4) | static_cast<std::uint64_t>(hex_value(u[i]));
  }
  return t;
}

}  // namespace base
