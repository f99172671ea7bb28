#pragma once
// The system's faces for Chinese, Japanese and Korean text (and one of broad coverage), which the
// program does not carry: found by fixed candidate paths per system, tried in an order the
// user's locale sets, each file mapped once for the process.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct FT_LibraryRec_;

namespace client::theme {

// One place where a system face may be found. Slots: 0 Japanese, 1 Simplified Chinese,
// 2 Traditional Chinese, 3 Korean, 4 broad Unicode coverage.
struct Candidate {
  std::string path;
  uint32_t index = 0;
  uint8_t slot = 0;
  bool operator==(const Candidate&) const = default;
};

enum class Platform : uint8_t { MacOS, Windows, Other };

struct FontData {
  std::string name;                // "system:<file name>#<index>" for system faces
  std::span<const uint8_t> bytes;  // static or memory-mapped, never freed
  uint32_t index = 0;
  std::string path;  // the file a system face was mapped from; empty for compiled-in faces
};

std::vector<Candidate> candidates(Platform platform);
uint8_t han_first(std::optional<std::string_view> locale);
std::vector<uint8_t> slot_order(uint8_t first);
// At most one face per slot, in slot order; files are mapped once per process.
std::vector<FontData> load_from(const std::vector<Candidate>& list, const std::vector<uint8_t>& order);
// The process-wide system faces, built on the first call.
const std::vector<FontData>& system_fallbacks();
// How many font files the process has opened for mapping (for checking that they are opened once).
std::size_t mapped_file_opens();

// The one FreeType library the fonts open faces with, and the lock every use of it takes (the
// library is not safe to use from two threads at once).
FT_LibraryRec_* freetype_library();
std::mutex& freetype_lock();
// Whether the bytes hold a font with a face at `index`.
bool face_parses(std::span<const uint8_t> bytes, uint32_t index);

}  // namespace client::theme
