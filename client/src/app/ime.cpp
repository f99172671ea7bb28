/*
 * Removes from a batch of events the key presses and text that an input method has already dealt
 * with, so that they are not taken twice. A first pass over the batch gathers the composition
 * state and the committed texts, and a second erases by them. The state returned is what the next
 * call takes as its previous one.
 */
#include "client/src/app/ime.hpp"

#include <algorithm>
#include <string>
#include <type_traits>

namespace client::app::ime {

namespace sh = platform::shell;

FilterState filter_events(std::vector<sh::Event>& events, bool prev_composing, bool prev_committed,
                          bool wants_keyboard) {
  // A composition does not survive the loss of the text focus.
  bool composing = prev_composing && wants_keyboard;
  bool seen = false;
  std::vector<std::string> commits;
  for (const auto& e : events) {
    if (std::holds_alternative<sh::ImeStarted>(e)) {
      seen = true;
      composing = true;
    } else if (const auto* p = std::get_if<sh::ImePreedit>(&e)) {
      seen = true;
      // An empty preedit ends the composition without a commit.
      composing = !p->text.empty();
    } else if (const auto* c = std::get_if<sh::ImeCommitted>(&e)) {
      seen = true;
      commits.push_back(c->text);
      composing = false;
    }
  }
  auto drop = [&](const sh::Event& e) {
    if (const auto* k = std::get_if<sh::KeyEvent>(&e)) {
      if (!k->pressed) return false;
      const bool shortcut = k->modifiers.ctrl || k->modifiers.mac_cmd || k->modifiers.command;
      if (shortcut) return false;
      // One input method event anywhere in the batch drops its plain key presses, even those that
      // came before it.
      if (seen) return true;
      // The key that confirmed or closed a composition can arrive one batch after the commit.
      if (prev_committed && (k->key == sh::Key::Enter || k->key == sh::Key::Escape)) return true;
      return false;
    }
    if (const auto* t = std::get_if<sh::TextEvent>(&e))
      return std::find(commits.begin(), commits.end(), t->text) != commits.end();
    return false;
  };
  events.erase(std::remove_if(events.begin(), events.end(), drop), events.end());
  return FilterState{composing, !commits.empty()};
}

}  // namespace client::app::ime
