/*
 * Works out which position of the main layout each staff of a shortened system stands for. Systems
 * are split into full ones with k staves and shorter ones; each short one is compared with a full
 * one, and the ways its units fit into the full system's units in the same order are counted.
 * Staves agree by name where names can be compared, otherwise by clef. A match is kept only when
 * there is exactly one way.
 */
#include "score_reader/src/assembly/hidden.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "score_reader/src/assembly/hidden_units.hpp"
#include "score_reader/src/assembly/parts.hpp"
#include "score_reader/src/scene/staff_groups.hpp"

namespace score_reader::assembly {

using notation::Measure;
using notation::PageNotation;

std::vector<Sys> hidden_systems(PagesView pages) {
  std::vector<Sys> out;
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (auto& staves : page_systems(pages[p])) out.push_back({std::move(staves), p});
  return out;
}

// The first written clef among the staff's read bars wins. Without one, the clef held by the first
// measure is given, and a staff with no bars gives nothing.
std::optional<symbols::Clef> clef_of(const PageNotation& page, std::size_t staff) {
  auto bars = staff_bars(page, 0, staff);
  for (const At& a : bars)
    if (const auto* r = notation::reading_of(a.measure->music); r && r->written.clef) return r->written.clef->first;
  if (bars.empty()) return std::nullopt;
  return bars.front().measure->clef;
}

// Cuts a system into units, given as positions in staves with the end excluded. A group of two or
// more staves that stands whole here is one unit, and a staff outside such a group is a unit
// alone. Staves 4, 5, 6 with a group from 4 up to but not including 6 give {0, 2} and {2, 3}.
std::vector<hidden_units::Unit> hidden_units::units(const std::vector<notation::IndexRange>& groups,
                                                    const std::vector<std::size_t>& staves) {
  std::vector<Unit> out;
  for (std::size_t i = 0; i < staves.size();) {
    std::size_t len = 1;
    for (const auto& g : groups) {
      if (g.end < g.start || g.start != staves[i] || g.end - g.start < 2) continue;
      std::size_t last = i + std::size_t(g.end - g.start) - 1;
      if (last < staves.size() && staves[last] == g.end - 1) {
        len = std::size_t(g.end - g.start);
        break;
      }
    }
    out.push_back({i, i + len});
    i += len;
  }
  return out;
}

namespace {

using hidden_units::Unit;
using hidden_units::units;

bool key_word(std::string_view w) {
  if (w.empty()) return false;
  char c = w[0];
  if (!((c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g'))) return false;
  std::string_view rest = w.substr(1);
  return rest.empty() || rest == "#" || rest == "b" || rest == "\xE2\x99\xAD" || rest == "\xE2\x99\xAF" ||
         rest == "flat" || rest == "-flat" || rest == "sharp" || rest == "-sharp";
}

struct Matcher {
  PagesView pages;
  const std::vector<Sys>& systems;
  std::size_t k;
  std::vector<std::vector<std::string>> names;  // per main position

  const notation::Staff& staff(std::size_t sys, std::size_t pos) const {
    return pages[systems[sys].page].staves[systems[sys].staves[pos]];
  }
  bool exact(const std::string& a, std::size_t n) const {
    std::string ka = key_first(a);
    for (const auto& b : names[n])
      if (staff_groups::same_name(ka, key_first(b))) return true;
    return false;
  }
  bool loose(const std::string& a, std::size_t n) const {
    std::string ka = key_first(a);
    for (const auto& b : names[n]) {
      std::string kb = key_first(b);
      if (staff_groups::same_name(ka, kb) || staff_groups::abbreviation_matches(ka, kb) ||
          staff_groups::abbreviation_matches(kb, ka))
        return true;
    }
    return false;
  }
  // If the name exactly equals one known anywhere in the layout, only positions with that name
  // fit; abbreviations count only when there is no exact match. A name that fits some named
  // position can't stand at a nameless one. The clefs decide the rest.
  bool staff_test(std::size_t y, std::size_t s_pos, std::size_t f, std::size_t n) const {
    const notation::Staff& s = staff(y, s_pos);
    if (s.name) {
      if (!names[n].empty()) {
        bool any_exact = false;
        for (std::size_t m = 0; m < k && !any_exact; ++m) any_exact = exact(*s.name, m);
        return any_exact ? exact(*s.name, n) : loose(*s.name, n);
      }
      for (std::size_t m = 0; m < k; ++m)
        if (loose(*s.name, m)) return false;
    }
    auto a = clef_of(pages[systems[y].page], systems[y].staves[s_pos]);
    auto b = clef_of(pages[systems[f].page], systems[f].staves[n]);
    return a == b;
  }
  // Relaxed lets a group of equal size pass although clefs differ, but a staff whose name can be
  // compared must still agree. Single staves are never relaxed.
  bool unit_test(std::size_t y, Unit u, std::size_t f, Unit v, bool relaxed) const {
    std::size_t nu = u.second - u.first, nv = v.second - v.first;
    if (nu != nv) return false;
    bool strict = true;
    for (std::size_t o = 0; o < nu && strict; ++o) strict = staff_test(y, u.first + o, f, v.first + o);
    if (strict || !relaxed || nu < 2) return strict;
    for (std::size_t o = 0; o < nu; ++o) {
      const notation::Staff& s = staff(y, u.first + o);
      if (s.name && !names[v.first + o].empty() && !staff_test(y, u.first + o, f, v.first + o)) return false;
    }
    return true;
  }
};

std::vector<float> barlines_of(PagesView pages, const Sys& s) {
  std::vector<float> out;
  auto bars = staff_bars(pages[s.page], s.page, s.staves.front());
  for (const At& a : bars) out.push_back(a.measure->x0);
  if (!bars.empty()) out.push_back(bars.back().measure->x1);
  return out;
}

}  // namespace

// Makes "Horn in F" and "F Horn" the same text for comparing. Only the first "in" is tried: when
// no key follows it, the name comes back unchanged.
std::string key_first(std::string_view name) {
  std::istringstream in{std::string(name)};
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  for (std::size_t i = 0; i < w.size(); ++i) {
    std::string low = w[i];
    for (char& c : low) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (low != "in") continue;
    if (i + 1 >= w.size() || !key_word(w[i + 1])) return std::string(name);
    std::string out = w[i + 1];
    for (std::size_t j = 0; j < w.size(); ++j)
      if (j != i && j != i + 1) out += " " + w[j];
    return out;
  }
  return std::string(name);
}

std::vector<Matched> matchings(PagesView pages, const std::vector<Sys>& systems, std::size_t k) {
  std::vector<std::size_t> full, shortened;
  for (std::size_t i = 0; i < systems.size(); ++i) {
    const Sys& s = systems[i];
    bool has_bar = false;
    for (std::size_t st : s.staves) has_bar = has_bar || !staff_bars(pages[s.page], s.page, st).empty();
    if (!has_bar) continue;
    if (s.staves.size() == k)
      full.push_back(i);
    else if (s.staves.size() < k)
      shortened.push_back(i);
  }
  std::vector<Matched> out;
  if (full.empty() || shortened.empty()) return out;
  Matcher m{pages, systems, k, std::vector<std::vector<std::string>>(k)};
  // Each position collects its names from all full systems, so a long name on one and a short form
  // on another can both be matched.
  for (std::size_t f : full)
    for (std::size_t n = 0; n < k; ++n)
      if (const auto& nm = m.staff(f, n).name) m.names[n].push_back(*nm);
  for (std::size_t y : shortened) {
    // The closest full system before the short one is taken, and the first one after it only when
    // none comes before.
    std::optional<std::size_t> ref;
    for (std::size_t f : full)
      if (f < y) ref = f;
    if (!ref)
      for (std::size_t f : full)
        if (f > y) {
          ref = f;
          break;
        }
    const Sys& sy = systems[y];
    auto bars = system_bars(pages[sy.page], sy.page, sy.staves);
    // Staves with unequal bar counts are passed over, since the hidden staves take their bars from
    // the first staff alone.
    if (!std::all_of(bars.begin(), bars.end(), [&](const auto& l) { return l.size() == bars[0].size(); })) continue;
    auto su = units(pages[sy.page].groups, sy.staves);
    auto fu = units(pages[systems[*ref].page].groups, systems[*ref].staves);
    auto count = [&](bool relaxed) {
      // ways[i][j] is the number of ways to place the short units from i on among the full units
      // from j on, in order. It stops at 2, because only none, one or several matters. One short
      // unit that fits two full units gives 2, and the system is left unmatched.
      std::vector<std::vector<uint8_t>> ways(su.size() + 1, std::vector<uint8_t>(fu.size() + 1, 0));
      for (std::size_t j = 0; j <= fu.size(); ++j) ways[su.size()][j] = 1;
      for (std::size_t i = su.size(); i-- > 0;)
        for (std::size_t j = fu.size(); j-- > 0;) {
          uint8_t w = m.unit_test(y, su[i], *ref, fu[j], relaxed) ? ways[i + 1][j + 1] : 0;
          ways[i][j] = uint8_t(std::min(2, ways[i][j + 1] + w));
        }
      return ways;
    };
    bool relaxed = false;
    auto ways = count(false);
    // The relaxed test is tried only when the strict one finds no way; several strict ways stay
    // undecided.
    if (ways[0][0] == 0) {
      relaxed = true;
      ways = count(true);
    }
    if (ways[0][0] != 1) continue;
    Matched mt{std::vector<std::optional<std::size_t>>(k), y, *ref};
    for (std::size_t i = 0, j = 0; i < su.size() && j < fu.size(); ++j) {
      // Follows the single way: unit i belongs at j when it fits there and skipping j would leave
      // no way to place it.
      if (m.unit_test(y, su[i], *ref, fu[j], relaxed) && ways[i + 1][j + 1] == 1 && ways[i][j + 1] == 0) {
        for (std::size_t o = 0; o < su[i].second - su[i].first; ++o)
          mt.filled[fu[j].first + o] = sy.staves[su[i].first + o];
        ++i;
      }
    }
    out.push_back(std::move(mt));
  }
  // A system drawn in two halves on one page is not a shortened system.
  auto shortened_at = [&](std::size_t i) {
    return std::find(shortened.begin(), shortened.end(), i) != shortened.end();
  };
  std::erase_if(out, [&](const Matched& mt) {
    std::size_t y = mt.short_system;
    for (std::size_t o : {y - 1, y + 1}) {
      // For the first system y - 1 wraps round to a huge index, which is skipped here.
      if ((y == 0 && o == y - 1) || o >= systems.size() || !shortened_at(o)) continue;
      if (systems[o].page != systems[y].page || systems[o].staves.size() + systems[y].staves.size() > k) continue;
      auto a = barlines_of(pages, systems[y]), b = barlines_of(pages, systems[o]);
      // Halves are recognised by having the same barlines, at least two of them, each within 0.005
      // of its partner.
      if (a.size() != b.size() || a.size() <= 1) continue;
      bool same = true;
      for (std::size_t i = 0; i < a.size() && same; ++i) same = std::fabs(a[i] - b[i]) < 0.005f;
      if (same) return true;
    }
    return false;
  });
  return out;
}

// Bars are counted once for each staff: a matched system of 3 staves with 4 bars adds 12.
std::size_t hidden_matched_bars(PagesView pages, std::size_t k) {
  auto systems = hidden_systems(pages);
  std::size_t n = 0;
  for (const Matched& m : matchings(pages, systems, k)) {
    const Sys& s = systems[m.short_system];
    for (const auto& l : system_bars(pages[s.page], s.page, s.staves)) n += l.size();
  }
  return n;
}

}  // namespace score_reader::assembly
