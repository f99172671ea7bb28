#pragma once
// Right-to-left text for a toolkit that lays text out left to right one code point after another:
// Arabic letters are replaced by their presentation forms, and each line is put in display order.
// The model is small on purpose: characters are right-to-left, left-to-right or neutral; numbers
// count as left-to-right; neutrals take the direction of their neighbours when both agree and
// the paragraph's otherwise; no embeddings, no explicit marks, no bracket mirroring.
// Stored text always stays in logical order; only what is drawn goes through here.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace client::bidi {

enum class Dir : uint8_t { Rtl = 0, Ltr = 1, Neutral = 2 };
enum class Joining : uint8_t { NonJoining = 0, RightJoining = 1, DualJoining = 2, Transparent = 3 };

struct CharForms {
  Joining joining = Joining::NonJoining;
  std::optional<char32_t> isolated, initial, medial, final_;
};

// Hebrew and Arabic letters, marks and presentation forms (not the Arabic-Indic digits).
bool is_rtl(char32_t c);
bool holds_rtl(std::string_view text);
bool holds_rtl(std::u32string_view text);

Dir dir_of(char32_t c);
// First right-to-left character gives Rtl, first alphabetic one Ltr (digits are skipped);
// neither gives Ltr.
Dir base_direction(std::u32string_view chars);
CharForms char_forms(char32_t c);
// Contextual forms and lam-alef ligatures of one line (no line break inside).
std::u32string shape_line(std::u32string_view line);

struct VisualIndex {
  std::size_t index;
  bool reversed;
  bool operator==(const VisualIndex&) const = default;
};
// One entry per input character, in display order from left to right.
std::vector<VisualIndex> visual_order(std::u32string_view chars, Dir base);
std::u32string reorder_bidi_visual_with_base(std::u32string_view chars, Dir base);

// What bidi_reshape gives: the text itself when it holds no right-to-left character (a view of
// the caller's text, or the caller's own string moved in, so the common case makes no copy), else
// a new string with each line shaped and in display order. It reads as a string_view and turns
// into a std::string where a label keeps its text.
class DisplayText {
 public:
  static DisplayText borrowed(std::string_view text) { return DisplayText(text); }
  static DisplayText owned(std::string text) { return DisplayText(std::move(text)); }

  std::string_view view() const { return owned_ ? std::string_view(*owned_) : borrowed_; }
  // True when the text was reshaped or handed over, false when it is a view of the caller's text.
  bool owns() const { return owned_.has_value(); }
  const char* data() const { return view().data(); }
  std::size_t size() const { return view().size(); }
  bool empty() const { return view().empty(); }
  std::string str() const& { return std::string(view()); }
  std::string str() && { return owned_ ? std::move(*owned_) : std::string(borrowed_); }

  operator std::string_view() const { return view(); }
  operator std::string() const& { return str(); }
  operator std::string() && { return std::move(*this).str(); }

  friend bool operator==(const DisplayText& a, std::string_view b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const DisplayText& t) { return out << t.view(); }

 private:
  explicit DisplayText(std::string_view text) : borrowed_(text) {}
  explicit DisplayText(std::string text) : owned_(std::move(text)) {}
  std::string_view borrowed_;
  std::optional<std::string> owned_;
};

// The display string of a text: a view of the text itself when it has no right-to-left
// character, else each line shaped and in display order. A temporary string is moved in, so the
// result never outlives the text it shows.
DisplayText bidi_reshape(std::string_view text);
DisplayText bidi_reshape(std::string&& text);
inline DisplayText bidi_reshape(const char* text) { return bidi_reshape(std::string_view(text)); }
inline DisplayText bidi_reshape(const std::string& text) { return bidi_reshape(std::string_view(text)); }

}  // namespace client::bidi
