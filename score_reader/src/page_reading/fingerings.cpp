/*
 * Finds the fingerings printed on a page (left-hand digits and T, right-hand letters, string
 * numbers) and gives each a staff, a category and a box in page fractions. Text tokens first go
 * through split_runs, which cuts digits or letters set as one token into single-character runs.
 * page_fingerings takes such runs, adds the digits music_font_digits finds among the glyphs, and
 * puts each run through tests in which the first match decides. Tokens, staves and beams are
 * measured in points, while the primitives are in page fractions and are scaled by the page size
 * before any comparison.
 */
#include "score_reader/src/page_reading/fingerings.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "score_reader/src/scene/text.hpp"
#include "score_reader/src/staff_marks/fingering.hpp"
#include "score_reader/src/symbols/classify.hpp"

namespace score_reader::page_reading {

using notation::DetectedFingering;
using notation::FingeringCategory;
using page::Token;

namespace {

// An empty string is turned down explicitly, since all_of is true over an empty range.
bool all_of_chars(std::string_view s, std::string_view set) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) { return set.find(c) != std::string_view::npos; });
}

// A tuplet number over a beam, or a number by a line (a bar number), is kept whole.
bool number_kept_whole(const page::PageScene& scene, const Token& t) {
  // The line test uses the token's left edge: it must lie from half a size left of the line to 1.5
  // sizes right of it, with the token's middle within the line's height stretched by 6 sizes at
  // both ends. At size 8 that is from 4 points left to 12 points right.
  const float size = t.size, mid = (t.top + t.bottom) / 2, cx = (t.x0 + t.x1) / 2;
  if (scene.prims) {
    const float w = scene.page_size.first, h = scene.page_size.second;
    for (const auto& v : scene.prims->vlines) {
      float x = v.x * w, lo = std::min(v.y0, v.y1) * h - 6 * size, hi = std::max(v.y0, v.y1) * h + 6 * size;
      float d = t.x0 - x;
      if (d >= -0.5f * size && d < 1.5f * size && mid >= lo && mid <= hi) return true;
    }
  }
  for (const auto& b : scene.beams) {
    float len = std::fabs(b.x1 - b.x0);
    if (len < 2 * size) continue;
    // The number must sit near the beam's middle: for a beam from x 0 to 40, its centre must be
    // between 12 and 28. The beam's height is then taken at that x, so a sloped beam is measured
    // where the number stands.
    if (std::fabs(cx - (b.x0 + b.x1) / 2) > 0.2f * len) continue;
    float y = len < 0.001f ? (b.y0 + b.y1) / 2 : b.y0 + (b.y1 - b.y0) * (cx - b.x0) / (b.x1 - b.x0);
    if (std::fabs(y - mid) <= 2.5f * size) return true;
  }
  return false;
}

// Takes points and returns page fractions, cut at the page's edges so that a box grown past the
// paper stays within 0 to 1.
Rect clamped(float l, float t, float r, float b, const page::PageScene& scene) {
  const float w = scene.page_size.first, h = scene.page_size.second;
  return Rect{std::max(0.0f, l / w), std::max(0.0f, t / h), std::min(1.0f, r / w), std::min(1.0f, b / h)};
}

bool inside_tab(const page::PageScene& scene, float x, float y) {
  for (const auto& t : scene.tab_sets)
    if (x >= t.left - t.space && x <= t.right + t.space && y >= t.top - 0.5f * t.space &&
        y <= t.bottom + 0.5f * t.space)
      return true;
  return false;
}

// The x of the staff's leftmost note head, or of the leftmost accidental standing within 2.5
// spaces before it; none when the staff has no head.
std::optional<float> first_music_x(const page::PageScene& scene, std::size_t staff) {
  float head = std::numeric_limits<float>::max();
  if (!scene.prims) return std::nullopt;
  const float W = scene.page_size.first, sp = scene.staves[staff].space;
  auto x_of = [&](const page::Mark& m) { return scene.prims->glyphs[m.glyph].x * W; };
  for (const page::Mark& m : scene.marks)
    if (m.staff == staff && m.glyph < scene.prims->glyphs.size() &&
        (m.symbol.is(symbols::SymbolKind::Head) || m.symbol.is(symbols::SymbolKind::Note)))
      head = std::min(head, x_of(m));
  // Without a head there is nothing to measure accidentals from, so callers must handle an empty
  // result.
  if (head == std::numeric_limits<float>::max()) return std::nullopt;
  float first = head;
  // The window is measured from the head, not from the accidental found so far, so a row of
  // accidentals cannot carry the start further left than 2.5 spaces.
  for (const page::Mark& m : scene.marks)
    if (m.staff == staff && m.glyph < scene.prims->glyphs.size() && m.symbol.is(symbols::SymbolKind::Accidental) &&
        x_of(m) < head && x_of(m) >= head - 2.5f * sp)
      first = std::min(first, x_of(m));
  return first;
}

// Whether a music glyph stands just after x (points), at the height of the staff or near it.
bool glyph_after(const page::PageScene& scene, const layout::StaffPt& st, float x) {
  if (!scene.prims) return false;
  const float W = scene.page_size.first, H = scene.page_size.second, sp = st.space;
  return std::any_of(scene.prims->glyphs.begin(), scene.prims->glyphs.end(), [&](const primitives::MusicGlyph& g) {
    const float gx = g.x * W, gy = g.y * H;
    return gx >= x - 0.3f * sp && gx < x + 0.8f * sp && gy > st.top - 2 * sp && gy < st.bottom + 3 * sp;
  });
}

}  // namespace

bool finger_letter(std::string_view text) { return text.size() == 1 && all_of_chars(text, "pimac"); }

// Takes one character, or a digit 1 to 6 in parentheses: "(3)" passes, "(7)" does not. A bare "3"
// is refused too, as it counts as a string number only when page_fingerings finds a ring around
// it.
bool string_number_text(std::string_view text) {
  auto chars = scene_text::characters(text);
  if (chars.size() == 1) {
    char32_t c = chars[0].first;
    // The two ranges are the Unicode circled digits 1 to 6, light and dark.
    if ((c >= 0x2460 && c <= 0x2465) || (c >= 0x2776 && c <= 0x277B)) return true;
    // The ASCII test must come before the cast to char: U+2121, for one, would be cut down to 0x21
    // and pass as "!".
    return c < 0x80 && std::string_view("!#$%^@").find(char(c)) != std::string_view::npos;
  }
  return text.size() == 3 && text[0] == '(' && text[2] == ')' && text[1] >= '1' && text[1] <= '6';
}

std::vector<Run> split_runs(const page::PageScene& scene) {
  std::vector<Run> out;
  for (const Token& t : scene.tokens) {
    const std::string& s = t.text;
    bool split = false;
    if (t.whole && s.size() >= 2 && s.size() <= 4) {
      // Letters holding "pp" or "mp" stay whole because those are dynamics: "pima" is split, "imp"
      // is not.
      if (all_of_chars(s, "0123456"))
        split = !number_kept_whole(scene, t);
      else if (all_of_chars(s, "pimac") && s.find("pp") == std::string::npos && s.find("mp") == std::string::npos)
        split = true;
    }
    if (!split) {
      out.push_back(Run{t, 0});
      continue;
    }
    // The group number ties the pieces of one token together. Every token adds at least one run,
    // so the number is different for each split token, and it is never 0, which marks a run that
    // was not split.
    std::size_t group = out.size() + 1, n = s.size();
    for (std::size_t k = 0; k < n; ++k) {
      Token piece = t;
      piece.text = s.substr(k, 1);
      // The token's width is shared out evenly: "134" from x 10 to 16 becomes pieces at 10 to 12,
      // 12 to 14 and 14 to 16. Height, baseline and size stay those of the whole token.
      piece.x0 = t.x0 + float(k) * (t.x1 - t.x0) / float(n);
      piece.x1 = t.x0 + float(k + 1) * (t.x1 - t.x0) / float(n);
      out.push_back(Run{piece, group});
    }
  }
  return out;
}

std::vector<Run> music_font_digits(const page::PageScene& scene) {
  std::vector<Run> out;
  if (!scene.prims) return out;
  const float W = scene.page_size.first, H = scene.page_size.second;
  for (const page::Mark& m : scene.marks) {
    if (!m.symbol.is(symbols::SymbolKind::Digit) || m.glyph >= scene.prims->glyphs.size()) continue;
    const primitives::MusicGlyph& g = scene.prims->glyphs[m.glyph];
    // No character of its own: no code, or only a control code of the font's encoding.
    const bool no_character = g.unicode == 0xFFFFFFFFu || g.unicode < 0x20;
    if (!no_character || g.font.find("Emmentaler") == std::string::npos) continue;
    Token t;
    t.glyph = m.glyph;
    t.text = std::string(1, char('0' + m.symbol.digit_value() % 10));
    t.x0 = g.x * W;
    t.x1 = t.x0 + g.width * W;
    t.bottom = t.baseline = g.y * H;
    t.size = g.size * H;
    float height = 0.75f * t.size;
    const auto family = symbols::family(g.font);
    if (family == symbols::FontFamily::MaestroLayout || family == symbols::FontFamily::Feta) {
      height = 0.5f * t.size;
      // The size is set so that 0.72 of it, the digit height page_fingerings uses for its boxes,
      // gives this height back. A glyph of size 20 has height 10 and gets size 13.9.
      t.size = height / 0.72f;
    }
    t.top = t.bottom - height;
    out.push_back(Run{t, 0, true});
  }
  return out;
}

// Returns, in points, the first enclosure that holds the point, is 0.8 to 4 spaces wide and is
// nearly as wide as high (ratio between 0.7 and 1.3). The limits keep out long frames and boxes
// around larger things.
std::optional<Rect> ring_around(const page::PageScene& scene, float x, float y, float space) {
  if (!scene.prims) return std::nullopt;
  const float W = scene.page_size.first, H = scene.page_size.second;
  for (const Rect& e : scene.prims->enclosures) {
    const Rect r{e.left * W, e.top * H, e.right * W, e.bottom * H};
    const float w = r.right - r.left, h = r.bottom - r.top;
    if (!(w >= 0.8f * space && w <= 4 * space && h > 0 && std::fabs(w / h - 1) < 0.3f)) continue;
    if (x > r.left && x < r.right && y > r.top && y < r.bottom) return r;
  }
  return std::nullopt;
}

notation::PageFingerings page_fingerings(const page::PageScene& scene, const std::vector<Run>& text_runs) {
  notation::PageFingerings out;
  std::vector<Run> runs = text_runs;
  for (Run& r : music_font_digits(scene)) runs.push_back(std::move(r));
  // Both lists run parallel to runs, because the word test takes a run's index and looks up its
  // token and group by it.
  std::vector<Token> tokens;
  std::vector<uint32_t> groups;
  for (const Run& r : runs) {
    tokens.push_back(r.token);
    groups.push_back(uint32_t(r.group));
  }
  auto in_a_word = [&](std::size_t i, float space) { return fingering::in_a_word(tokens, i, space, groups); };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Token& t = runs[i].token;
    const float cx = (t.x0 + t.x1) / 2, cy = (t.top + t.bottom) / 2;
    if (inside_tab(scene, cx, cy)) continue;
    const bool letter = finger_letter(t.text);
    const bool number = string_number_text(t.text);
    const bool stand_in = number && t.text.size() == 1;
    const bool digit16 = t.text.size() == 1 && t.text[0] >= '1' && t.text[0] <= '6';
    auto staff = scene.staff_near(cx, cy, 6, 1, 1);
    // A column of right-hand letters may stand farther from its staff than other fingerings.
    if (!staff && letter &&
        std::any_of(runs.begin(), runs.begin() + std::ptrdiff_t(i), [&](const Run& r) {
          const Token& o = r.token;
          return finger_letter(o.text) && std::fabs((o.x0 + o.x1) / 2 - cx) <= 0.5f * t.size &&
                 std::fabs((o.top + o.bottom) / 2 - cy) <= 1.8f * t.size;
        }))
      staff = scene.staff_near(cx, cy, 12, 1, 1);
    std::optional<Rect> ring;
    if (digit16) {
      // A string number's ring may stand farther from its staff than other fingerings.
      const auto near = staff ? staff : scene.staff_near(cx, cy, 12, 1, 1);
      // The ring is looked for before the size limit and the other digit tests, since a ringed
      // digit skips them all. The wider staff search counts only if a ring is found; otherwise the
      // digit keeps the result of the nearer one.
      if (near) ring = ring_around(scene, cx, cy, scene.staves[*near].space);
      if (ring) staff = near;
    }
    if (!staff) continue;
    const auto& st = scene.staves[*staff];
    const float sp = st.space;
    const bool outside = cy < st.top || cy > st.bottom;
    const float most = (letter || stand_in) ? 2.7f * sp : (runs[i].music_font && outside ? 2.4f : 1.9f) * sp;
    if (!ring && t.size > most) continue;
    DetectedFingering f;
    f.staff_index = *staff;
    f.text = t.text;
    if (ring) {
      f.category = FingeringCategory::StringNumber;
      f.rect = clamped(ring->left - 1.2f, ring->top - 1.2f, ring->right + 1.2f, ring->bottom + 1.2f, scene);
      out.fingerings.push_back(f);
      continue;
    }
    if (number) {
      // A circled-digit stand-in right after a word's letter belongs to the word.
      float m = std::max(t.size, 1.0f);
      bool in_word = std::any_of(runs.begin(), runs.begin() + std::ptrdiff_t(i), [&](const Run& r) {
        const Token& o = r.token;
        return !o.text.empty() && std::isalpha(static_cast<unsigned char>(o.text.back())) &&
               std::fabs(o.bottom - t.bottom) < 0.5f * m && std::fabs(o.x1 - t.x0) <= 0.3f * m;
      });
      if (in_word) continue;
      f.category = FingeringCategory::StringNumber;
      f.rect = clamped(t.x0 - 1.5f, t.top - 1.5f, t.x1 + 1.5f, t.bottom + 1.5f, scene);
      out.fingerings.push_back(f);
      continue;
    }
    const float inset = 0.06f * (t.x1 - t.x0);
    // A 5 counts only when it comes from the music font. A text 5, or a 6 from either source,
    // matches no branch below and gives nothing unless it was ringed above.
    if (t.text.size() == 1 && ((t.text[0] >= '0' && t.text[0] <= '4') || (t.text[0] == '5' && runs[i].music_font))) {
      // A digit above the staff at its start, or before its first note, is a bar number, not a
      // fingering.
      const auto music_x = first_music_x(scene, *staff);
      // On a staff without note heads music_x is empty, and only the distance from the staff's
      // left end is tested.
      if (cy < st.top && (cx < st.left + 3 * sp || (music_x && cx < *music_x - 2 * sp))) continue;
      // Digits stacked near the staff's start with no glyph after them are a time signature.
      const bool stacked = std::any_of(runs.begin(), runs.begin() + std::ptrdiff_t(i), [&](const Run& r) {
        const Token& o = r.token;
        const float dy = std::fabs((o.top + o.bottom) / 2 - cy);
        return o.text.size() == 1 && std::isdigit(static_cast<unsigned char>(o.text[0])) &&
               std::fabs((o.x0 + o.x1) / 2 - cx) <= 0.5f * sp && dy >= sp && dy <= 3.5f * sp;
      });
      // A glyph just after the digit keeps it as a fingering, as with two fingers stacked before a
      // chord near the start.
      if (stacked && cx < st.left + 9 * sp && !glyph_after(scene, st, t.x1)) continue;
      bool tuplet = std::any_of(scene.tuplets.begin(), scene.tuplets.end(), [&](const page::Tuplet& u) {
        return cx >= u.bbox.left && cx <= u.bbox.right && cy >= u.bbox.top && cy <= u.bbox.bottom;
      });
      if (tuplet) continue;
      f.category = FingeringCategory::LeftHand;
      // The box runs from the baseline up 0.72 of the size, with 0.5 points around it. For size
      // 10, baseline 100 and x 50 to 55, it is 49.8 to 55.2 across and 92.3 to 100.5 down.
      f.rect = clamped(t.x0 + inset - 0.5f, t.baseline - 0.72f * t.size - 0.5f, t.x1 - inset + 0.5f, t.baseline + 0.5f,
                       scene);
      out.fingerings.push_back(f);
    } else if ((t.text == "T" || letter) && in_a_word(i, sp)) {
      // A lone capital T or finger letter that runs on into a word on its line is text.
      continue;
    } else if (t.text == "T") {
      f.category = FingeringCategory::LeftHand;
      f.rect = clamped(t.x0 + inset - 0.5f, t.baseline - 0.72f * t.size - 0.5f, t.x1 - inset + 0.5f, t.baseline + 0.5f,
                       scene);
      out.fingerings.push_back(f);
    } else if (letter) {
      float m = std::max(t.size, 1.0f);
      // Counts the other runs on the same line, within the staff's width, that have two letters or
      // more and are not made of finger letters alone. Two such words mean the letter belongs to a
      // line of text; one is not enough.
      std::size_t words = 0;
      for (const Run& r : runs) {
        const Token& o = r.token;
        float ox = (o.x0 + o.x1) / 2;
        if (&r == &runs[i] || std::fabs(o.bottom - t.bottom) >= 0.5f * m || ox < st.left || ox > st.right) continue;
        auto letters = std::count_if(o.text.begin(), o.text.end(),
                                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
        if (letters >= 2 && !all_of_chars(o.text, "pimac")) ++words;
      }
      if (words >= 2) continue;
      f.category = FingeringCategory::RightHand;
      // The box reaches 0.22 of the size below the baseline to take in the tail of a p.
      f.rect = clamped(t.x0 + inset - 0.5f, t.baseline - 0.72f * t.size - 0.5f, t.x1 - inset + 0.5f,
                       t.baseline + 0.22f * t.size + 0.5f, scene);
      out.fingerings.push_back(f);
    }
  }
  // String numbers drawn as music glyphs (a circled number of the music font).
  if (scene.prims) {
    const float W = scene.page_size.first, H = scene.page_size.second;
    for (const page::Mark& m : scene.marks) {
      if (!m.symbol.is(symbols::SymbolKind::StringNumber) || m.glyph >= scene.prims->glyphs.size()) continue;
      const primitives::MusicGlyph& g = scene.prims->glyphs[m.glyph];
      // Glyphs coded as an ASCII letter or digit are left out. The range test comes first because
      // isalnum is defined only for values that fit an unsigned char.
      const bool plain = g.unicode < 0x80 && std::isalnum(static_cast<int>(g.unicode));
      if (plain) continue;
      const float x0 = g.x * W, x1 = x0 + g.width * W, base = g.y * H, size = g.size * H;
      const float cx = (x0 + x1) / 2, cy = base - 0.24f * size;
      const auto staff = scene.staff_near(cx, cy, 12, 1, 1);
      if (!staff || inside_tab(scene, cx, cy)) continue;
      const std::uint8_t n = m.symbol.digit_value();
      // A glyph whose value is not 1 to 6 is still reported, with the circled 1 as its text and a
      // box half as wide: x 10 to 20 becomes 12.5 to 17.5 before the margin.
      const bool carried = n >= 1 && n <= 6;
      DetectedFingering f;
      f.staff_index = *staff;
      f.category = FingeringCategory::StringNumber;
      const char32_t c = carried ? char32_t(0x2460 + n - 1) : char32_t(0x2460);
      // Writes the character's three UTF-8 bytes by hand. For n = 3, c is U+2462 and the last byte
      // 0x80 + 0x22 = 0xA2; this holds only while c stays between U+2440 and U+247F.
      f.text = {char(0xE2), char(0x91), char(0x80 + (c - 0x2440))};
      const float grow = carried ? 1.2f : 0.8f, half = (x1 - x0) / 2;
      const float left = carried ? x0 : cx - half / 2, right = carried ? x1 : cx + half / 2;
      f.rect = clamped(left - grow, base - 0.48f * size - grow, right + grow, base + grow, scene);
      out.fingerings.push_back(f);
    }
  }
  return out;
}

}  // namespace score_reader::page_reading
