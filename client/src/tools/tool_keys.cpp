#include "client/src/tools/tool_keys.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace client::tools::tool_keys {

namespace {

using platform::shell::Key;
using platform::shell::KeyEvent;
using tools::ToolType;

// The letter keys before Space and after it, in the order they are tested.
constexpr std::array<std::pair<Key, ToolType>, 15> kLettersBeforeSpace = {{
    {Key::V, ToolType::Mover},       {Key::W, ToolType::MagicPen},    {Key::P, ToolType::Pen},
    {Key::H, ToolType::Highlighter}, {Key::E, ToolType::Eraser},      {Key::T, ToolType::Text},
    {Key::B, ToolType::Barre},       {Key::L, ToolType::Ligado},      {Key::D, ToolType::VoiceHighlighter},
    {Key::C, ToolType::Comment},     {Key::A, ToolType::Audio},       {Key::S, ToolType::ZorvStamp},
    {Key::F, ToolType::LhStamp},     {Key::N, ToolType::StringStamp}, {Key::M, ToolType::NotationStamp},
}};
constexpr std::array<std::pair<Key, ToolType>, 5> kLettersAfterSpace = {{
    {Key::R, ToolType::MetricRuler}, {Key::K, ToolType::MaskingTape}, {Key::I, ToolType::HairpinGuide},
    {Key::J, ToolType::Chords},      {Key::X, ToolType::Staff},
}};

bool any_modifier(const KeyEvent& k) {
  const auto& m = k.modifiers;
  return m.command || m.ctrl || m.mac_cmd || m.alt || m.shift;
}

}  // namespace

namespace {

// A key pressed in this frame with no modifier held.
bool pressed_bare(const std::vector<KeyEvent>& keys, Key key) {
  return std::any_of(keys.begin(), keys.end(), [&](const KeyEvent& k) { return k.pressed && k.key == key && !any_modifier(k); });
}

// The bar fixer's keys, then the passage audition's and the metronome's.
Outcome read_practice_keys(const std::vector<KeyEvent>& keys, ToolType current, const Gate& g) {
  Outcome out;
  out.tool = current;
  // With the bar fixer in hand, N and O are its keys (N does not take up the string numbers), also
  // while the rehearsal timeline is shown.
  const bool fixer_in_hand = out.tool == ToolType::BarFixer;
  if (fixer_in_hand)
    for (const KeyEvent& k : keys) {
      if (!k.pressed || (k.key != Key::N && k.key != Key::O)) continue;
      const auto& m = k.modifiers;
      if (m.command || m.ctrl || m.mac_cmd) continue;
      // O and N want no modifier at all; Shift+N steps back also with Alt held.
      if (k.key == Key::O && !m.shift && !m.alt) out.fixer_flip_original = true;
      if (k.key == Key::N && m.shift) {
        out.fixer_previous = true;
        out.consumed.push_back(k);
      }
      if (k.key == Key::N && !m.shift && !m.alt) {
        out.fixer_next = true;
        out.consumed.push_back(k);
      }
    }
  auto pressed = [&](Key key) { return pressed_bare(keys, key); };
  // The passage audition's keys, whatever else hides the tools. U is read before Space, whatever
  // the order of the presses: Space pressed with U in one frame plays the passage U took up.
  if (g.experimental_audition) {
    if (pressed(Key::U)) {
      out.tool = out.tool == ToolType::PassageAudition ? ToolType::None : ToolType::PassageAudition;
      out.changed = true;
    }
    if (out.tool == ToolType::PassageAudition && pressed(Key::Space)) out.toggle_audition_playback = true;
  }
  // Space starts and stops the metronome while its bar is open, unless the ruler or the passage
  // audition has the key; the timeline shown does not take it.
  const bool ruler_has_space = g.has_pages && (out.tool == ToolType::MetricRuler || g.metric_ruler_selected);
  if (g.metronome_bar_open && !ruler_has_space && out.tool != ToolType::MetricRuler &&
      out.tool != ToolType::PassageAudition && pressed(Key::Space))
    out.toggle_metronome = true;
  return out;
}

// Ctrl+R, then the tool letters over the tool in hand the keys before them left (the bar fixer's N
// is gone from the presses by then: its step consumed it).
Outcome read_tool_letters(const std::vector<KeyEvent>& keys, ToolType current, const Gate& g) {
  Outcome out;
  out.tool = current;
  if (g.timeline_shown) return out;
  auto pressed = [&](Key key) { return pressed_bare(keys, key); };
  // Ctrl+R (neither Alt nor Shift held) takes up the tool in hand before the last change; pressed
  // again, that change was Ctrl+R's own, so the other tool comes back.
  for (const KeyEvent& k : keys) {
    const auto& m = k.modifiers;
    if (!k.pressed || k.key != Key::R || !(m.command || m.ctrl || m.mac_cmd) || m.alt || m.shift) continue;
    out.consumed.push_back(k);
    if (g.previous_tool && *g.previous_tool != ToolType::None && *g.previous_tool != out.tool) {
      out.tool = *g.previous_tool;
      out.recalled = out.tool;
    }
  }
  auto toggle = [&](ToolType tool) {
    out.tool = out.tool == tool ? ToolType::None : tool;
    out.changed = true;
  };
  // Each key is tested once a frame, in a fixed order (not the order of the presses): V, W, P, H,
  // E, T, B, L, D, C, A, S, F, N, M, Space, R, K, I, J, X, Escape, G, then Delete or Backspace.
  // So the tool each test sees is the one the keys before it in that order left.
  for (const auto& [key, tool] : kLettersBeforeSpace)
    if (pressed(key)) toggle(tool);
  if (pressed(Key::Space) && g.has_pages && (out.tool == ToolType::MetricRuler || g.metric_ruler_selected))
    out.toggle_ruler_playback = true;
  for (const auto& [key, tool] : kLettersAfterSpace)
    if (pressed(key)) toggle(tool);
  if (pressed(Key::Escape) && out.tool == ToolType::Staff) out.put_staff_down = true;
  if (pressed(Key::G)) toggle(ToolType::FretboardDiagram);
  // The deletion asked here is the bar fixer's "erase" choice while it is engaged on its bar,
  // else the selected mark's (client/src/app/board_calls.cpp, delete_picked_or_selected).
  if (pressed(Key::Delete) || pressed(Key::Backspace)) out.delete_selected = true;
  return out;
}

}  // namespace

Outcome read_tool_keys(const std::vector<KeyEvent>& keys, ToolType current, const Gate& g, Steps steps) {
  if (g.blocked || g.text_entry_active) {
    Outcome out;
    out.tool = current;
    return out;
  }
  return steps == Steps::Practice ? read_practice_keys(keys, current, g) : read_tool_letters(keys, current, g);
}

}  // namespace client::tools::tool_keys
