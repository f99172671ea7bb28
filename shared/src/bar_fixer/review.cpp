// The review of the bars the reader refused (stepping through them, confirming them with the bars
// of the same issue, the compare label, the view of the bar as printed), the confirmation keys and
// labels, and which stored patches a tried one replaces.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "shared/src/bar_fixer/session.hpp"

namespace shared::bar_fixer {

namespace nt = score_reader::notation;
namespace sp = shared::score_patch;

namespace {

// Two NaNs count as equal, so that a patch holding one still matches its own copy.
bool same_float(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
bool same_rect(const sp::RectF32& a, const sp::RectF32& b) {
  return same_float(a.x, b.x) && same_float(a.y, b.y) && same_float(a.width, b.width) &&
         same_float(a.height, b.height);
}
template <std::size_t N>
bool same_floats(const std::array<float, N>& a, const std::array<float, N>& b) {
  for (std::size_t i = 0; i < N; ++i)
    if (!same_float(a[i], b[i])) return false;
  return true;
}
template <typename T, typename Eq>
bool same_opt(const std::optional<T>& a, const std::optional<T>& b, Eq eq) {
  if (a.has_value() != b.has_value()) return false;
  return !a || eq(*a, *b);
}

// The refusals of a bar in the order of its staves, with their confirmation keys.
struct Refusal {
  BarRef bar;
  shared::audition::UnreadableBar why;
  // None when the score has no hash; such a refusal cannot count as confirmed.
  std::optional<std::string> key;
  bool confirmed = false;
};

// Looks at each staff's measure of one bar number and keeps those refused_bar reports, so an empty
// result means that no staff of the bar is refused. Without a user the owner part of the key is
// the empty string, here as in the other lookups.
std::vector<Refusal> refusals_of(const ReadScore& read, const Word& word, std::string_view hash,
                                 std::size_t number) {
  std::vector<Refusal> out;
  if (!read.pages) return out;
  for (const BarRef& b : read.bars.locate(number)) {
    auto why = shared::hidden_bars::refused_bar(*read.pages, b.page, b.measure);
    if (!why) continue;
    Refusal r{b, std::move(*why), confirmed_key(*read.pages, word.user.value_or(""), hash, b.page, b.measure), false};
    r.confirmed = r.key && word.bars.count(*r.key) > 0;
    out.push_back(std::move(r));
  }
  return out;
}

// Empty without a score or a fingerprint, which makes confirmed_key give no key and leaves all
// refusals open.
std::string hash_of(FixerHost& host) {
  const auto score = host.score();
  return score && score->fingerprint ? score->fingerprint->hash : std::string();
}

}  // namespace

// ---- Keys, labels and identity ----

std::optional<std::string> confirmed_key(const Pages& pages, std::string_view owner, std::string_view hash,
                                         std::size_t page, std::size_t measure) {
  if (hash.empty() || page >= pages.size() || measure >= pages[page].measures.size()) return std::nullopt;
  const auto staff = pages[page].measures[measure].staff;
  // Counts the measures of the same staff up to and including this one, so the key does not depend
  // on how the staves are interleaved: with staves 0, 1, 0, 1 the measure at index 2 has position
  // 2.
  std::size_t position = 0;
  for (std::size_t i = 0; i <= measure; ++i)
    if (pages[page].measures[i].staff == staff) ++position;
  return fmt::format("{}|{}|{}|{}|{}|0.1.0", owner, hash, page, staff, position);
}

std::optional<std::string> confirmed_note_key(const Pages& pages, std::string_view owner, std::string_view hash,
                                              std::size_t page, std::size_t measure, float x, float y) {
  auto key = confirmed_key(pages, owner, hash, page, measure);
  if (!key) return key;
  // Rounding makes the key tolerant of tiny shifts: 0.41234 and 0.41228 both become 0.4123.
  // Lookups must format the coordinates the same way, so they all come through here.
  return fmt::format("{}|{:.4f}|{:.4f}", *key, x, y);
}

// The pairs are (staff, bar), with the bar counted along its staff on this page, not the
// score-wide number a BarRef carries.
std::vector<std::pair<std::size_t, std::size_t>> confirmed_bars_on(const Pages& pages, const Word& word,
                                                                   std::string_view hash, std::size_t page) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (page >= pages.size()) return out;
  for (std::size_t m = 0; m < pages[page].measures.size(); ++m) {
    const auto bar = shared::hidden_bars::refused_bar(pages, page, m);
    if (!bar) continue;
    const auto key = confirmed_key(pages, word.user.value_or(""), hash, page, m);
    if (key && word.bars.count(*key)) out.emplace_back(bar->staff, bar->bar);
  }
  return out;
}

// Makes patches from the notes left out of refused bars. With all set each such note is taken;
// otherwise the word must hold the key of its bar or of the note itself. A note for which the
// engine gives no patch is skipped.
std::vector<ScorePatch> left_out_patches(const Pages& pages, const Word& word, std::string_view hash, bool all) {
  std::vector<ScorePatch> out;
  const auto numbers = score_reader::patch_engine::BarIndex::of(pages);
  const std::string owner = word.user.value_or("");
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (std::size_t m = 0; m < pages[p].measures.size(); ++m) {
      const nt::Measure& measure = pages[p].measures[m];
      if (measure.left_out_notes.empty() || !shared::hidden_bars::refused_bar(pages, p, m)) continue;
      const auto key = confirmed_key(pages, owner, hash, p, m);
      const bool confirmed = all || (key && word.bars.count(*key));
      const std::size_t bar = numbers.number_of(p, m).value_or(0);
      // A measure whose staff is not among the page's staves gets a top of 0 instead of an index
      // past the end.
      const float top = measure.staff < pages[p].staves.size() ? pages[p].staves[measure.staff].top : 0.0f;
      for (const auto& note : measure.left_out_notes) {
        const auto note_key = confirmed_note_key(pages, owner, hash, p, m, note.head.first, note.head.second);
        if (!confirmed && !(note_key && word.notes.count(*note_key))) continue;
        if (auto patch = shared::score_patch_engine::left_out_patch(p, m, bar, note, top)) out.push_back(std::move(*patch));
      }
    }
  return out;
}

std::vector<ScorePatch> left_out_notes_heard(const Pages& pages, const Word& word, std::string_view hash) {
  // With nothing confirmed no note could qualify, so the walk over all the pages is spared.
  if (word.bars.empty() && word.notes.empty()) return {};
  return left_out_patches(pages, word, hash, false);
}

std::string same_issue_label(std::size_t count) {
  if (count == 1) return "Also the 1 other bar with this issue";
  return fmt::format("Also the {} other bars with this issue", count);
}

std::string length_name(std::uint32_t n, std::uint32_t d) {
  // Without this, 0/0 would pass the product test below and be named "1".
  if (d == 0) return fmt::format("{}/{}", n, d);
  // n/d against k/m of the value 1/c: n * c * m == k * d.
  const auto is = [&](std::uint64_t c, std::uint64_t k, std::uint64_t m) {
    return std::uint64_t(n) * c * m == k * std::uint64_t(d);
  };
  for (std::uint64_t i = 0; i < 8; ++i) {
    const std::uint64_t c = std::uint64_t{1} << i;
    const std::string base = i == 0 ? std::string("1") : fmt::format("1/{}", c);
    if (is(c, 1, 1)) return base;
    if (is(c, 3, 2)) return base + " dotted";
    if (is(c, 7, 4)) return base + " double dotted";
    if (is(c, 2, 3)) return base + " triplet";
  }
  return fmt::format("{}/{}", n, d);
}

std::string length_label(std::uint32_t n, std::uint32_t d) { return "Length " + length_name(n, d); }

// The bars keep the order given, while the pages are sorted and named once each: (4, 1), (7, 1),
// (9, 2) reads "bars 4, 7, 9 (pages 2, 3)".
std::string confirmed_too_words(const std::vector<std::pair<std::size_t, std::size_t>>& bars) {
  std::vector<std::string> numbers;
  std::vector<std::size_t> pages;
  for (const auto& [bar, page] : bars) {
    numbers.push_back(std::to_string(bar));
    pages.push_back(page + 1);
  }
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  return fmt::format("Also marked correct: bar{} {} (page{} {})", bars.size() > 1 ? "s" : "", fmt::join(numbers, ", "),
                     pages.size() > 1 ? "s" : "", fmt::join(pages, ", "));
}

bool deletes(std::string_view id, std::string_view key) {
  // The plus sign must follow the id directly, so "p1" deletes "p1+2" but not "p12". The size test
  // comes first to keep key[id.size()] within the text.
  return key == id || (key.size() > id.size() && key.substr(0, id.size()) == id && key[id.size()] == '+');
}

// Whether two patches edit the same thing, even if they differ in what they do to it. A length is
// matched by its note head alone, so a new length for the same head counts as the same edit.
// Inserts must be equal in the whole operation and in the box; the other kinds need just the same
// box.
bool same_edit(const ScorePatch& s, const ScorePatch& n) {
  // Equal operation indexes are what allow the std::get calls below to read n as the kind found in
  // s.
  if (s.page_index != n.page_index || s.operation.index() != n.operation.index()) return false;
  if (std::holds_alternative<sp::SetLength>(s.operation))
    return same_opt(s.head_center, n.head_center, same_floats<2>);
  if (const auto* a = std::get_if<sp::InsertNote>(&s.operation); a && *a != std::get<sp::InsertNote>(n.operation))
    return false;
  if (const auto* a = std::get_if<sp::InsertRest>(&s.operation); a && *a != std::get<sp::InsertRest>(n.operation))
    return false;
  return same_rect(s.bounding_box, n.bounding_box);
}

// Stricter than same_edit: the operation's values, the glyph, the mask and the redrawn shapes must
// agree as well. The redraw sizes are compared first, because the loop at the end indexes both
// lists by the size of one.
bool same_patch_work(const ScorePatch& a, const ScorePatch& b) {
  if (a.page_index != b.page_index || a.measure_index != b.measure_index || a.bar_number != b.bar_number ||
      a.operation != b.operation || a.glyph_type != b.glyph_type ||
      a.pitch_offset_semitones != b.pitch_offset_semitones || a.redraw.size() != b.redraw.size())
    return false;
  if (!same_rect(a.bounding_box, b.bounding_box) || !same_float(a.staff_space, b.staff_space) ||
      !same_float(a.staff_top, b.staff_top) || !same_floats(a.glyph_origin, b.glyph_origin) ||
      !same_opt(a.head_center, b.head_center, same_floats<2>) || !same_opt(a.mask, b.mask, same_rect))
    return false;
  for (std::size_t i = 0; i < a.redraw.size(); ++i)
    if (!same_floats(a.redraw[i], b.redraw[i])) return false;
  return true;
}

// ---- Review ----

bool Session::something_sounds_in(FixerHost& host, std::size_t number) const {
  if (read.pages)
    for (const BarRef& b : read.bars.locate(number)) {
      const nt::Measure& m = (*read.pages)[b.page].measures[b.measure];
      if (nt::reading_of(m.music) || (m.partial && !m.partial->notes.empty()) || !m.by_eye.empty()) return true;
    }
  const auto stored = host.patches();
  return std::any_of(stored.begin(), stored.end(), [&](const ScorePatch& p) {
    return std::holds_alternative<sp::InsertNote>(p.operation) && p.bar_number == number;
  });
}

// Moves the target to the nearest bar with an unconfirmed refusal, wrapping round the score.
// Silent bars are stopped at too, unlike in first_problem_on.
std::optional<BarRef> Session::step_problem(FixerHost& host, bool forward) {
  if (!refresh_read(host)) return std::nullopt;
  const std::size_t c = read.bars.count;
  if (c == 0) return std::nullopt;
  const Word word = host.word();
  const std::string hash = hash_of(host);
  const std::size_t k = target ? target->number : 0;
  std::vector<std::size_t> order;
  // The current bar comes last, so it is found again when it is the one problem left. With 5 bars
  // and the target at 3 the order is 4, 5, 1, 2, 3; without a target it is 1 to 5.
  if (forward) {
    for (std::size_t n = k + 1; n <= c; ++n) order.push_back(n);
    for (std::size_t n = 1; n <= std::min(k, c); ++n) order.push_back(n);
  } else {
    // Backwards from 3 of 5 this gives 2, 1 and then 5, 4, 3. The test comes before the decrement,
    // so a k of 0 skips the first loop and the second runs from the last bar to 1.
    for (std::size_t n = k; n-- > 1;) order.push_back(n);
    for (std::size_t n = c; n >= std::max<std::size_t>(k, 1) && n > 0; --n) order.push_back(n);
  }
  for (std::size_t n : order)
    for (const Refusal& r : refusals_of(read, word, hash, n))
      if (!r.confirmed) {
        page_view(host, r.bar.page);
        target = r.bar;
        return r.bar;
      }
  return std::nullopt;
}

// A bar is judged as a whole: one unconfirmed staff keeps it from being Confirmed. It is then Open
// if something sounds in it and Silent if not, and confirm acts on Open alone.
ConfirmState Session::confirm_state(FixerHost& host) const {
  if (!target || !host.score()) return ConfirmState::Nothing;
  const auto refusals = refusals_of(read, host.word(), hash_of(host), target->number);
  if (refusals.empty()) return ConfirmState::Nothing;
  for (const Refusal& r : refusals)
    if (!r.confirmed) return something_sounds_in(host, target->number) ? ConfirmState::Open : ConfirmState::Silent;
  return ConfirmState::Confirmed;
}

bool Session::is_by_eye(FixerHost&) const {
  if (!target || !read.pages) return false;
  for (const BarRef& b : read.bars.locate(target->number))
    if (!(*read.pages)[b.page].measures[b.measure].by_eye.empty()) return true;
  return false;
}

// Lists the other bars that share at least one unconfirmed reason with the target. Reasons already
// confirmed in the target do not count.
std::vector<Session::SameIssue> Session::same_issue_others(FixerHost& host) const {
  std::vector<SameIssue> out;
  if (!target || !read.pages) return out;
  const Word word = host.word();
  const std::string hash = hash_of(host);
  std::vector<std::string> issues;
  for (const Refusal& r : refusals_of(read, word, hash, target->number))
    if (!r.confirmed) issues.push_back(r.why.reason);
  if (issues.empty()) return out;
  for (std::size_t n = 1; n <= read.bars.count; ++n) {
    if (n == target->number) continue;
    std::vector<Refusal> open;
    for (Refusal& r : refusals_of(read, word, hash, n))
      if (!r.confirmed) open.push_back(std::move(r));
    const bool same = std::any_of(open.begin(), open.end(), [&](const Refusal& r) {
      return std::find(issues.begin(), issues.end(), r.why.reason) != issues.end();
    });
    // A bar in which nothing sounds could not be confirmed by itself, so it is not confirmed along
    // with another either.
    if (!same || !something_sounds_in(host, n)) continue;
    SameIssue s{n, open.front().bar.page, {}};
    // Takes the keys of all open refusals of the bar, also those with another reason, so that the
    // bar ends up wholly confirmed.
    for (const Refusal& r : open)
      if (r.key) s.keys.push_back(*r.key);
    out.push_back(std::move(s));
  }
  return out;
}

std::size_t Session::same_issue_count(FixerHost& host) const {
  return confirm_state(host) == ConfirmState::Open ? same_issue_others(host).size() : 0;
}

void Session::set_also_same_issue(bool on) {
  // Stores the bar's number instead of a flag, so the choice lapses by itself when the target
  // moves to another bar.
  also_same_issue = on && target ? std::optional<std::size_t>(target->number) : std::nullopt;
}

// Confirms all refused staves of the target and, if chosen for this bar, the bars with the same
// issue. What was confirmed along is recorded, so that unconfirm can take it back and
// confirmed_too_said can name it.
void Session::confirm(FixerHost& host) {
  if (confirm_state(host) != ConfirmState::Open) return;
  std::vector<std::string> keys;
  for (const Refusal& r : refusals_of(read, host.word(), hash_of(host), target->number))
    if (r.key) keys.push_back(*r.key);
  if (also_same_issue == target->number) {
    // Has to be gathered before set_word, since it looks for refusals that are still unconfirmed.
    const auto others = same_issue_others(host);
    if (!others.empty()) {
      ConfirmedToo too;
      std::vector<std::pair<std::size_t, std::size_t>> named;
      for (const SameIssue& o : others) {
        too.keys.insert(too.keys.end(), o.keys.begin(), o.keys.end());
        named.emplace_back(o.bar, o.page);
      }
      keys.insert(keys.end(), too.keys.begin(), too.keys.end());
      too.said = confirmed_too_words(named);
      too.bar = target->number;
      // Replaces an earlier record of this bar; unconfirm and confirmed_too_said both stop at the
      // first one they find.
      std::erase_if(confirmed_too, [&](const ConfirmedToo& c) { return c.bar == target->number; });
      confirmed_too.push_back(std::move(too));
    }
  }
  // The choice holds for one confirmation and must be made again for the next.
  also_same_issue.reset();
  host.set_word(false, keys, true);
}

// Withdraws the target's keys together with those recorded when it was confirmed, so bars
// confirmed along with it open again. This works from the bar that was confirmed first; from one
// of the others just its own keys are withdrawn, unless it has a record too.
void Session::unconfirm(FixerHost& host) {
  if (!target || !host.score()) return;
  std::vector<std::string> keys;
  for (const Refusal& r : refusals_of(read, host.word(), hash_of(host), target->number))
    if (r.key) keys.push_back(*r.key);
  const auto it = std::find_if(confirmed_too.begin(), confirmed_too.end(),
                               [&](const ConfirmedToo& c) { return c.bar == target->number; });
  if (it != confirmed_too.end()) {
    // The keys are copied out before the erase, which ends the record that the iterator points to.
    keys.insert(keys.end(), it->keys.begin(), it->keys.end());
    confirmed_too.erase(it);
  }
  host.set_word(false, keys, false);
}

std::optional<std::string> Session::confirmed_too_said() const {
  for (const ConfirmedToo& c : confirmed_too)
    if (target && c.bar == target->number) return c.said;
  return std::nullopt;
}

// Edits outrank doubts: a note in hand, a kept or draft patch, or a stored patch in this bar gives
// "Your changes". Otherwise an unconfirmed refusal gives "With doubts", and a bar with neither has
// no label.
std::optional<std::string> Session::compare_label(FixerHost& host) const {
  if (!target) return std::nullopt;
  const auto stored = host.patches();
  const bool stored_here = std::any_of(stored.begin(), stored.end(),
                                       [&](const ScorePatch& p) { return p.bar_number == target->number; });
  if (!in_hand && kept.empty() && drafts.empty() && !stored_here) {
    const auto state = confirm_state(host);
    if (state == ConfirmState::Open || state == ConfirmState::Silent) return std::string("With doubts");
    return std::nullopt;
  }
  return std::string("Your changes");
}

// Gives the numbers of the bars in doubt and, second, how many bars have a staff on the given
// pages at all. Without a page set all pages count.
std::pair<std::vector<std::size_t>, std::size_t> Session::bars_in_doubt_on(
    FixerHost& host, const std::optional<std::set<std::size_t>>& pages) {
  std::pair<std::vector<std::size_t>, std::size_t> out{{}, 0};
  if (!refresh_read(host)) return out;
  const Word word = host.word();
  const std::string hash = hash_of(host);
  const auto on = [&](std::size_t page) { return !pages || pages->count(page) > 0; };
  for (std::size_t n = 1; n <= read.bars.count; ++n) {
    const auto where = read.bars.locate(n);
    if (std::any_of(where.begin(), where.end(), [&](const BarRef& b) { return on(b.page); })) ++out.second;
    for (const Refusal& r : refusals_of(read, word, hash, n))
      if (!r.confirmed) {
        if (on(r.bar.page) && something_sounds_in(host, n)) out.first.push_back(n);
        // The first unconfirmed refusal settles the bar, including the page it is counted on, and
        // the break keeps the bar from being listed twice.
        break;
      }
  }
  return out;
}

std::optional<BarRef> Session::first_problem_on(FixerHost& host, const std::optional<std::set<std::size_t>>& pages) {
  if (!refresh_read(host)) return std::nullopt;
  const Word word = host.word();
  const std::string hash = hash_of(host);
  for (std::size_t n = 1; n <= read.bars.count; ++n)
    for (const Refusal& r : refusals_of(read, word, hash, n))
      if (!r.confirmed) {
        // The same test as in bars_in_doubt_on, so this lands on the first bar of that list. The
        // break leaves this bar and goes on with the next.
        if ((pages && !pages->count(r.bar.page)) || !something_sounds_in(host, n)) break;
        page_view(host, r.bar.page);
        target = r.bar;
        return r.bar;
      }
  return std::nullopt;
}

// Finds the left-out note under the picked head in the target's measure. A head that is not among
// the left-out points gives none; one that is, but has no matching entry in left_out_notes, gives
// a result without a note.
std::optional<Session::LeftOut> Session::selected_left_out() const {
  if (!target || !read.pages || pick.kind == 2 || !pick.is_head) return std::nullopt;
  if (target->page >= read.pages->size() || target->measure >= (*read.pages)[target->page].measures.size())
    return std::nullopt;
  const nt::Measure& m = (*read.pages)[target->page].measures[target->measure];
  // Compares with a tolerance of 0.001 on each axis: a pick at 0.4125 matches a head at 0.4120 but
  // not one at 0.4140.
  const auto near = [&](std::pair<float, float> p) {
    return std::fabs(p.first - pick.head[0]) <= 0.001f && std::fabs(p.second - pick.head[1]) <= 0.001f;
  };
  if (std::none_of(m.left_out.begin(), m.left_out.end(), near)) return std::nullopt;
  LeftOut out{target->page, target->measure, std::nullopt};
  for (const auto& n : m.left_out_notes)
    if (near(n.head)) {
      out.note = n;
      break;
    }
  return out;
}

// Tells how far the picked left-out note is to be believed. Clear means there is no note to name
// or its bar is no longer refused; Doubtful carries the note's midi value; Confirmed means the
// note has its own key in the word.
Session::NoteDoubt Session::note_doubt(FixerHost& host) const {
  const auto left = selected_left_out();
  if (!host.score() || !left) return {};
  const auto bar = shared::hidden_bars::refused_bar(*read.pages, left->page, left->measure);
  if (!left->note || !bar) return {DoubtKind::Clear, 0};
  const Word word = host.word();
  const std::string hash = hash_of(host);
  const std::string owner = word.user.value_or("");
  const auto key = confirmed_key(*read.pages, owner, hash, left->page, left->measure);
  // A confirmed bar vouches for all its notes, so the single note raises no question and the
  // default result is given.
  if (key && word.bars.count(*key)) return {};
  const auto note_key =
      confirmed_note_key(*read.pages, owner, hash, left->page, left->measure, left->note->head.first, left->note->head.second);
  if (!note_key || !word.notes.count(*note_key)) return {DoubtKind::Doubtful, left->note->midi};
  return {DoubtKind::Confirmed, 0};
}

void Session::set_note_confirmed(FixerHost& host, bool on) {
  const auto left = selected_left_out();
  if (!left || !left->note || !shared::hidden_bars::refused_bar(*read.pages, left->page, left->measure)) return;
  const Word word = host.word();
  const auto key = confirmed_note_key(*read.pages, word.user.value_or(""), hash_of(host), left->page, left->measure,
                                      left->note->head.first, left->note->head.second);
  // The first argument is true for the key of a note and false for the keys of bars in confirm and
  // unconfirm. The bar's own confirmation is left as it was.
  if (key) host.set_word(true, {*key}, on);
}

std::optional<ScorePatch> Session::selected_left_out_patch(FixerHost&) const {
  const auto left = selected_left_out();
  if (!left || !left->note || !target || !shared::hidden_bars::refused_bar(*read.pages, left->page, left->measure))
    return std::nullopt;
  const auto& page = (*read.pages)[left->page];
  const auto& m = page.measures[left->measure];
  const float top = m.staff < page.staves.size() ? page.staves[m.staff].top : 0.0f;
  // Built from the same measure, note and staff top as in left_out_patches, but without asking
  // whether the note is confirmed.
  return shared::score_patch_engine::left_out_patch(left->page, left->measure, target->number, *left->note, top);
}

// Switching between the printed view and the edited one drops the message, the picked length, the
// slur step and a running drag, so nothing half done carries over. Setting the view already shown
// keeps them.
void Session::set_original(bool on) {
  if (on == original) return;
  original = on;
  message.reset();
  picked_length.reset();
  picked_dotted = false;
  slur = slur_step::Off{};
  drag.active = false;
}

// True when the printed view swallows the press. With bar 5 as target and both neighbours shown, a
// press on 4 or 6 does nothing, one on 5 shows the as-printed message, and one on bar 9 leaves the
// printed view and is passed on.
bool Session::print_refuses(FixerHost& host, std::size_t page, float x, float y) {
  if (!original) return false;
  const auto h = hit_any(host, page, x, y);
  if (!h) return true;
  if (target) {
    const std::size_t k = target->number, c = read.bars.count;
    // The tests on k keep the neighbours within the score: bar 1 has none before it and the last
    // bar none after it.
    const bool beside = (context_before && k > 1 && h->bar_number == k - 1) ||
                        (context_after && k < c && h->bar_number == k + 1);
    if (beside) return true;
    if (h->bar_number == k) {
      message = kAsPrinted;
      return true;
    }
  }
  set_original(false);
  return false;
}

}  // namespace shared::bar_fixer
