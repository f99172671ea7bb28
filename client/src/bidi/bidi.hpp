#pragma once
// Right-to-left text for a toolkit that lays text out left to right one code point after another:
// Arabic letters are replaced by their presentation forms, and each line is put in display order.
// The model is small on purpose: characters are right-to-left, left-to-right or neutral; numbers
// count as left-to-right; neutrals take the direction of their neighbours when both agree and
// the paragraph's otherwise; no embeddings, no explicit marks, no bracket mirroring.
// Stored text always stays in logical order; only what is drawn goes through here.
#include <cstdint>
#include <optional>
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

// The display string: the text itself (no copy is made by callers that check holds_rtl first)
// when it has no right-to-left character, else each line shaped and in display order.
std::string bidi_reshape(std::string_view text);

}  // namespace client::bidi
