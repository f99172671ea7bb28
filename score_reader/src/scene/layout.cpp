#include "score_reader/src/scene/layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "score_reader/src/symbols/classify.hpp"

namespace score_reader::layout {

namespace {

int32_t total_key(float v) {
  int32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  // Negative values order backwards in their bit patterns: flip all but the sign.
  return bits < 0 ? bits ^ 0x7FFFFFFF : bits;
}

struct Row {
  float y = 0, left = 0, right = 0, ink = 0;
  std::vector<std::pair<float, float>> spans;
};

struct Rule {
  float y, x0, x1;
};

std::vector<Rule> rules_in_points(const primitives::PagePrimitives& page, float width, float height) {
  std::vector<Rule> rules;
  rules.reserve(page.hlines.size());
  for (const auto& l : page.hlines)
    rules.push_back({l.y * height, std::min(l.x0, l.x1) * width, std::max(l.x0, l.x1) * width});
  return rules;
}

// The font name without a subset tag ("ABCDEF+Maestro" is "Maestro").
std::string_view base_font(std::string_view font) {
  if (font.size() > 7 && font[6] == '+') return font.substr(7);
  return font;
}

bool narrow_gap_font(const primitives::PagePrimitives& page) {
  for (const auto& g : page.glyphs) {
    auto f = base_font(g.font);
    if (f == "Maestro" || f == "Type3 Sonata") return true;
  }
  return false;
}

float ink_of(std::vector<std::pair<float, float>> spans, bool union_length) {
  std::stable_sort(spans.begin(), spans.end(),
                   [](const auto& a, const auto& b) { return total_less(a.first, b.first); });
  float ink = 0;
  if (!union_length) {
    for (const auto& [a, b] : spans) ink += b - a;
    return ink;
  }
  bool open = false;
  float from = 0, to = 0;
  for (const auto& [a, b] : spans) {
    if (open && a <= to) {
      to = std::max(to, b);
      continue;
    }
    if (open) ink += to - from;
    from = a;
    to = b;
    open = true;
  }
  if (open) ink += to - from;
  return ink;
}

}  // namespace

bool total_less(float a, float b) { return total_key(a) < total_key(b); }

namespace {

// A faint rule right beside a much heavier one is not a line of its own: the rows of `rows` that
// no row of `against` within 25 points outweighs three times over.
std::vector<Row> undominated(const std::vector<Row>& rows, const std::vector<Row>& against) {
  std::vector<Row> out;
  for (const Row& a : rows) {
    bool dominated = false;
    for (std::size_t b = 0; b < against.size() && !dominated; ++b)
      dominated = &against[b] != &a && std::fabs(against[b].y - a.y) < 25.0f && against[b].ink > 3.0f * a.ink;
    if (!dominated) out.push_back(a);
  }
  return out;
}

// The staff of `n` lines among the rows `idx` of one evenly spaced run (in increasing y), trimmed
// at their ends of rows too faint or starting too far right to be its lines.
std::optional<StaffPt> staff_of_run(const std::vector<Row>& rows, const std::vector<std::size_t>& idx, int n) {
  if (idx.size() < 2) return std::nullopt;
  const float g0 = rows[idx[1]].y - rows[idx[0]].y;
  float most_ink = 0;
  std::vector<float> lefts;
  for (std::size_t k : idx) {
    most_ink = std::max(most_ink, rows[k].ink);
    lefts.push_back(rows[k].left);
  }
  std::stable_sort(lefts.begin(), lefts.end(), total_less);
  const float threshold = 0.6f * most_ink, median_left = lefts[lefts.size() / 2], reach = 2.0f * g0;
  auto passes = [&](std::size_t k) { return rows[k].ink >= threshold && rows[k].left <= median_left + reach; };
  std::size_t first = idx.size() - 1;
  for (std::size_t j = 0; j + 1 < idx.size(); ++j)
    if (passes(idx[j])) {
      first = j;
      break;
    }
  std::size_t end = first;
  for (std::size_t j = idx.size() - 1; j > first; --j)
    if (passes(idx[j])) {
      end = j;
      break;
    }
  if (end < first || end - first + 1 != std::size_t(n)) return std::nullopt;
  StaffPt s;
  s.top = rows[idx[first]].y;
  s.bottom = rows[idx[end]].y;
  s.left = rows[idx[first]].left;
  s.right = rows[idx[first]].right;
  for (std::size_t j = first; j <= end; ++j) {
    s.left = std::max(s.left, rows[idx[j]].left);
    s.right = std::min(s.right, rows[idx[j]].right);
  }
  s.space = n > 1 ? (s.bottom - s.top) / float(n - 1) : 0;
  s.lines = uint8_t(n);
  return s;
}

// The evenly spaced rows from row `i` on, stepping over the rows between them that are fainter
// than the lines: the two edges of a flat beam, or a row of ledger lines, lie inside a staff
// where notes repeat at one height, and must not break its run of lines.
std::vector<std::size_t> run_over_fainter(const std::vector<Row>& rows, std::size_t i, float min_gap, float max_gap) {
  std::vector<std::size_t> idx{i};
  float g0 = 0, faintest = rows[i].ink;
  auto placed = [&](std::size_t k) { return rows[k].left < rows[i].right && rows[k].right > rows[i].left; };
  for (std::size_t k = i + 1; k < rows.size(); ++k) {
    const float gap = rows[k].y - rows[idx.back()].y;
    const bool fainter = rows[k].ink < 0.9f * faintest;
    if (g0 == 0) {
      if (gap > max_gap) break;
      if (placed(k) && gap >= min_gap && !fainter) {
        g0 = gap;
        idx.push_back(k);
        faintest = std::min(faintest, rows[k].ink);
      } else if (!fainter) {
        break;
      }
      continue;
    }
    if (placed(k) && std::fabs(gap - g0) <= 0.15f * g0) {
      idx.push_back(k);
      faintest = std::min(faintest, rows[k].ink);
    } else if (!(fainter && gap < 0.85f * g0)) {
      break;
    }
  }
  return idx;
}

// The sets of `n` evenly spaced rows among `rows` (in increasing y), trimmed at their ends.
std::vector<StaffPt> runs_of(const std::vector<Row>& rows, int n, float min_gap, float max_gap) {
  std::vector<StaffPt> out;
  auto gap_ok = [&](float g) { return g >= min_gap && g <= max_gap; };
  const std::size_t count = rows.size();
  std::size_t i = 0;
  while (i < count) {
    float g0 = 0;
    std::size_t last = i;
    bool by_spacing = false;
    if (i + 1 < count && rows[i + 1].left < rows[i].right && rows[i + 1].right > rows[i].left &&
        gap_ok(rows[i + 1].y - rows[i].y)) {
      g0 = rows[i + 1].y - rows[i].y;
      last = i + 1;
      for (std::size_t k = i + 2; k < count; ++k) {
        float gap = rows[k].y - rows[k - 1].y;
        bool placed = rows[k].left < rows[i].right && gap_ok(gap) && rows[k].right > rows[i].left;
        if (!placed) break;
        if (std::fabs(gap - g0) > 0.15f * g0) {
          by_spacing = true;
          break;
        }
        last = k;
      }
    }
    std::vector<std::size_t> idx;
    for (std::size_t k = i; k <= last; ++k) idx.push_back(k);
    if (auto s = staff_of_run(rows, idx, n)) {
      out.push_back(*s);
      i = last + 1;
      continue;
    }
    // Rows fainter than the lines may have broken the run: read it again stepping over them.
    idx = run_over_fainter(rows, i, min_gap, max_gap);
    if (idx.size() > std::size_t(n - 1) && idx.back() > last) {
      if (auto s = staff_of_run(rows, idx, n)) {
        out.push_back(*s);
        i = idx.back() + 1;
        continue;
      }
    }
    if (by_spacing && i < last) {
      i = last;
    } else {
      i = last + 1;
    }
  }

  return out;
}

// The shortest staff line that holds a clef and a bar, in line gaps; ledger lines, tuplet
// brackets and underlines are much shorter.
constexpr float kShortStaffSpaces = 8.0f;

}  // namespace


std::vector<StaffPt> find_line_sets(const primitives::PagePrimitives& page, int n, float width, float height) {
  std::vector<StaffPt> sets;
  if (n < 1) return sets;
  auto rules = rules_in_points(page, width, height);
  std::stable_sort(rules.begin(), rules.end(), [](const Rule& a, const Rule& b) { return total_less(a.y, b.y); });

  std::vector<Row> all;
  for (const auto& r : rules) {
    if (!all.empty() && std::fabs(r.y - all.back().y) < 0.4f) {
      Row& row = all.back();
      row.left = std::min(row.left, r.x0);
      row.right = std::max(row.right, r.x1);
      row.spans.push_back({r.x0, r.x1});
    } else {
      all.push_back(Row{r.y, r.x0, r.x1, 0, {{r.x0, r.x1}}});
    }
  }
  const bool union_ink = page.producer.rfind("iText", 0) == 0;
  std::vector<Row> long_rows, short_rows;
  for (auto& row : all) {
    row.ink = ink_of(row.spans, union_ink);
    (row.ink >= 0.15f * width ? long_rows : short_rows).push_back(std::move(row));
  }

  const float min_gap = narrow_gap_font(page) ? 1.8f : 2.0f, max_gap = 20.0f;
  sets = runs_of(undominated(long_rows, long_rows), n, min_gap, max_gap);

  // A line shorter than that (the last line of a ragged-right page holding one short bar) is
  // still a staff when it is drawn like the page's long staves: their line gap, lines long enough
  // for a clef and a bar, and beginning no further right than they do (an ossia over a few bars
  // begins inside the line).
  if (!sets.empty()) {
    float narrowest = sets[0].space, rightmost = sets[0].left;
    for (const auto& s : sets) {
      narrowest = std::min(narrowest, s.space);
      rightmost = std::max(rightmost, s.left);
    }
    std::erase_if(short_rows, [&](const Row& r) { return r.ink < kShortStaffSpaces * narrowest; });
    const std::size_t found = sets.size();
    for (const StaffPt& t : runs_of(undominated(short_rows, short_rows), n, min_gap, max_gap)) {
      const bool like = std::any_of(sets.begin(), sets.begin() + std::ptrdiff_t(found), [&](const StaffPt& s) {
        return std::fabs(t.space - s.space) <= 0.05f * s.space;
      });
      const bool apart = std::none_of(sets.begin(), sets.begin() + std::ptrdiff_t(found), [&](const StaffPt& s) {
        return t.top <= s.bottom && t.bottom >= s.top;
      });
      if (like && apart && t.left <= rightmost + 2.0f * t.space) sets.push_back(t);
    }
    if (sets.size() > found)
      std::stable_sort(sets.begin(), sets.end(), [](const StaffPt& a, const StaffPt& b) { return total_less(a.top, b.top); });
  }

  float widest = 0;
  for (const auto& s : sets) widest = std::max(widest, s.space);
  std::erase_if(sets, [&](const StaffPt& s) { return s.space < 2.5f && widest >= 1.4f * s.space; });
  return sets;
}

void one_line_staves(const primitives::PagePrimitives& page, float width, float height, std::vector<StaffPt>& staves) {
  struct Clef {
    float x, y, space;
  };
  std::vector<Clef> clefs;
  for (const auto& g : page.glyphs)
    if (symbols::classify_glyph(g).is(symbols::SymbolKind::PercussionClef))
      clefs.push_back({g.x * width, g.y * height, g.size * height / 4.0f});
  if (clefs.empty()) return;

  auto rules = rules_in_points(page, width, height);
  std::stable_sort(rules.begin(), rules.end(), [](const Rule& a, const Rule& b) {
    if (total_less(a.y, b.y)) return true;
    if (total_less(b.y, a.y)) return false;
    return total_less(a.x0, b.x0);
  });
  std::vector<Rule> merged;
  for (const auto& r : rules) {
    bool taken = false;
    for (std::size_t k = merged.size(); k-- > 0;) {
      if (!(std::fabs(merged[k].y - r.y) <= 0.4f)) break;
      if (merged[k].x1 + 1.0f >= r.x0) {
        merged[k].x1 = std::max(merged[k].x1, r.x1);
        taken = true;
        break;
      }
    }
    if (!taken) merged.push_back(r);
  }

  std::vector<StaffPt> added;
  for (const auto& m : merged) {
    if (m.x1 - m.x0 < 0.15f * width) continue;
    const Clef* clef = nullptr;
    for (const auto& c : clefs)
      if (c.space >= 1.0f && m.x0 - c.space < c.x && c.x < m.x0 + 6.0f * c.space &&
          std::fabs(c.y - m.y) < 0.3f * c.space) {
        clef = &c;
        break;
      }
    if (!clef) continue;
    const float sp = clef->space;
    bool blocked = false;
    for (const auto& s : staves)
      if (s.lines != 1 && m.y - 3 * sp < s.bottom && m.y + 3 * sp > s.top) blocked = true;
    for (const auto& s : added)
      if (std::fabs(s.top + 2 * s.space - m.y) < 0.4f) blocked = true;
    if (blocked) continue;
    added.push_back(StaffPt{m.y - 2 * sp, m.y + 2 * sp, m.x0, m.x1, sp, 1});
  }
  if (added.empty()) return;
  staves.insert(staves.end(), added.begin(), added.end());
  std::stable_sort(staves.begin(), staves.end(),
                   [](const StaffPt& a, const StaffPt& b) { return total_less(a.top, b.top); });
}

std::vector<Plumb> join_plumb_lines(std::vector<Plumb> rules, bool overlapping, bool tight) {
  std::stable_sort(rules.begin(), rules.end(), [](const Plumb& a, const Plumb& b) {
    if (total_less(a.x, b.x)) return true;
    if (total_less(b.x, a.x)) return false;
    return total_less(a.top, b.top);
  });
  std::vector<Plumb> joined;
  for (const auto& r : rules) {
    if (!joined.empty()) {
      Plumb& j = joined.back();
      const float d = r.top - j.bottom;
      bool continues = overlapping ? d < 0.5f : tight ? (d >= -0.2f && d < 0.5f) : (d > -0.5f && d < 0.5f);
      if (std::fabs(j.x - r.x) < 0.2f && continues) {
        j.bottom = std::max(j.bottom, r.bottom);
        continue;
      }
    }
    joined.push_back(r);
  }
  return joined;
}

std::vector<uint32_t> systems_of(const std::vector<StaffPt>& staves, const std::vector<Plumb>& plumbs) {
  std::vector<uint32_t> out(staves.size());
  for (std::size_t k = 0; k < staves.size(); ++k) {
    if (plumbs.empty()) {
      out[k] = uint32_t(k);
      continue;
    }
    if (k == 0) continue;
    const StaffPt& prev = staves[k - 1];
    bool joined = std::any_of(plumbs.begin(), plumbs.end(), [&](const Plumb& p) {
      return p.x >= prev.left - 2 && p.x <= prev.right + 2 && p.top <= prev.bottom + 0.5f &&
             p.bottom >= staves[k].top - 0.5f;
    });
    out[k] = joined ? out[k - 1] : out[k - 1] + 1;
  }
  return out;
}

bool qt_sibelius_solo(std::string_view producer, const std::vector<StaffPt>& staves, const std::vector<Plumb>& plumbs) {
  if (producer.find("Sibelius") == std::string_view::npos || producer.find("Qt 4") == std::string_view::npos)
    return false;
  auto systems = systems_of(staves, plumbs);
  for (std::size_t k = 1; k < systems.size(); ++k)
    if (systems[k] == systems[k - 1]) return false;
  return true;
}

}  // namespace score_reader::layout
