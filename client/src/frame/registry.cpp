/*
 * Collects what features hand in (steps, handlers, key rows, windows) and turns it into a frame
 * that can be run. Lookups are linear scans by name or command, and a duplicate is counted or
 * noted instead of replacing the first entry, so the schedule can report it later. Scheduling
 * copies the steps out, so a schedule already made does not see later registrations. While frames
 * run, queued commands are moved out of the queue before their handlers are called, because those
 * handlers may queue more. The modal stack kept by restack feeds the next ordering of open
 * windows.
 */
#include "client/src/frame/registry.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "platform/src/shell/app.hpp"

namespace client::frame {

namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    if (!out.empty()) out += ", ";
    out += '"';
    out += name;
    out += '"';
  }
  return out;
}

}  // namespace

// Commands are given by the integer value of their id. Groups with nothing in them are left out,
// so two faults read like: listed but never filled: "a", "b"; installed without a host: "c".
std::string Schedule::faults() const {
  std::string out;
  auto add = [&out](const char* what, const std::vector<std::string>& names) {
    if (names.empty()) return;
    if (!out.empty()) out += "; ";
    out += what;
    out += joined(names);
  };
  add("listed but never filled: ", unfilled);
  add("filled but never listed: ", unlisted);
  add("filled more than once: ", filled_twice);
  if (!handled_twice.empty()) {
    std::vector<std::string> numbers;
    for (commands::Command c : handled_twice) numbers.push_back(std::to_string(static_cast<int>(c)));
    add("commands handled more than once: ", numbers);
  }
  if (!keyed_twice.empty()) {
    std::vector<std::string> numbers;
    for (commands::Command c : keyed_twice) numbers.push_back(std::to_string(static_cast<int>(c)));
    add("commands given keys more than once: ", numbers);
  }
  add("windows registered more than once: ", windows_twice);
  add("installed without a host: ", unbound);
  return out;
}

void Registry::fill(std::string_view name, Step step) {
  for (Slot& slot : slots_)
    if (slot.name == name) {
      ++slot.fillings;
      return;
    }
  slots_.push_back({std::string(name), std::move(step), 1});
}

void Registry::end_frame_after(std::string_view name, std::function<bool()> ends) {
  enders_.emplace_back(std::string(name), std::move(ends));
}

// An empty range runs nothing and hands `ended` back. With steps a, b, c, d, where c and d are
// kept in the order d, c and b's end test holds, a full run gives a, b, d, c.
bool Schedule::run(platform::shell::Frame& frame, std::size_t begin, std::size_t end, bool ended) const {
  end = std::min(end, steps.size());
  if (ended) {
    run_kept(frame, begin, end);
    return true;
  }
  for (std::size_t i = begin; i < end; ++i) {
    steps[i](frame);
    // The test is asked after the step, since the step itself may change the answer. An empty
    // function means the step never ends the frame.
    if (i < ends.size() && ends[i] && ends[i]()) {
      // Starts at i + 1 because a kept step up to i has already run in its normal place and must
      // not run twice.
      run_kept(frame, i + 1, end);
      return true;
    }
  }
  return false;
}

void Schedule::run_kept(platform::shell::Frame& frame, std::size_t from, std::size_t end) const {
  for (const std::string& name : kept_order) {
    // A name with no step yields steps.size(), which is never below the clamped `end`, so it is
    // skipped.
    const std::size_t k = index_of(name);
    if (k >= from && k < end) steps[k](frame);
  }
}

std::size_t Schedule::index_of(std::string_view name) const {
  const auto at = std::find(names.begin(), names.end(), name);
  return std::min(static_cast<std::size_t>(at - names.begin()), steps.size());
}

Schedule Registry::schedule(std::span<const std::string_view> order,
                            std::span<const std::string_view> kept) const {
  Schedule out;
  std::vector<bool> listed(slots_.size(), false);
  for (std::string_view name : order) {
    auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.name == name; });
    if (it == slots_.end()) {
      out.unfilled.emplace_back(name);
      continue;
    }
    const auto index = static_cast<std::size_t>(it - slots_.begin());
    if (listed[index]) continue;  // a name listed twice runs once, where it is first listed
    listed[index] = true;
    out.names.emplace_back(name);
    out.steps.push_back(it->step);
    std::function<bool()> ends;
    // The loop does not stop at a match, so the last end test registered for a slot wins, unlike
    // steps and handlers, where the first stays.
    for (const auto& [slot, test] : enders_)
      if (slot == name) ends = test;
    // Pushed even when empty: names, steps, ends and kept must stay parallel, since run uses one
    // index for all of them.
    out.ends.push_back(std::move(ends));
    out.kept.push_back(std::find(kept.begin(), kept.end(), name) != kept.end());
  }
  // Only names that were really scheduled enter the kept order, each once, at its first place in
  // `kept`.
  for (std::string_view name : kept)
    if (std::find(out.names.begin(), out.names.end(), name) != out.names.end() &&
        std::find(out.kept_order.begin(), out.kept_order.end(), name) == out.kept_order.end())
      out.kept_order.emplace_back(name);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!listed[i]) out.unlisted.push_back(slots_[i].name);
    if (slots_[i].fillings > 1) out.filled_twice.push_back(slots_[i].name);
  }
  for (const Handled& h : handlers_)
    if (h.handlers > 1) out.handled_twice.push_back(h.command);
  out.keyed_twice = keyed_twice_;
  out.windows_twice = windows_twice_;
  out.unbound = unbound_;
  return out;
}

void Registry::bound(std::string_view feature, bool bound) {
  if (!bound) unbound_.emplace_back(feature);
}

// The count is shared with handle_at_once, so one handler of each kind for the same command is
// also reported as handled twice.
void Registry::handle(commands::Command command, Handler handler) {
  for (Handled& h : handlers_)
    if (h.command == command) {
      ++h.handlers;
      return;
    }
  handlers_.push_back({command, std::move(handler), {}, 1});
}

// Null also for a command that has only an at-once handler. The pointer goes into handlers_, so
// registering another command may invalidate it.
const Handler* Registry::handler(commands::Command command) const {
  for (const Handled& h : handlers_)
    if (h.command == command) return h.handler ? &h.handler : nullptr;
  return nullptr;
}

void Registry::handle_at_once(commands::Command command, AtOnce handler) {
  for (Handled& h : handlers_)
    if (h.command == command) {
      ++h.handlers;
      return;
    }
  handlers_.push_back({command, {}, std::move(handler), 1});
}

const AtOnce* Registry::at_once(commands::Command command) const {
  for (const Handled& h : handlers_)
    if (h.command == command) return h.at_once ? &h.at_once : nullptr;
  return nullptr;
}

void Registry::carry_out_asked(commands::Commands& queue, std::size_t from) const {
  std::vector<commands::Queued>& queued = queue.queued;
  if (from >= queued.size()) return;
  // The tail is moved out first, because a handler that queues something could reallocate the
  // vector being walked. With A, B, C queued, `from` at 1 and only B at once, the queue ends as A,
  // then whatever B queued, then C.
  std::vector<commands::Queued> asked(std::make_move_iterator(queued.begin() + static_cast<std::ptrdiff_t>(from)),
                                      std::make_move_iterator(queued.end()));
  queued.erase(queued.begin() + static_cast<std::ptrdiff_t>(from), queued.end());
  for (commands::Queued& q : asked) {
    if (const AtOnce* now = at_once(q.command))
      (*now)(q);
    else
      queued.push_back(std::move(q));
  }
}

void Registry::carry_out_queued(commands::Commands& queue, platform::shell::Frame& f, bool board_laid,
                                std::size_t from) const {
  std::vector<commands::Queued>& queued = queue.queued;
  if (from >= queued.size()) return;
  const std::vector<commands::Queued> now(std::make_move_iterator(queued.begin() + static_cast<std::ptrdiff_t>(from)),
                                          std::make_move_iterator(queued.end()));
  queued.erase(queued.begin() + static_cast<std::ptrdiff_t>(from), queued.end());
  for (const commands::Queued& q : now) {
    // A command dropped here is not put back, so it does not fire later when a board appears.
    if (commands::needs_board(q.command) && !board_laid) continue;
    run(q, f);
  }
  if (!queue.queued.empty()) f.request_repaint();
}

void Registry::carry_out_keyed(commands::Commands& queue, platform::shell::Frame& f,
                               std::span<const commands::Command> kinds) const {
  std::vector<commands::Queued> now;
  std::vector<commands::Queued>& queued = queue.queued;
  // Matches are all taken out before any handler runs, so handlers that queue commands cannot
  // disturb these iterators.
  for (auto it = queued.begin(); it != queued.end();) {
    if (it->keyed && std::find(kinds.begin(), kinds.end(), it->command) != kinds.end()) {
      now.push_back(std::move(*it));
      it = queued.erase(it);
    } else {
      ++it;
    }
  }
  for (const commands::Queued& q : now) run(q, f);
}

void Registry::run(const commands::Queued& q, platform::shell::Frame& f) const {
  if (const Handler* h = handler(q.command))
    (*h)(q, f);
  else if (const AtOnce* a = at_once(q.command))
    (*a)(q);
  // Asked for even when the command has no handler of either kind.
  f.request_repaint();
}

void Registry::keys(std::span<const commands::Row> rows) {
  for (const commands::Row& row : rows) {
    const auto by_id = [](const commands::Row& r, commands::Command c) { return r.command < c; };
    // rows_ stays sorted by command id, which this binary search relies on. Handing in ids 5, 2, 5
    // leaves 2, 5 and notes 5 once as keyed twice.
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), row.command, by_id);
    if (at != rows_.end() && at->command == row.command) {
      if (std::find(keyed_twice_.begin(), keyed_twice_.end(), row.command) == keyed_twice_.end())
        keyed_twice_.push_back(row.command);
      continue;
    }
    rows_.insert(at, row);
  }
}

void Registry::window(std::string_view name, Modality modality, IsOpen open, Blocks blocks) {
  for (const Window& w : windows_)
    if (w.name == name) {
      if (std::find(windows_twice_.begin(), windows_twice_.end(), name) == windows_twice_.end())
        windows_twice_.emplace_back(name);
      return;
    }
  windows_.push_back({std::string(name), modality, std::move(open), blocks});
}

// Each registered modal window is asked once whether it is open, and the order is built from those
// answers. With a stack of A, B and now B, C open, the result is B, C.
std::vector<std::string> Registry::modal_windows_open() const {
  std::vector<std::string> open;
  for (const Window& w : windows_)
    if (w.modality == Modality::Modal && w.open && w.open()) open.push_back(w.name);
  std::vector<std::string> out;
  out.reserve(open.size());
  for (const std::string& name : stack_)
    if (std::find(open.begin(), open.end(), name) != open.end()) out.push_back(name);
  for (const std::string& name : open)
    if (std::find(stack_.begin(), stack_.end(), name) == stack_.end()) out.push_back(name);
  return out;
}

bool Registry::modal_window_open() const { return !modal_windows_open().empty(); }

std::string Registry::modal_window_on_top() const {
  std::vector<std::string> open = modal_windows_open();
  return open.empty() ? std::string() : std::move(open.back());
}

bool Registry::frame_blocked() const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [](const Window& w) { return w.blocks == Blocks::Frame && w.open && w.open(); });
}

// Windows closed by now fall out of the stack, so one reopened after this restack comes above
// those that stayed open.
void Registry::restack() { stack_ = modal_windows_open(); }

}  // namespace client::frame
