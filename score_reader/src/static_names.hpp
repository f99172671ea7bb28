#pragma once
// Process-wide interned names: texts from a fixed vocabulary (articulation kinds, chord kinds,
// metronome units) held once, in storage that lives for the whole process, and shared by every
// reading. The set only grows; it is bounded so that hostile input cannot grow it without end.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/json.hpp"

namespace score_reader::static_names {

// Most names the set keeps; further new names are refused.
inline constexpr std::size_t kMaxNames = 4096;
// Longest name the set keeps.
inline constexpr std::size_t kMaxNameBytes = 256;

// A shared, immutable name. Two names with equal text interned through `intern` share storage.
class Name {
 public:
  Name() = default;
  // A name with static storage (a literal or a built-in table entry).
  static constexpr Name of_static(std::string_view s) { return Name(s); }
  std::string_view view() const { return text_; }
  const char* data() const { return text_.data(); }
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  friend bool operator==(Name a, Name b) { return a.text_ == b.text_; }
  friend bool operator==(Name a, std::string_view b) { return a.text_ == b; }

  // JSON: the text, interned when read; a name the set cannot keep fails (notation/json.cpp).
  static bool tessaline_json_read(base::json::Cursor& c, Name& out);
  static void tessaline_json_write(base::json::Writer& w, const Name& v);

 private:
  constexpr explicit Name(std::string_view s) : text_(s) {}
  friend struct Access;
  std::string_view text_;
};

// The shared copy of `text`, or nothing when the set is full or the text too long. The empty
// text gives an empty name without storage.
bool intern(std::string_view text, Name& out);

// Number of names held (for tests of the bound).
std::size_t count();

}  // namespace score_reader::static_names
