#include "client/src/corrections/bar_fixer.hpp"

#include <algorithm>
#include <map>
#include <numeric>

#include <fmt/format.h>

#include "platform/src/crdt/doc.hpp"
#include "score_reader/src/assembly/numbers.hpp"
#include "score_reader/src/notation/page.hpp"

namespace client::corrections {

namespace nt = score_reader::notation;

namespace {

bool refused(const nt::Measure& m) { return std::holds_alternative<nt::Err>(m.music); }

std::optional<nt::Unplayable> reason_of(const nt::Measure& m) {
  if (const auto* e = std::get_if<nt::Err>(&m.music)) return e->reason;
  return std::nullopt;
}

bool confirmed(const FixerHost& host, std::size_t page, std::size_t measure) {
  if (!host.pages || !host.confirmed_bars) return false;
  const auto key = confirmed_key(*host.pages, host.owner, host.fingerprint, page, measure);
  return key && host.confirmed_bars->count(*key) > 0;
}

// A bar in doubt: one of its staves was refused and is not confirmed.
bool in_doubt(const FixerHost& host, const BarRef& bar) {
  const auto& m = (*host.pages)[bar.page].measures[bar.measure];
  return refused(m) && !confirmed(host, bar.page, bar.measure);
}

}  // namespace

std::vector<BarRef> numbered_bars(const Pages& pages) {
  const auto numbers = score_reader::assembly::number_bars(pages);
  std::vector<BarRef> out;
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (std::size_t i = 0; i < pages[p].measures.size(); ++i)
      if (auto n = numbers.number_of(p, i)) out.push_back({p, i, pages[p].measures[i].staff, *n});
  return out;
}

std::vector<std::pair<std::size_t, std::size_t>> Session::measures_of_current(const FixerHost& host) const {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (!current || !host.pages) return out;
  for (const BarRef& b : numbered_bars(*host.pages))
    if (b.bar_number == current->bar_number) out.emplace_back(b.page, b.measure);
  return out;
}

std::uint8_t Session::confirm_state(const FixerHost& host) const {
  bool any_refused = false, all_confirmed = true, by_eye = false;
  for (const auto& [p, i] : measures_of_current(host)) {
    const auto& m = (*host.pages)[p].measures[i];
    if (!refused(m)) continue;
    any_refused = true;
    all_confirmed = all_confirmed && confirmed(host, p, i);
    by_eye = by_eye || !m.by_eye.empty();
  }
  if (!any_refused) return kNothingToConfirm;
  if (all_confirmed) return kConfirmed;
  return by_eye ? kByEyeOnly : kCanConfirm;
}

bool Session::is_by_eye(const FixerHost& host) const {
  for (const auto& [p, i] : measures_of_current(host))
    if (!(*host.pages)[p].measures[i].by_eye.empty()) return true;
  return false;
}

std::optional<std::string> Session::compare_label(const FixerHost& host) const {
  if (!current) return std::nullopt;
  const bool stored = std::any_of(host.patches.begin(), host.patches.end(),
                                  [&](const auto& p) { return p.bar_number == current->bar_number; });
  if (!in_force.empty() || stored) return std::string("Your changes");
  const auto state = confirm_state(host);
  if (state == kCanConfirm || state == kByEyeOnly) return std::string("With doubts");
  return std::nullopt;
}

std::vector<BarRef> Session::same_issue_others(const FixerHost& host) const {
  std::vector<BarRef> out;
  if (!current || !host.pages || confirm_state(host) != kCanConfirm) return out;
  const auto reason = reason_of((*host.pages)[current->page].measures[current->measure]);
  if (!reason) return out;
  for (const BarRef& b : numbered_bars(*host.pages)) {
    if (b.bar_number == current->bar_number || !in_doubt(host, b)) continue;
    if (reason_of((*host.pages)[b.page].measures[b.measure]) == reason) out.push_back(b);
  }
  return out;
}

std::size_t Session::same_issue_count(const FixerHost& host) const { return same_issue_others(host).size(); }

void Session::set_also_same_issue(bool on) {
  also_same_issue_bar = on && current ? std::optional<std::uint64_t>(current->bar_number) : std::nullopt;
}

void Session::set_original(bool on) {
  if (on == original) return;
  original = on;
  message.reset();
}

bool Session::confirm(FixerHost& host) {
  if (!host.confirmed_bars || !host.pages || confirm_state(host) != kCanConfirm) return false;
  std::vector<std::pair<std::size_t, std::size_t>> places;
  for (const auto& [p, i] : measures_of_current(host))
    if (refused((*host.pages)[p].measures[i])) places.emplace_back(p, i);
  if (current && also_same_issue_bar == current->bar_number)
    for (const BarRef& b : same_issue_others(host)) places.emplace_back(b.page, b.measure);
  bool changed = false;
  for (const auto& [p, i] : places)
    if (auto key = confirmed_key(*host.pages, host.owner, host.fingerprint, p, i))
      changed = host.confirmed_bars->insert(*key).second || changed;
  also_same_issue_bar.reset();
  return changed;
}

bool Session::unconfirm(FixerHost& host) {
  if (!host.confirmed_bars || !host.pages) return false;
  bool changed = false;
  for (const auto& [p, i] : measures_of_current(host))
    if (auto key = confirmed_key(*host.pages, host.owner, host.fingerprint, p, i))
      changed = host.confirmed_bars->erase(*key) > 0 || changed;
  return changed;
}

std::optional<BarRef> Session::step_problem(const FixerHost& host, bool forward) {
  if (!host.pages) return std::nullopt;
  // One entry per bar number: the first of its staves in doubt.
  std::map<std::uint64_t, BarRef> doubtful;
  for (const BarRef& b : numbered_bars(*host.pages))
    if (in_doubt(host, b)) doubtful.emplace(b.bar_number, b);
  if (doubtful.empty()) return std::nullopt;
  const std::uint64_t at = current ? current->bar_number : 0;
  std::optional<BarRef> found;
  if (forward) {
    auto it = doubtful.upper_bound(at);
    found = (it != doubtful.end() ? it : doubtful.begin())->second;
  } else {
    auto it = doubtful.lower_bound(current ? at : UINT64_MAX);
    found = (it == doubtful.begin() ? std::prev(doubtful.end()) : std::prev(it))->second;
  }
  current = found;
  clear_fixes();
  original = false;
  message.reset();
  return found;
}

void Session::try_fix(shared::score_patch::ScorePatch patch) {
  history_back.push_back(in_force);
  history_forward.clear();
  in_force.push_back(std::move(patch));
}

void Session::clear_fixes() {
  in_force.clear();
  history_back.clear();
  history_forward.clear();
}

bool Session::walk_history(bool back) {
  auto& from = back ? history_back : history_forward;
  auto& to = back ? history_forward : history_back;
  if (from.empty()) return false;
  to.push_back(std::move(in_force));
  in_force = std::move(from.back());
  from.pop_back();
  return true;
}

std::uint8_t scan_status(const Pages& pages) {
  for (const auto& p : pages)
    if (!p.measures.empty()) return 0;
  return 2;
}

std::vector<shared::score_audio::ScoreNote> bar_notes(const Pages& pages, std::uint64_t bar_number) {
  std::vector<shared::score_audio::ScoreNote> out;
  for (const BarRef& b : numbered_bars(pages)) {
    if (b.bar_number != bar_number) continue;
    const nt::Measure& m = pages[b.page].measures[b.measure];
    const nt::MeasureMusic* music = nt::reading_of(m.music);
    if (!music && m.partial) music = &*m.partial;
    if (!music) continue;
    for (const nt::NoteEvent& n : music->notes) {
      if (n.dur.num == 0) continue;
      shared::score_audio::ScoreNote note;
      note.onset_num = n.onset.num;
      note.onset_den = n.onset.den == 0 ? 1 : n.onset.den;
      note.dur_num = n.dur.num;
      note.dur_den = n.dur.den == 0 ? 1 : n.dur.den;
      note.midi = n.midi;
      out.push_back(note);
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return static_cast<std::uint64_t>(a.onset_num) * b.onset_den <
           static_cast<std::uint64_t>(b.onset_num) * a.onset_den;
  });
  return out;
}

double whole_notes_of(const std::vector<shared::score_audio::ScoreNote>& notes) {
  double end = 0;
  for (const auto& n : notes)
    end = std::max(end, double(n.onset_num) / std::max<std::uint32_t>(n.onset_den, 1) +
                            double(n.dur_num) / std::max<std::uint32_t>(n.dur_den, 1));
  return end;
}

bool remove_fix(platform::crdt::Doc& doc, std::string_view id) {
  if (id.empty()) return false;
  auto map = doc.get_map("score_patches_map");
  if (!map) return false;
  std::vector<std::string> gone;
  bool found = false;
  {
    auto txn = doc.transact();
    if (!txn) return false;
    map->for_each(*txn, [&](std::string_view key, const platform::crdt::Value&) {
      if (key == id) found = true;
      if (shared::bar_fixer::deletes(id, key))
        gone.emplace_back(key);
    });
  }
  if (!found) return false;
  auto write = doc.transact_mut();
  if (!write) return false;
  for (const auto& key : gone) map->remove(*write, key);
  return true;
}

}  // namespace client::corrections
