#include "client/src/corrections/bar_fixer.hpp"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "score_reader/src/assembly/numbers.hpp"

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

std::optional<std::string> confirmed_key(const Pages& pages, std::string_view owner, std::string_view hash,
                                         std::size_t page, std::size_t measure) {
  if (hash.empty() || page >= pages.size() || measure >= pages[page].measures.size()) return std::nullopt;
  const auto staff = pages[page].measures[measure].staff;
  std::size_t position = 0;
  for (std::size_t i = 0; i <= measure; ++i)
    if (pages[page].measures[i].staff == staff) ++position;
  return fmt::format("{}|{}|{}|{}|{}|0.1.0", owner, hash, page, staff, position);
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
  in_force.clear();
  original = false;
  message.reset();
  return found;
}

std::string same_issue_label(std::size_t count) {
  if (count == 1) return "Also the 1 other bar with this issue";
  return fmt::format("Also the {} other bars with this issue", count);
}

std::uint8_t scan_status(const Pages& pages) {
  for (const auto& p : pages)
    if (!p.measures.empty()) return 0;
  return 2;
}

}  // namespace client::corrections
