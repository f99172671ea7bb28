#pragma once
// One position of a passage's dial: the notes struck together, shown from their onset to the
// next one, where they are printed (page-normalised), their names and the vertical band of their
// system. It also travels in the room's audition state as a JSON object with these keys in this
// order; the band may be left out and is then 0.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/fields.hpp"

namespace base::json::detail {
class Cursor;
class Writer;
}  // namespace base::json::detail

namespace shared::audition {

// The names of a dial position, in order, kept in one string: each name after its length (one
// byte below 255; else 255 and four bytes, least significant first). A position names one to a
// few notes of three to five letters, so its names fit within the string's own buffer and a
// passage of hundreds of positions asks for no memory per position. Read as a sequence of string
// views; its JSON form is an array of strings.
class NoteNames {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    const_iterator() = default;
    std::string_view operator*() const { return {at_ + head(), length()}; }
    const_iterator& operator++() {
      at_ += head() + length();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    bool operator==(const const_iterator&) const = default;

   private:
    friend class NoteNames;
    explicit const_iterator(const char* at) : at_(at) {}
    std::size_t head() const { return static_cast<unsigned char>(*at_) < 255 ? 1 : 5; }
    std::size_t length() const {
      const auto b = [this](int i) { return std::size_t{static_cast<unsigned char>(at_[i])}; };
      return b(0) < 255 ? b(0) : b(1) | b(2) << 8 | b(3) << 16 | b(4) << 24;
    }
    const char* at_ = nullptr;
  };
  using iterator = const_iterator;
  using value_type = std::string_view;
  using size_type = std::size_t;

  NoteNames() = default;
  NoteNames(std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) push_back(n);
  }
  void push_back(std::string_view name) {
    last_ = static_cast<std::uint32_t>(bytes_.size());
    if (name.size() < 255) {
      bytes_.push_back(static_cast<char>(name.size()));
    } else {
      const auto n = static_cast<std::uint32_t>(name.size());
      const char head[5] = {'\xff', char(n & 0xFF), char(n >> 8 & 0xFF), char(n >> 16 & 0xFF), char(n >> 24 & 0xFF)};
      bytes_.append(head, 5);
    }
    bytes_.append(name);
    ++count_;
  }
  void clear() {
    bytes_.clear();
    count_ = 0;
    last_ = 0;
  }
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  const_iterator begin() const { return const_iterator(bytes_.data()); }
  const_iterator end() const { return const_iterator(bytes_.data() + bytes_.size()); }
  std::string_view back() const { return *const_iterator(bytes_.data() + last_); }

  // The same names in the same order (the layout is one for each list of names).
  bool operator==(const NoteNames& o) const { return count_ == o.count_ && bytes_ == o.bytes_; }
  friend bool operator==(const NoteNames& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    auto i = a.begin();
    for (const std::string& n : b)
      if (*i++ != n) return false;
    return true;
  }

  static bool tessaline_json_read(base::json::detail::Cursor& c, NoteNames& out);
  static void tessaline_json_write(base::json::detail::Writer& w, const NoteNames& v);

 private:
  std::string bytes_;
  std::uint32_t count_ = 0;
  std::uint32_t last_ = 0;  // where the last name's length starts
};

struct DialKeyframe {
  float t_secs = 0;
  float end_secs = 0;
  float x = 0;
  float y = 0;
  float y_top = 0;
  float y_bottom = 0;
  NoteNames names;  // highest pitch first, a name repeated next to itself once
  float band_top = 0;
  float band_bottom = 0;
  TESSALINE_RECORD(DialKeyframe, t_secs, end_secs, x, y, y_top, y_bottom, names, band_top, band_bottom)
  TESSALINE_FIELD_OPTIONS(base::defaulted("band_top"), base::defaulted("band_bottom"))
  bool operator==(const DialKeyframe&) const = default;
};

}  // namespace shared::audition
