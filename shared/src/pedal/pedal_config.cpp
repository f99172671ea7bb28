/*
 * Maps pedal keys to actions and filters raw key events down to the ones that should act. The
 * bindings are an ordered list in which the first match for a key counts. An event passes the
 * enabled switch, the held-key check, the binding lookup and the debounce in that order, and the
 * filter state carries the held keys and the last firing time from one event to the next.
 */
#include "shared/src/pedal/pedal_config.hpp"

#include <algorithm>
#include <functional>

#include "base/src/utf8.hpp"
#include "shared/src/unicode/properties.hpp"

namespace shared::pedal {

std::vector<PedalBinding> standard_key_bindings() {
  return {{key::PageDown{}, PedalAction::NextPage},      {key::ArrowRight{}, PedalAction::NextPage},
          {key::ArrowDown{}, PedalAction::NextPage},     {key::Enter{}, PedalAction::NextPage},
          {key::Space{}, PedalAction::NextPage},         {key::PageUp{}, PedalAction::PreviousPage},
          {key::ArrowLeft{}, PedalAction::PreviousPage}, {key::ArrowUp{}, PedalAction::PreviousPage},
          {key::Backspace{}, PedalAction::PreviousPage}};
}

// Unlike the standard set, this leaves the up and down arrows unbound.
PedalConfig PedalConfig::desktop_default() {
  PedalConfig c;
  c.key_bindings = {{key::PageDown{}, PedalAction::NextPage},     {key::ArrowRight{}, PedalAction::NextPage},
                    {key::Enter{}, PedalAction::NextPage},        {key::Space{}, PedalAction::NextPage},
                    {key::PageUp{}, PedalAction::PreviousPage},   {key::ArrowLeft{}, PedalAction::PreviousPage},
                    {key::Backspace{}, PedalAction::PreviousPage}};
  return c;
}

// Works on a copy and brings the debounce into 100..1500 ms. Of several bindings for one key the
// first is kept, which is the one action_for would pick, so lookups give the same answer as
// before.
PedalConfig PedalConfig::normalized() const {
  PedalConfig out = *this;
  out.debounce_ms = std::clamp<std::uint64_t>(debounce_ms, 100, 1500);
  out.key_bindings.clear();
  for (const auto& b : key_bindings) {
    bool seen = std::any_of(out.key_bindings.begin(), out.key_bindings.end(),
                            [&](const PedalBinding& o) { return o.first == b.first; });
    if (!seen) out.key_bindings.push_back(b);
  }
  return out;
}

std::optional<PedalAction> PedalConfig::action_for(const StandardPedalKey& key) const {
  for (const auto& [k, action] : key_bindings)
    if (k == key) return action;
  return std::nullopt;
}

// Changes the first match in place, so the key keeps its position and the new action is the one
// looked up.
void PedalConfig::bind(const StandardPedalKey& key, PedalAction action) {
  for (auto& [k, a] : key_bindings)
    if (k == key) {
      a = action;
      return;
    }
  key_bindings.emplace_back(key, action);
}

// Removes every entry for the key; otherwise a later duplicate would take effect once the first
// was gone.
void PedalConfig::unbind(const StandardPedalKey& key) {
  std::erase_if(key_bindings, [&](const PedalBinding& b) { return b.first == key; });
}

std::string_view label(PedalAction action) {
  switch (action) {
    case PedalAction::NextPage: return "Next Page";
    case PedalAction::PreviousPage: return "Previous Page";
    case PedalAction::NextHalfPage: return "Next Half-Page";
    case PedalAction::PreviousHalfPage: return "Previous Half-Page";
    case PedalAction::FirstPage: return "First Page";
    case PedalAction::LastPage: return "Last Page";
    case PedalAction::ToggleMetronome: return "Metronome";
    case PedalAction::None: return "Nothing";
  }
  // Reached only by a value outside the enumerators.
  return "Nothing";
}

std::string label(const StandardPedalKey& key) {
  static constexpr const char* kNames[] = {"Page Down",  "Page Up", "Down Arrow", "Up Arrow", "Right Arrow",
                                           "Left Arrow", "Space",   "Enter",      "Backspace"};
  if (const auto* c = std::get_if<key::Char>(&key)) {
    return "Key '" + unicode::upper(base::utf8_of(c->ch)) + "'";
  }
  if (const auto* r = std::get_if<key::RawKeyCode>(&key)) return "Key code " + std::to_string(r->code);
  // Indexed by the variant's alternative, so the names must stay in the order of the alternatives
  // in StandardPedalKey. The two kinds with a payload have returned already.
  return kNames[key.index()];
}

std::size_t PedalKeyHash::operator()(const StandardPedalKey& key) const {
  std::size_t payload = 0;
  if (const auto* c = std::get_if<key::Char>(&key)) payload = std::hash<char32_t>{}(c->ch);
  if (const auto* r = std::get_if<key::RawKeyCode>(&key)) payload = std::hash<std::uint32_t>{}(r->code);
  // Mixing in the alternative's index tells apart keys without a payload, and a character from a
  // raw code of the same value.
  return payload * 31 + key.index();
}

std::optional<PedalAction> PedalFilterState::process_event(const StandardPedalKey& key, bool pressed, bool repeat,
                                                           std::uint64_t now_ms, const PedalConfig& config) {
  if (!config.enabled) return std::nullopt;
  if (!pressed) {
    // A release never acts; it only lets the next press of that key count as new.
    held_keys.erase(key);
    return std::nullopt;
  }
  if (config.suppress_key_repeat && (repeat || held_keys.contains(key))) return std::nullopt;
  // Noted before the lookup and the debounce, so with repeat suppression on, a press that is
  // dropped below does not fire later while the key stays down.
  held_keys.insert(key);
  const std::optional<PedalAction> action = config.action_for(key);
  // Keys without an effect leave before the firing time is touched, so they do not delay the next
  // real action.
  if (!action || *action == PedalAction::None) return std::nullopt;
  // A clock that went backwards counts as no time passed.
  if (last_fire_ms && (now_ms > *last_fire_ms ? now_ms - *last_fire_ms : 0) < config.debounce_ms) return std::nullopt;
  // One time serves all keys, and only a fired action sets it. With a debounce of 300 and a firing
  // at 1000, a press at 1200 is dropped without extending the wait, and one at 1300 fires.
  last_fire_ms = now_ms;
  return action;
}

}  // namespace shared::pedal
