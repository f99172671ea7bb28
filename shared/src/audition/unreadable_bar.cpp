/*
 * Builds records of the bars the reader refused or could not verify, and words them for the user.
 * A bar's number is its count from 1 among the measures of its own staff, in page order; the
 * functions that build a record follow that count, and printed_bar_number takes it to find the
 * number a player would see on the score. Lookups with a page, staff or measure out of range give
 * nothing. The text functions work on finished records alone, except detected_label, which words a
 * list of detected notes.
 */
#include "shared/src/audition/unreadable_bar.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "score_reader/src/assembly/numbers.hpp"
#include "score_reader/src/staff_reading/voices.hpp"

namespace shared::audition {

namespace nt = score_reader::notation;
using score_reader::Frac;

std::string reason_word(nt::Unplayable why) {
  using nt::Unplayable;
  // No default case, so a compiler can warn when a new reason lacks its word; the return after the
  // switch only serves a value outside the enum.
  switch (why) {
    case Unplayable::UnknownGlyph: return "unknown_glyph";
    case Unplayable::GraceOrCue: return "grace_or_cue";
    case Unplayable::Harmonic: return "harmonic";
    case Unplayable::NoClef: return "no_clef";
    case Unplayable::StrayAccidental: return "stray_accidental";
    case Unplayable::UnreadNote: return "unread_note";
    case Unplayable::Tuplet: return "tuplet";
    case Unplayable::Ottava: return "ottava";
    case Unplayable::DoesNotFill: return "does_not_fill";
    case Unplayable::Ambiguous: return "ambiguous";
    case Unplayable::Empty: return "empty";
    case Unplayable::TabDisagrees: return "tab_disagrees";
    case Unplayable::Unpitched: return "unpitched";
  }
  return "empty";
}

std::string spaced(std::string word) {
  std::replace(word.begin(), word.end(), '_', ' ');
  return word;
}

// Exactly half counts. A bar from 0.2 to 0.4 under a selection from 0.25 to 0.9 overlaps by 0.15,
// more than the 0.1 needed, so it is in.
bool half_inside(float x0, float x1, float left, float right) {
  // A measure without width would count as half inside wherever the selection lay.
  if (!(x1 > x0)) return false;
  const float overlap = std::max(0.0f, std::min(x1, right) - std::max(x0, left));
  return overlap >= 0.5f * (x1 - x0);
}

std::optional<UnreadableBar> unverified_bar(const Pages& reading, std::uint64_t page,
                                            const score_reader::hidden::UnverifiedBar& u) {
  if (page >= reading.size()) return std::nullopt;
  const PageNotation& p = reading[page];
  if (u.staff >= p.staves.size() || p.measures.empty()) return std::nullopt;
  std::uint32_t count = 0;
  for (const nt::Measure& m : p.measures) {
    if (m.staff != u.staff) continue;
    ++count;
    // The left edge is matched exactly, so u.x0 must be the measure's own value, not one rounded
    // or computed again.
    if (m.x0 != u.x0) continue;
    const nt::Staff& s = p.staves[u.staff];
    UnreadableBar b;
    b.reason = reason_word(u.why);
    b.fill = u.silent ? "measured_rest" : "partial_notes";
    b.culprit_x = u.culprit_x;
    b.staff = static_cast<std::uint32_t>(u.staff);
    b.bar = count;
    b.x0 = u.x0;
    b.x1 = u.x1;
    b.staff_top = s.top;
    b.staff_bottom = s.bottom;
    return b;
  }
  return std::nullopt;
}

namespace {

// The bar of a refused measure without its fill: reason, place, left-out heads.
UnreadableBar bar_of(const PageNotation& p, const nt::Measure& m, nt::Unplayable why, std::uint32_t number) {
  // Indexed without a check: callers must already know that the measure's staff exists on the
  // page.
  const nt::Staff& s = p.staves[m.staff];
  UnreadableBar b;
  b.reason = reason_word(why);
  b.left_out = m.left_out.to_vector();
  b.culprit_x = m.culprit_x;
  b.staff = static_cast<std::uint32_t>(m.staff);
  b.bar = number;
  b.x0 = m.x0;
  b.x1 = m.x1;
  b.staff_top = s.top;
  b.staff_bottom = s.bottom;
  return b;
}

const nt::Err* refusal_of(const nt::Measure& m) {
  const auto* err = std::get_if<nt::Err>(&m.music);
  // An Empty measure is treated as no refusal, so bars with nothing in them are not reported as
  // doubtful. The pointer looks into the measure and lasts no longer than it.
  return err && err->reason != nt::Unplayable::Empty ? err : nullptr;
}

}  // namespace

std::optional<UnreadableBar> refused_bar(const Pages& reading, std::uint64_t page, std::uint64_t measure) {
  if (page >= reading.size() || measure >= reading[page].measures.size()) return std::nullopt;
  const PageNotation& p = reading[page];
  const nt::Measure& m = p.measures[measure];
  const nt::Err* err = refusal_of(m);
  if (!err || m.staff >= p.staves.size()) return std::nullopt;
  std::uint32_t number = 0;
  // Counts up to and including the measure itself, so the first bar of a staff is 1.
  for (std::size_t i = 0; i <= measure; ++i)
    if (p.measures[i].staff == m.staff) ++number;
  UnreadableBar b = bar_of(p, m, err->reason, number);
  using U = nt::Unplayable;
  const U w = err->reason;
  // Only these reasons can leave notes to play; the others, such as a missing clef or a tuplet,
  // make the whole bar a rest.
  const bool plays_partly = w == U::UnknownGlyph || w == U::GraceOrCue || w == U::Harmonic || w == U::UnreadNote ||
                            w == U::DoesNotFill || w == U::TabDisagrees;
  // A bar with no expected length, or one of zero, gives nothing to fill up to, so it becomes a
  // rest as well.
  const bool expected = m.expected && m.expected->num != 0;
  if (m.partial && expected && plays_partly) {
    b.fill = "partial_notes";
    // The fill stays "partial_notes" even when read_short finds nothing; the flag only records
    // whether it gave a reading.
    b.partial = score_reader::staff_reading::read_short(m).has_value();
  } else {
    b.fill = "measured_rest";
  }
  return b;
}

// Goes staff by staff, then in measure order. The rect must already be ordered left, top, right,
// bottom, as the comparisons do not sort its corners. The fill of these bars is left unset;
// refused_bar is what decides it.
std::vector<UnreadableBar> unreadable_bars(const Pages& reading, std::uint64_t page, std::array<float, 4> rect) {
  std::vector<UnreadableBar> out;
  if (page >= reading.size()) return out;
  const PageNotation& p = reading[page];
  for (std::size_t staff = 0; staff < p.staves.size(); ++staff) {
    const nt::Staff& s = p.staves[staff];
    const float half = (s.bottom - s.top) * 0.5f;
    // Each staff reaches half its height further up and down, so one from 0.40 to 0.44 is picked
    // by a selection touching 0.38 to 0.46.
    if (!(rect[1] <= s.bottom + half && s.top - half <= rect[3])) continue;
    std::uint32_t number = 0;
    for (const nt::Measure& m : p.measures) {
      if (m.staff != staff) continue;
      // Counted before the tests, so bars that were read or lie outside the selection still take
      // their number.
      ++number;
      const nt::Err* err = refusal_of(m);
      if (err && half_inside(m.x0, m.x1, rect[0], rect[2])) out.push_back(bar_of(p, m, err->reason, number));
    }
  }
  return out;
}

// Finds the bar's running count over all pages, then shifts it by the nearest printed number at or
// before it. Without one, the count stands, less one if the score opens with a pickup.
std::optional<std::uint64_t> printed_bar_number(const Pages& reading, std::uint64_t page, std::uint32_t staff,
                                                std::uint32_t bar) {
  if (page >= reading.size() || bar == 0) return std::nullopt;
  const auto& measures = reading[page].measures;
  std::optional<std::size_t> at;
  std::uint32_t k = 0;
  // k advances only on measures of the wanted staff, because the staff test comes first.
  for (std::size_t i = 0; i < measures.size() && !at; ++i)
    if (measures[i].staff == staff && ++k == bar) at = i;
  if (!at) return std::nullopt;
  const auto numbers = score_reader::assembly::number_bars(reading);
  const auto n = numbers.number_of(std::size_t(page), *at);
  if (!n) return std::nullopt;
  // The latest system at or before the bar that prints its first bar's number.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> printed;  // (counted, printed) at that system
  for (std::size_t pg = 0; pg <= page; ++pg)
    for (const auto& cues : reading[pg].systems) {
      if (!cues.bar_number) continue;
      std::optional<std::uint64_t> first;
      for (std::size_t i = 0; i < reading[pg].measures.size(); ++i)
        if (reading[pg].measures[i].staff == cues.top_staff)
          if (auto c = numbers.number_of(pg, i); c && (!first || *c < *first)) first = c;
      // The system's first bar is the smallest count on its top staff (each staff is one system's).
      if (first && *first <= *n && (!printed || *first > printed->first)) printed = {{*first, *cues.bar_number}};
    }
  // If a system's first bar counts 9 and prints 12, the bar counted 11 is 11 + 12 - 9 = 14. Adding
  // before subtracting keeps the unsigned arithmetic from wrapping when the printed number is the
  // smaller.
  if (printed) return *n + printed->second >= printed->first ? *n + printed->second - printed->first : 0;
  // No printed number: a short first bar is the pickup.
  for (std::size_t pg = 0; pg < reading.size(); ++pg)
    for (std::size_t i = 0; i < reading[pg].measures.size(); ++i) {
      // The first measure found with count 1 settles the answer for every bar: with a pickup it
      // becomes 0 and the next bar 1. A first bar that was not read is not taken for a pickup.
      if (numbers.number_of(pg, i) != std::optional<std::uint64_t>(1)) continue;
      const auto& m = reading[pg].measures[i];
      const auto* r = score_reader::notation::reading_of(m.music);
      const bool pickup = r && m.expected && r->length < *m.expected && !(r->length == Frac{});
      return pickup ? *n - 1 : *n;
    }
  return *n;
}

// Notes at one onset are joined by "+", and onsets are set apart by two spaces: C4 and E4 at 0/1,
// then G4 at 1/4, give "C4+E4  G4".
std::string detected_label(const std::vector<shared::bar_verdict::DetectedNote>& notes) {
  if (notes.empty()) return "No notes heard (rest)";
  const auto number = [](std::string_view s) -> std::optional<std::uint32_t> {
    // Ten digits hold any 32-bit value, and the length and digit tests keep std::stoull from
    // throwing; 9999999999 gets through them and is turned down by the limit below.
    if (s.empty() || s.size() > 10 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    const unsigned long long v = std::stoull(std::string(s));
    if (v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(v);
  };
  // The onsets read back from their text: no "/" is 0/1, a bad numerator 0, a bad or zero
  // denominator 1.
  const auto onset = [&](const std::string& t) {
    const auto slash = t.find('/');
    if (slash == std::string::npos) return Frac{0, 1};
    const std::uint32_t num = number(std::string_view(t).substr(0, slash)).value_or(0);
    std::uint32_t den = number(std::string_view(t).substr(slash + 1)).value_or(1);
    if (den == 0) den = 1;
    return Frac::make(num, den);
  };
  // Holds pointers into the caller's notes, so nothing is copied but the names that are shown.
  std::vector<std::pair<Frac, const shared::bar_verdict::DetectedNote*>> sorted;
  for (const auto& n : notes) sorted.push_back({onset(n.onset), &n});
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    const double x = a.first.to_double(), y = b.first.to_double();
    if (x != y) return x < y;
    // Within a chord the lowest pitch comes first.
    return a.second->midi < b.second->midi;
  });
  std::vector<std::string> groups;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    std::vector<std::string> names;
    for (; j < sorted.size() && sorted[j].first == sorted[i].first; ++j)
      if (std::find(names.begin(), names.end(), sorted[j].second->name) == names.end())
        names.push_back(sorted[j].second->name);
    groups.push_back(fmt::format("{}", fmt::join(names, "+")));
    i = j;
  }
  // Noted before the cut, since afterwards the size no longer tells whether onsets were dropped.
  const bool more = groups.size() > 12;
  if (more) groups.resize(12);
  return fmt::format("{}", fmt::join(groups, "  ")) + (more ? " \u2026" : "");
}

std::string unverified_tag(const UnreadableBar& bar) {
  // A bar with a partial reading says so in place of its reason.
  return fmt::format("Bar {} \u00B7 {}", bar.bar, bar.partial ? std::string("partly read, padded") : spaced(bar.reason));
}

std::string unverified_note(const std::vector<UnreadableBar>& bars) {
  std::vector<float> columns;
  std::vector<std::string> reasons;
  for (const auto& b : bars) {
    if (b.fixed) continue;
    // Bars whose left edges lie within 0.004 count as one, so a bar doubtful on both staves of a
    // system, at 0.312 and 0.314, adds 1 to the number, while both reasons are still listed.
    if (std::none_of(columns.begin(), columns.end(), [&](float x) { return std::fabs(x - b.x0) < 0.004f; }))
      columns.push_back(b.x0);
    const std::string r = spaced(b.reason);
    if (std::find(reasons.begin(), reasons.end(), r) == reasons.end()) reasons.push_back(r);
  }
  return fmt::format("{} unverified ({})", columns.size(), fmt::join(reasons, ", "));
}

std::string unreadable_detail(const UnreadableBar& bar) {
  // The staff is stored from 0 and shown from 1; the bar already counts from 1.
  return fmt::format("staff {} \u00B7 bar {} \u00B7 {}{}", bar.staff + 1, bar.bar, spaced(bar.reason),
                     bar.culprit_x ? fmt::format(" at x {:.3f}", *bar.culprit_x) : std::string());
}

}  // namespace shared::audition
