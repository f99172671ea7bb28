/*
 * Edits the state values of the crop dialog and the blank pages dialog and derives their texts and
 * geometry from them. The crop controls change CropModalState in place, and apply hands out a
 * sanitized copy of its crop. The blank page controls change BlankModalState, confirm copies the
 * outcome, and new_score_spec turns that into a PDF spec. Nothing here draws or keeps state
 * between calls, so the caller owns both states.
 */
#include "client/src/chrome/page_dialogs.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace client::chrome {

namespace {
// A turn other than a quarter turn counts as upright: 45 and 360 both give 0.
uint16_t normal_turn(uint16_t d) { return (d == 90 || d == 180 || d == 270) ? d : 0; }

// Maps a rectangle of the upright page to the page turned clockwise. At 90, left 0.1, top 0.2,
// right 0.9, bottom 0.7 becomes left 0.3, top 0.1, right 0.8, bottom 0.9.
NormRect in_turn(NormRect d, uint16_t turn) {
  switch (turn) {
    case 90: return {1 - d.bottom, d.left, 1 - d.top, d.right};
    case 180: return {1 - d.right, 1 - d.bottom, 1 - d.left, 1 - d.top};
    case 270: return {d.top, 1 - d.right, d.bottom, 1 - d.left};
    default: return d;
  }
}

void set_rect(DocumentCrop& c, NormRect r) {
  c.left = r.left;
  c.top = r.top;
  c.right = r.right;
  c.bottom = r.bottom;
}

// Half away from zero.
long percent(float v) { return std::lround(100.0 * static_cast<double>(v)); }
}  // namespace

void rotate_left(CropModalState& s) { s.crop = s.crop.rotated_ccw(); }
void rotate_right(CropModalState& s) { s.crop = s.crop.rotated_cw(); }

void auto_crop(CropModalState& s) {
  // The turn is settled first because in_turn reads it. The result comes from the detected
  // rectangle, not the current crop, so pressing twice changes nothing more.
  s.crop.rotation_degrees = normal_turn(s.crop.rotation_degrees);
  set_rect(s.crop, in_turn(s.detected, s.crop.rotation_degrees).clamped());
}

void reset_full_page(CropModalState& s) {
  s.crop.rotation_degrees = normal_turn(s.crop.rotation_degrees);
  set_rect(s.crop, NormRect::full());
}

void drag_edge(CropModalState& s, Edge edge, float value) {
  set_rect(s.crop, s.crop.rect().with_edge(edge, value));
  s.crop.rotation_degrees = normal_turn(s.crop.rotation_degrees);
}

void step_page(CropModalState& s, int delta, uint32_t page_count) {
  // Signed 64-bit arithmetic lets a negative delta stop at 0 instead of wrapping. With 5 pages, +1
  // on page index 4 stays at 4; with no pages the index becomes 0.
  const int64_t last = page_count == 0 ? 0 : int64_t{page_count} - 1;
  s.page = static_cast<uint32_t>(std::clamp<int64_t>(int64_t{s.page} + delta, 0, last));
}

bool previous_page_enabled(const CropModalState& s) { return s.page > 0; }
// Widened so that the largest page index plus one cannot wrap to 0 and look like an early page.
bool next_page_enabled(const CropModalState& s, uint32_t n) { return uint64_t{s.page} + 1 < n; }

std::string page_label(const CropModalState& s, uint32_t n) {
  // An empty document reads "Page 1 of 1", and an index past the end shows the last page.
  const uint32_t last = n == 0 ? 0 : n - 1;
  return fmt::format("Page {} of {}", std::min(s.page, last) + 1, std::max<uint32_t>(n, 1));
}

std::string trim_readout(const DocumentCrop& c) {
  // The right and bottom edges are positions measured from the left and top, so their trims are
  // the remainders: right 0.9 reads 10%.
  return fmt::format("Trim: left {}%, top {}%, right {}%, bottom {}%  |  Turned {}\u00B0", percent(c.left),
                     percent(c.top), percent(1 - c.right), percent(1 - c.bottom), c.rotation_degrees);
}

CropApply apply(const CropModalState& s) { return CropApply{s.crop.sanitized()}; }

theme::Vec2 preview_size(std::optional<theme::Vec2> page, uint16_t turn, float max_height) {
  theme::Vec2 size = page.value_or(theme::Vec2{612, 792});
  // Swapped before scaling, since the limits apply to the page as displayed. 612 × 792 upright
  // scales by 380/792 to about 294 × 380; turned by 90 it scales by 420/792 to 420 × about 325.
  if (turn == 90 || turn == 270) std::swap(size.x, size.y);
  const float scale = (size.x > 0 && size.y > 0) ? std::min(420 / size.x, std::min(max_height, 380.0f) / size.y) : 1.0f;
  return {std::max(size.x * scale, 1.0f), std::max(size.y * scale, 1.0f)};
}

std::vector<theme::Rect> shade_bands(theme::Rect p, NormRect c) {
  const float l = p.min.x + p.width() * c.left, r = p.min.x + p.width() * c.right;
  const float t = p.min.y + p.height() * c.top, b = p.min.y + p.height() * c.bottom;
  std::vector<theme::Rect> out;
  // The top and bottom bands span the full width, the side bands only the height between them, so
  // no area is shaded twice. A full-page crop yields no bands.
  for (theme::Rect band : {theme::Rect{p.min, {p.max.x, t}}, theme::Rect{{p.min.x, b}, p.max},
                           theme::Rect{{p.min.x, t}, {l, b}}, theme::Rect{{r, t}, {p.max.x, b}}})
    if (band.width() > 0 && band.height() > 0) out.push_back(band);
  return out;
}

// ---- blank pages ------------------------------------------------------------------------------

void BlankModalState::choose_custom(std::string_view text) {
  // The text is kept even when it does not parse, so the field still shows what was typed; color
  // then keeps its previous value.
  hex_text = std::string(text);
  custom = true;
  if (auto c = pdf::parse_hex(text)) {
    color = *c;
    error.reset();
  } else {
    error = "That is not a colour \u2014 try #F4ECD8.";
  }
}

void BlankModalState::choose_swatch(pdf::PageColor c) {
  color = c;
  hex_text = pdf::to_hex(c);
  custom = false;
  error.reset();
}

uint64_t clamp_count(uint64_t n) {
  // Capped while still 64 bits wide: narrowing 4294967297 first would turn it into 1.
  return pdf::clamp_page_count(static_cast<uint32_t>(std::min<uint64_t>(n, pdf::kMaxBlankPages)));
}

uint64_t parse_page_count(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return 1;
  text = text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
  // std::from_chars takes no leading plus, so one is removed here; a second sign, as in "+-5",
  // gives 1.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || text.front() == '-') return 1;
  uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Trailing characters and numbers too large for 64 bits give 1, while a readable "250" goes on
  // to be clamped to 100.
  if (ec != std::errc() || end != text.data() + text.size()) return 1;
  return clamp_count(n);
}

std::string_view blank_title(BlankPlacement p) {
  return p == BlankPlacement::NewScore ? "Create Blank Page" : "Insert Blank Pages";
}

std::string confirm_caption(const BlankModalState& s) {
  if (s.placement == BlankPlacement::NewScore) return "Create";
  return fmt::format("Insert {} {}", s.page_count, s.page_count == 1 ? "page" : "pages");
}

BlankConfirm confirm(const BlankModalState& s) { return BlankConfirm{s.color, s.placement, s.page_count}; }

}  // namespace client::chrome

namespace client::chrome {
pdf::BlankPdfSpec new_score_spec(const BlankConfirm& c) {
  pdf::BlankPdfSpec s;
  // confirm copies the count as it stands, so the range is enforced here, before the narrowing.
  s.page_count = static_cast<uint32_t>(clamp_count(c.page_count));
  s.color = c.color;
  return s;
}
}  // namespace client::chrome
