/*
 * Finds volta brackets, the numbered repeat endings drawn above a staff, from the lines, marks and
 * text of a page. For each vertical rule that could be an opening hook, read_voltas picks the
 * staff under it, joins the nearby digits, dots and text into a label, and keeps the hook only if
 * volta_passes can turn that label into pass numbers. It then works out how far right the bracket
 * reaches. A second pass over the sorted results marks brackets with a hook at their right end,
 * which has to wait until the neighbouring voltas are known.
 */
#include "score_reader/src/scene/volta.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/scene/text.hpp"

namespace score_reader::form {

namespace {

constexpr std::string_view kEnDash = "\xE2\x80\x93";

// Strips full stops from both ends first, so "2." reads as 2.
std::optional<unsigned> number(std::string_view s) {
  while (!s.empty() && s.front() == '.') s.remove_prefix(1);
  while (!s.empty() && s.back() == '.') s.remove_suffix(1);
  auto v = scene_text::decimal(s, 255, false);
  if (!v) return std::nullopt;
  return unsigned(*v);
}

// The first dash ("-" or an en dash) of a piece: its offset and length.
std::pair<std::size_t, std::size_t> dash_in(std::string_view s, std::size_t from) {
  // npos is the largest size_t, so when just one kind of dash is present the comparison still
  // picks the one that was found.
  auto a = s.find('-', from), b = s.find(kEnDash, from);
  if (a == std::string_view::npos && b == std::string_view::npos) return {std::string_view::npos, 0};
  return a < b ? std::pair{a, std::size_t(1)} : std::pair{b, kEnDash.size()};
}

}  // namespace

// Returns the passes sorted, without duplicates and never empty, or nullopt if a single piece is
// bad: "1,3-4" gives 1, 3, 4, while "3-1" fails as a whole.
std::optional<std::vector<uint8_t>> volta_passes(std::string_view label) {
  if (label.empty() || label[0] < '0' || label[0] > '9') return std::nullopt;
  for (std::size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    if ((c >= '0' && c <= '9') || c == ',' || c == '-' || c == '.') continue;
    if (label.substr(i, kEnDash.size()) == kEnDash) {
      // The loop's own increment steps over the last byte of the dash.
      i += kEnDash.size() - 1;
      continue;
    }
    return std::nullopt;
  }
  // A full stop right before a digit ends one pass number and begins the next: "1.2." is the
  // label of passes 1 and 2, as a comma would separate them.
  std::string parts(label);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i)
    if (parts[i] == '.' && parts[i + 1] >= '0' && parts[i + 1] <= '9') parts[i] = ',';
  // The view now points into the local string, so parts must stay unchanged while label is in use.
  label = parts;
  std::vector<uint8_t> passes;
  std::size_t at = 0;
  while (at <= label.size()) {
    auto comma = label.find(',', at);
    std::string_view piece = label.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
    // Going one past the size ends the loop after the last piece. A trailing comma leaves at equal
    // to the size, which yields an empty piece that is skipped.
    at = comma == std::string_view::npos ? label.size() + 1 : comma + 1;
    if (piece.empty()) continue;
    auto [d, len] = dash_in(piece, 0);
    // Without a dash, d is npos, so start is the whole piece and a single number acts as a range
    // from itself to itself.
    std::string_view start = piece.substr(0, d), end = start;
    if (d != std::string_view::npos) {
      auto [d2, len2] = dash_in(piece, d + len);
      (void)len2;
      end = piece.substr(d + len, d2 == std::string_view::npos ? std::string_view::npos : d2 - d - len);
    }
    auto a = number(start), b = number(end);
    // Passes are limited to 1 to 9, so "12" is rejected, not split into 1 and 2.
    if (!a || !b || *a < 1 || *a > *b || *b > 9) return std::nullopt;
    for (unsigned p = *a; p <= *b; ++p) passes.push_back(uint8_t(p));
  }
  std::sort(passes.begin(), passes.end());
  passes.erase(std::unique(passes.begin(), passes.end()), passes.end());
  if (passes.empty()) return std::nullopt;
  return passes;
}

}  // namespace score_reader::form

namespace score_reader::page {

// The result is ordered by staff, then left edge; it is empty when the page has no vertical lines
// or no staves.
std::vector<Volta> PageScene::read_voltas() const {
  using symbols::SymbolKind;
  std::vector<Volta> voltas;
  if (prims->vlines.empty() || staves.empty()) return voltas;
  const float w = page_size.first, h = page_size.second;
  std::vector<Rule> rules;
  for (std::size_t k = 0; k < prims->vlines.size(); ++k) rules.push_back(rule_at(k));
  std::vector<std::pair<std::size_t, float>> candidates;  // staff and hook x of every volta found
  std::vector<float> label_x;                             // beside `voltas`

  for (const Rule& r : rules) {
    std::optional<std::size_t> staff;
    for (std::size_t k = 0; k < staves.size(); ++k) {
      const StaffPt& s = staves[k];
      // y grows downward, so the rule must end above the staff. Of the staves that qualify, the
      // one with the smallest top is the nearest below the rule.
      if (s.left - s.space < r.x && r.x < s.right + s.space && r.bottom < s.top - 0.2f * s.space &&
          r.top > s.top - 9 * s.space && (!staff || s.top < staves[*staff].top))
        staff = k;
    }
    if (!staff) continue;
    const StaffPt& st = staves[*staff];
    const float sp = st.space, length = r.bottom - r.top;
    // With a staff space of 10, hooks from 6 to 35 long pass.
    if (!(length >= 0.6f * sp && length <= 3.5f * sp)) continue;
    // One thick or doubled stroke may give several rules. Just those that got as far as a label
    // and an extent are in candidates, so a failed rule does not block its neighbour.
    if (std::any_of(candidates.begin(), candidates.end(),
                    [&](const auto& c) { return c.first == *staff && std::fabs(c.second - r.x) < 0.5f * sp; }))
      continue;

    struct Piece {
      float x;
      std::string text;
      std::optional<std::size_t> glyph;
    };
    std::vector<Piece> pieces;
    const float lo = r.x - 0.2f * sp, hi = r.x + 4 * sp, ylo = r.top - 0.5f * sp, yhi = r.bottom + 1.5f * sp;
    for (const Mark& m : marks) {
      const Box b = glyph_box(m.glyph);
      if (!(b.left > lo && b.right < hi && ylo < b.y && b.y < yhi)) continue;
      const auto k = m.symbol.kind();
      if (k == SymbolKind::Digit || k == SymbolKind::TupletDigit)
        pieces.push_back({b.left, std::string(1, char('0' + m.symbol.digit_value())), m.glyph});
      else if ((k == SymbolKind::Dot || k == SymbolKind::RepeatDot || k == SymbolKind::Ignored ||
                k == SymbolKind::Unknown) &&
               b.right - b.left < 0.6f * sp)
        pieces.push_back({b.left, ".", m.glyph});
    }
    for (const Token& t : tokens)
      if (!t.glyph && t.x0 > lo && t.x1 < hi && ylo < t.baseline && t.baseline < yhi)
        pieces.push_back({t.x0, t.text, std::nullopt});
    if (pieces.empty()) continue;
    // Marks and tokens were gathered separately, so reading order has to be restored by x before
    // joining.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.x < b.x; });
    std::string label;
    for (const auto& p : pieces)
      for (char c : p.text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') label += c;
    auto passes = form::volta_passes(label);
    if (!passes) continue;

    std::optional<float> right;
    float R = 0;
    for (const auto& l : prims->hlines) {
      const float y = h * l.y, left = w * std::min(l.x0, l.x1), rr = w * std::max(l.x0, l.x1);
      // R is meaningful only once right is set; among several lines starting at the hook, the
      // farthest end wins.
      if (std::fabs(y - r.top) < 0.3f * sp && std::fabs(left - r.x) < 0.6f * sp)
        R = right ? std::max(R, rr) : rr, right = R;
    }
    if (right) {
      // A dashed bracket: follow its pieces to the right.
      for (;;) {
        std::optional<float> next;
        for (const auto& l : prims->hlines) {
          const float y = h * l.y, left = w * std::min(l.x0, l.x1), rr = w * std::max(l.x0, l.x1);
          // Requiring an end beyond R makes each round advance, so the loop terminates. With a
          // space of 10 and R at 100, a piece from 102 to 110 moves R to 110, but one starting at
          // 104 leaves a gap too wide.
          if (std::fabs(y - r.top) < 0.3f * sp && left <= R + 0.3f * sp && rr > R + 0.01f && (!next || rr >= *next))
            next = rr;
        }
        if (!next) break;
        R = *next;
      }
    } else {
      // With no horizontal line the evidence is weaker, so the label must contain a dot. The
      // extent is then the staff's end or the nearest later rule of similar top and bottom.
      if (label.find('.') == std::string::npos) continue;
      R = st.right;
      for (const Rule& u : rules)
        if (u.x > r.x + sp && std::fabs(u.top - r.top) < 0.3f * sp && std::fabs(u.bottom - r.bottom) < sp)
          R = std::min(R, u.x);
    }
    candidates.push_back({*staff, r.x});
    const float lx = pieces.front().x;
    bool dropped = false;
    for (std::size_t k = 0; k < voltas.size(); ++k) {
      // Two hooks whose labels start at the same x have read the same label. The hook farther
      // right, closer to the label, keeps it: of hooks at 100 and 130 with a label at 135, 130
      // stays.
      if (voltas[k].staff != *staff || !(std::fabs(label_x[k] - lx) < 0.1f * sp)) continue;
      if (voltas[k].x0 >= r.x) {
        dropped = true;
      } else {
        voltas.erase(voltas.begin() + std::ptrdiff_t(k));
        // label_x is matched to voltas by index, so both must shrink and grow together.
        label_x.erase(label_x.begin() + std::ptrdiff_t(k));
      }
      break;
    }
    if (dropped) continue;
    Volta v;
    v.passes = *passes;
    for (const auto& p : pieces)
      if (p.glyph) v.glyphs.push_back(*p.glyph);
    v.staff = *staff;
    v.x0 = r.x;
    v.x1 = std::min(R, st.right);
    v.top = r.top;
    v.space = sp;
    voltas.push_back(std::move(v));
    label_x.push_back(lx);
  }

  // label_x is not reordered here, so it no longer matches voltas after this sort.
  std::stable_sort(voltas.begin(), voltas.end(),
                   [](const Volta& a, const Volta& b) { return a.staff != b.staff ? a.staff < b.staff : a.x0 < b.x0; });
  for (std::size_t k = 0; k < voltas.size(); ++k) {
    Volta& v = voltas[k];
    const float sp = v.space;
    const Volta* next = k + 1 < voltas.size() && voltas[k + 1].staff == v.staff ? &voltas[k + 1] : nullptr;
    for (const Rule& u : rules) {
      const float length = u.bottom - u.top;
      // The closing hook may sit up to one space left of the end or 0.3 right of it. A rule at the
      // next volta's x0 is that volta's opening hook and does not close this one.
      if (v.x1 - sp < u.x && u.x < v.x1 + 0.3f * sp && u.x > v.x0 + sp && std::fabs(u.top - v.top) < 0.3f * sp &&
          length >= 0.6f * sp && length <= 3.5f * sp && (!next || std::fabs(u.x - next->x0) > 0.1f * sp)) {
        v.closed = true;
        break;
      }
    }
  }
  return voltas;
}

}  // namespace score_reader::page
