/*
 * Holds the application's stored strings, merges repaint requests from several threads into one
 * pending record, and maps keys to names and back. A RepaintHandle forwards to the RepaintSignal
 * it shares; the signal notes the request under its mutex and then calls the wake callback, and
 * take() hands the record over and empties it. Storage has no lock, unlike the signal.
 */
#include "platform/src/shell/app.hpp"

#include <array>

namespace platform::shell {

std::optional<std::string> Storage::get(const std::string& key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

void Storage::set(const std::string& key, std::string value) { entries_[key] = std::move(value); }

void Storage::remove(const std::string& key) { entries_.erase(key); }

RepaintSignal::RepaintSignal(std::function<Instant()> now, std::function<void()> wake)
    : now_(std::move(now)), wake_(std::move(wake)) {}

void RepaintSignal::request_repaint() {
  {
    // The flag is set before the wake, so a loop that wakes up and calls take() finds it. The lock
    // ends before the wake because the mutex is not recursive: a callback that came back into this
    // signal would otherwise deadlock.
    std::lock_guard lock(mutex_);
    pending_.now = true;
  }
  if (wake_) wake_();
}

void RepaintSignal::request_repaint_after(Duration delay) {
  // A zero or negative delay is already due, so it becomes an immediate request and never touches
  // the deadline.
  if (delay <= Duration::zero()) {
    request_repaint();
    return;
  }
  Instant due = now_() + delay;
  {
    std::lock_guard lock(mutex_);
    // Only the earliest deadline is kept. With one pending at 100 ms, a request for 250 ms returns
    // here without a wake, while one for 40 ms replaces it and wakes the loop.
    if (pending_.due && *pending_.due <= due) return;  // an earlier frame is already asked for
    pending_.due = due;
  }
  // The loop may be sleeping towards a later deadline: let it recompute.
  if (wake_) wake_();
}

RepaintSignal::Pending RepaintSignal::take() {
  std::lock_guard lock(mutex_);
  Pending out = pending_;
  // Cleared under the same lock as the copy, so a request from another thread lands either in this
  // result or in the next one.
  pending_ = {};
  return out;
}

RepaintSignal::Pending RepaintSignal::peek() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

void RepaintHandle::request_repaint() const {
  if (signal_) signal_->request_repaint();
}

void RepaintHandle::request_repaint_after(std::chrono::milliseconds ms) const {
  if (signal_) signal_->request_repaint_after(ms);
}

Instant RepaintHandle::now() const { return signal_ ? signal_->now() : Clock::now(); }

namespace {
// Indexed by the numeric value of Key, so the order must follow the enumerators. A list that is
// too short still compiles and leaves empty names at its end.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "ArrowDown", "ArrowLeft", "ArrowRight", "ArrowUp", "Escape",    "Tab",    "Backspace",   "Enter",
    "Space",     "Insert",    "Delete",     "Home",    "End",       "PageUp", "PageDown",    "Minus",
    "Equals",    "Comma",     "Period",     "Slash",   "Semicolon", "Quote",  "LeftBracket", "RightBracket",
    "Backslash", "Backtick",  "Num0",       "Num1",    "Num2",      "Num3",   "Num4",        "Num5",
    "Num6",      "Num7",      "Num8",       "Num9",    "A",         "B",      "C",           "D",
    "E",         "F",         "G",          "H",       "I",         "J",      "K",           "L",
    "M",         "N",         "O",          "P",       "Q",         "R",      "S",           "T",
    "U",         "V",         "W",          "X",       "Y",         "Z",      "F1",          "F2",
    "F3",        "F4",        "F5",         "F6",      "F7",        "F8",     "F9",          "F10",
    "F11",       "F12",       "F13",        "F14",     "F15",       "F16",    "F17",         "F18",
    "F19",       "F20"};
}  // namespace

std::string_view key_name(Key key) {
  auto i = static_cast<size_t>(key);
  // A value outside the table gives "?", which key_from_name does not turn back into a key.
  return i < kKeyNames.size() ? kKeyNames[i] : std::string_view("?");
}

std::optional<Key> key_from_name(std::string_view name) {
  for (size_t i = 0; i < kKeyNames.size(); ++i) {
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  }
  return std::nullopt;
}

}  // namespace platform::shell
