/*
 * Keeps the user's list of dial tools and runs the Magic Pen's dial as a small state machine. List
 * edits are rebuilt from the catalogue. A session goes from Idle to ToolDial, then to StampDial
 * for the three ring stamps or to Picked for a borrowed tool, and finishing hands the Magic Pen
 * back. All effects go through PenHost, while magic_pen_frame advances the phase once per frame
 * and drops it when the current tool no longer fits.
 */
#include "client/src/tools/magic_pen.hpp"

#include <algorithm>
#include <array>

namespace client::tools::magic_pen {

namespace {

bool has(const ToolList& l, ToolType t) { return std::find(l.begin(), l.end(), t) != l.end(); }

// Walks the catalogue rather than the caller's list, so results come out in catalogue order and a
// duplicate or uncatalogued tool in the input disappears.
template <class Pred>
ToolList keep(Pred pred) {
  ToolList out;
  for (const auto& e : catalog())
    if (pred(e)) out.push_back(e.tool);
  return out;
}

}  // namespace

std::string_view group_label(DialGroup group) {
  // Indexed by the enum's value, so the labels must stay in DialGroup's order.
  static constexpr std::string_view kLabels[] = {"General", "Music", "Guitar"};
  const auto i = static_cast<std::size_t>(group);
  return i < std::size(kLabels) ? kLabels[i] : std::string_view{};
}

ToolList in_catalog_order(const ToolList& list) {
  return keep([&](const CatalogEntry& e) { return has(list, e.tool); });
}

// Gives nothing when the change would empty the list: switching Eraser off in a list of just
// Eraser returns nullopt.
std::optional<ToolList> set_enabled(const ToolList& list, ToolType tool, bool on) {
  auto out = keep([&](const CatalogEntry& e) { return e.tool == tool ? on : has(list, e.tool); });
  if (out.empty()) return std::nullopt;
  return out;
}

ToolList deselect_all(const ToolList& list) {
  const auto ordered = in_catalog_order(list);
  return {ordered.empty() ? ToolType::Eraser : ordered.front()};
}

// A group that is only partly on is switched on in full; only a complete group is switched off.
// Nothing is returned if that would leave no tool.
std::optional<ToolList> toggle_group(const ToolList& list, DialGroup group) {
  bool all = true;
  for (const auto& e : catalog())
    if (e.group == group && !has(list, e.tool)) all = false;
  auto out = keep([&](const CatalogEntry& e) { return e.group == group ? !all : has(list, e.tool); });
  if (out.empty()) return std::nullopt;
  return out;
}

// Filters the list in its own order, unlike the edits above, and lets a tool without a catalogue
// entry through. Eraser stands in when the guitar group was all there was.
ToolList offered_tools(const ToolList& list, bool guitar_rail_shown) {
  ToolList out;
  for (ToolType t : list) {
    const auto all = catalog();
    const auto e = std::find_if(all.begin(), all.end(), [&](const CatalogEntry& c) { return c.tool == t; });
    if (guitar_rail_shown || e == all.end() || e->group != DialGroup::Guitar) out.push_back(t);
  }
  if (out.empty()) out.push_back(ToolType::Eraser);
  return out;
}

// Unknown ids are skipped and the order of ids is ignored; the defaults step in only when no id
// matches.
ToolList tools_from_ids(const std::vector<std::string>& ids) {
  const auto named = [](const std::vector<std::string>& wanted) {
    return keep([&](const CatalogEntry& e) { return std::find(wanted.begin(), wanted.end(), e.id) != wanted.end(); });
  };
  auto out = named(ids);
  if (out.empty()) return named(default_tool_ids());
  return out;
}

std::vector<std::string> ids_from_tools(const ToolList& list) {
  std::vector<std::string> out;
  for (const auto& e : catalog())
    if (has(list, e.tool)) out.emplace_back(e.id);
  return out;
}

bool open_magic_pen_dial(MagicPenSession& s, PenHost& h, std::uint16_t page, float x, float y) {
  s.phase = ToolDial{{x, y}, page, true, false};
  s.target.reset();
  s.ring.reset();
  h.clear_selection();
  return h.drop_live_stroke();
}

void pick_magic_pen_tool(MagicPenSession& s, PenHost& h, ToolType tool) {
  const auto* dial = std::get_if<ToolDial>(&s.phase);
  if (!dial) return;
  // Copied out because assigning s.phase below destroys the ToolDial that `dial` points into.
  const auto at = dial->at;
  const auto page = dial->page;
  s.ring.reset();
  s.dial_press = true;
  const auto v = static_cast<int>(tool);
  if (v < static_cast<int>(ToolType::Eraser) || v > static_cast<int>(ToolType::NotationStamp)) {
    s.phase = Idle{};
    return;
  }
  switch (tool) {
    case ToolType::Text:
      h.set_tool(tool);
      h.open_text(page, at);
      break;
    case ToolType::Comment:
      h.set_tool(tool);
      h.open_comment(page, at);
      break;
    case ToolType::Audio: {
      // A recording already running closes the dial. The tool is switched only after a new
      // recording has started, so a failed start leaves the Magic Pen current.
      if (h.recording()) {
        s.phase = Idle{};
        return;
      }
      const std::optional<std::string> failed = h.start_recording();
      if (failed) {
        h.toast("⚠️ " + *failed);
        s.phase = Idle{};
        return;
      }
      h.set_tool(tool);
      h.pend_audio_pin(page, at);
      break;
    }
    case ToolType::ZorvStamp:
    case ToolType::LhStamp:
    // The ring opens without a tool switch, so the Magic Pen stays current until a slot is chosen.
    case ToolType::StringStamp: s.phase = StampDial{at, page, tool, false}; return;
    case ToolType::VoiceHighlighter: s.phase = Idle{}; return;
    case ToolType::FretboardDiagram:
      h.set_tool(tool);
      h.open_fretboard_editor(page, at);
      break;
    case ToolType::NotationStamp:
      // No set_tool here: the Magic Pen stays current under the palette, which is why
      // magic_pen_frame exempts NotationStamp from its expected tool.
      h.open_notation_palette(page, at);
      break;
    default: h.set_tool(tool); break;
  }
  Picked p;
  p.at = at;
  p.page = page;
  p.tool = tool;
  s.phase = p;
}

bool place_magic_pen_stamp(MagicPenSession& s, PenHost& h, std::size_t slot) {
  const auto* ring = std::get_if<StampDial>(&s.phase);
  if (!ring) return false;
  const auto kind = ring->kind;
  const std::size_t slots = kind == ToolType::ZorvStamp ? 5 : kind == ToolType::LhStamp ? 6 : 7;
  // Slots count from 0: slot 5 is past the end for ZorvStamp and closes the ring with nothing
  // placed, but is the last one for LhStamp.
  if (slot >= slots) {
    finish_magic_pen(s, h, kind, std::nullopt);
    return false;
  }
  const auto id = h.place_stamp(kind, static_cast<std::uint8_t>(slot), ring->page, ring->at);
  const auto sel_kind = kind == ToolType::ZorvStamp ? tools::SelKind::ZorvStamp
                        : kind == ToolType::LhStamp ? tools::SelKind::LhStamp
                                                    : tools::SelKind::StringStamp;
  finish_magic_pen(s, h, kind, tools::selection_of(sel_kind, id));
  return true;
}

bool finish_magic_pen(MagicPenSession& s, PenHost& h, ToolType tool, std::optional<tools::SelectedItem> target) {
  const auto* ring = std::get_if<StampDial>(&s.phase);
  const auto* picked = std::get_if<Picked>(&s.phase);
  // Acts only while `tool` is the one in progress, so a repeated or late call returns false and
  // changes nothing.
  if (!((ring && ring->kind == tool) || (picked && picked->tool == tool))) return false;
  s.phase = Idle{};
  s.ring.reset();
  s.dial_press = true;
  h.clear_drag_points();
  h.set_tool(ToolType::MagicPen);
  // The new mark is kept in s.target, as the host's selection is cleared next.
  if (target) s.target = std::move(target);
  h.clear_selection();
  return true;
}

void magic_pen_frame(MagicPenSession& s, PenHost& h, const FrameInput& in) {
  const ToolType current = h.current_tool();
  ToolType expected = ToolType::MagicPen;
  if (const auto* p = std::get_if<Picked>(&s.phase); p && p->tool != ToolType::NotationStamp) expected = p->tool;
  // The tool was changed from elsewhere, so the phase is abandoned without setting a tool, which
  // would override that choice.
  if (current != expected) {
    if (!std::holds_alternative<Idle>(s.phase)) {
      s.phase = Idle{};
      s.ring.reset();
      h.clear_drag_points();
    }
    if (current != ToolType::MagicPen) s.target.reset();
  }
  if (std::holds_alternative<ToolDial>(s.phase) && in.escape) {
    s.phase = Idle{};
    h.clear_drag_points();
    s.ring.reset();
    s.dial_press = true;
  } else if (const auto* ring = std::get_if<StampDial>(&s.phase); ring && in.escape) {
    finish_magic_pen(s, h, ring->kind, std::nullopt);
  } else if (auto* p = std::get_if<Picked>(&s.phase)) {
    bool finished = false;
    if (p->tool == ToolType::Barre) {
      // `held` is consumed every frame; the press point is asked for only if it was set since the
      // last one.
      const bool was_held = p->held;
      p->held = false;
      const auto press_point = was_held ? h.barre_press_point() : std::nullopt;
      if (press_point) {
        h.pend_barre_dial(p->page, p->at, *press_point);
        h.request_repaint();
      }
    } else if (p->tool == ToolType::Mover && p->released) {
      const bool selected = h.has_selection();
      // A click that selected something keeps the Mover for another gesture, with its flags
      // cleared; a drag, or a click that left nothing selected, ends it.
      if (p->dragged || !selected) {
        finish_magic_pen(s, h, ToolType::Mover, std::nullopt);
        finished = true;
      } else {
        p->pressed = p->dragged = p->released = false;
      }
    } else if (p->tool == ToolType::Eraser && p->released) {
      finish_magic_pen(s, h, ToolType::Eraser, std::nullopt);
      finished = true;
    }
    // While dial_press is set, the press that chose the tool on the dial is not taken for the
    // tool's own first press.
    if (!finished && !s.dial_press) {
      if (auto* q = std::get_if<Picked>(&s.phase); q && !q->released) {
        if (in.any_pressed) {
          q->pressed = true;
          if (in.dragging) q->dragged = true;
        } else if (q->pressed && in.dragging) {
          q->dragged = true;
        }
        if (q->pressed && in.any_released) {
          // The release is only noted here and acted on by the branches above in the next frame,
          // which the repaint request brings about.
          q->released = true;
          h.request_repaint();
        }
      }
    }
  }
  // Cleared last, and not in the frame of the release itself, so that release is still ignored
  // above.
  if (!in.any_down && !in.any_released) s.dial_press = false;
}

}  // namespace client::tools::magic_pen
