/*
 * Works out what the tool rail holds, how large its keys are, where it stands and which flyout is
 * open, from plain values and without drawing. Hubs list their tools by type name, and
 * `tool_of_name` turns those names into tool types for the profile ordering and the hub memory. A
 * rail is docked exactly while `RailPositions` has no entry under its `rail_name`; the grip
 * functions edit that map and `rail_placement` reads it. The grip functions return whether to save
 * and leave the saving to the caller, while `reset_toolbar_positions` calls the save function
 * itself.
 */
#include "client/src/ui/chrome/rail.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "client/src/tools/instrument.hpp"

namespace client::ui::chrome {

// Compares the name with each tool's in turn, starting at 1. The match is exact, so a misspelt
// name in a hub list quietly becomes None.
tools::ToolType tool_of_name(std::string_view name) {
  for (int i = 1; i < tools::kToolCount; ++i)
    if (tools::tool_name(static_cast<tools::ToolType>(i)) == name) return static_cast<tools::ToolType>(i);
  return tools::ToolType::None;
}

// Index 2 gives the key "hub:2" and the corner "hub:2:more". The hover text is a copy of the
// caption.
HubKeyNames hub_key_names(std::size_t index, const RailHub& hub) {
  const std::string key = "hub:" + std::to_string(index);
  return {key, key + ":more", std::string(hub.caption)};
}

// These names are the keys of the stored positions, so renaming one would make its rail lose the
// place it was dragged to. No selection and a value above 4 both mean the main rail.
std::string_view rail_name(SecondaryRail r) {
  if (!r) return "main";
  switch (*r) {
    case 0: return "guitar";
    case 1: return "music";
    case 2: return "violin";
    case 3: return "piano";
    case 4: return "favorites";
    default: return "main";
  }
}

namespace {
// `audition` marks the one hub of a rail that may take the audition tool. The tool goes last, so
// it does not become the hub's default in `hub_tool`.
RailHub hub(std::string_view caption, std::vector<std::string_view> tools, bool experimental, bool audition) {
  if (audition && experimental) tools.push_back("PassageAudition");
  return {caption, std::move(tools)};
}
}  // namespace

// The music and favourites rails reach the default case and have no hubs. Captions and tool names
// are views of string literals, so they stay valid in the copies handed out.
std::vector<RailHub> rail_hubs(SecondaryRail r, bool fullscreen, bool x,
                               const shared::instrument_profile::InstrumentProfile& profile) {
  if (fullscreen || !r) return {};
  std::vector<RailHub> hubs;
  switch (*r) {
    case 0:
      hubs = {hub("Barres & Voices", {"Barre", "Ligado", "VoiceHighlighter", "HairpinGuide"}, x, false),
              hub("Fingering & Stamps", {"LhStamp", "ZorvStamp", "StringStamp", "NotationStamp"}, x, false),
              hub("Rhythm & Diagrams", {"MetricRuler", "MaskingTape", "FretboardDiagram", "Chords", "Staff"}, x, true)};
      break;
    case 2:
      hubs = {
          hub("Bow & Articulation", {"BowStamp", "BowDivisionRuler", "ViolinArticulationStamp", "Ligado"}, x, false),
          hub("Left Hand & Intonation",
              {"ViolinPositionStamp", "ViolinStringStamp", "ShiftGuide", "ViolinFingerboardDiagram"}, x, false),
          hub("Expression & Pulse",
              {"ViolinHarmonic", "VoiceHighlighter", "HairpinGuide", "NotationStamp", "MetricRuler", "MaskingTape",
               "Chords", "Staff"},
              x, true)};
      break;
    case 3:
      hubs = {hub("Fingering & Hands",
                  {"PianoFingeringStamp", "PianoSubstitutionGuide", "HandDistributionGuide", "PianoKeyboardDiagram"}, x,
                  false),
              hub("Pedaling & Touch",
                  {"PianoPedalLine", "PianoPedalStamp", "PianoTouchStamp", "Ligado", "HairpinGuide"}, x, false),
              hub("Voicing & Harmony",
                  {"PianoHarmonicVoicing", "VoiceHighlighter", "NotationStamp", "MetricRuler", "MaskingTape", "Chords",
                   "Staff"},
                  x, true)};
      break;
    default: return {};
  }
  return order_by_profile(std::move(hubs), profile);
}

std::vector<RailHub> order_by_profile(std::vector<RailHub> hubs,
                                      const shared::instrument_profile::InstrumentProfile& profile) {
  // The shared ordering works on tool types, so each hub's names are converted through the
  // callback. The callback reads the hub and leaves the order of its tools alone.
  return tools::instrument::order_by_profile<RailHub>(std::move(hubs), profile, [](const RailHub& h) {
    std::vector<tools::ToolType> own;
    own.reserve(h.tools.size());
    for (std::string_view name : h.tools) own.push_back(tool_of_name(name));
    return own;
  });
}

RailHub erase_and_fix_hub() { return {"Erase & Fix", {"Eraser", "BarFixer"}}; }

// A tool can sit in several hubs, and each of them remembers it: "Ligado" is written under "Barres
// & Voices", "Bow & Articulation" and "Pedaling & Touch". Selecting no tool keeps the earlier
// memories.
void remember_in_hubs(HubMemory& memory, tools::ToolType current) {
  if (current == tools::ToolType::None) return;
  const std::string_view name = tools::tool_name(current);
  // The experimental flag is passed as true so that the audition tool is found whatever its
  // setting. The profile can be empty because the order of the hubs does not matter here. Captions
  // are the memory's keys, so they must differ across the three rails.
  for (const std::uint8_t rail : {std::uint8_t{0}, std::uint8_t{2}, std::uint8_t{3}})
    for (const RailHub& h : rail_hubs(rail, false, true, {}))
      if (std::find(h.tools.begin(), h.tools.end(), name) != h.tools.end()) memory[std::string(h.caption)] = current;
}

// A remembered tool counts only if the hub still lists it: after the experimental setting is
// turned off, a hub that remembers the audition tool shows its first tool again. The hub must hold
// at least one tool, since `front()` is read without a check.
tools::ToolType hub_tool(const HubMemory& memory, const RailHub& hub) {
  const auto it = memory.find(hub.caption);
  if (it != memory.end() && std::find(hub.tools.begin(), hub.tools.end(), tools::tool_name(it->second)) != hub.tools.end())
    return it->second;
  return tool_of_name(hub.tools.front());
}

std::vector<std::string_view> music_rail_tools(bool x) {
  std::vector<std::string_view> t = {"Ligado",      "VoiceHighlighter", "NotationStamp", "MetricRuler",
                                     "MaskingTape", "HairpinGuide",     "Chords",        "Staff"};
  if (x) t.push_back("PassageAudition");
  return t;
}

float rail_key_size(const RailCounts& c, float free_h) {
  // `n` is at least 4, so `n - 1` below cannot wrap around.
  const std::size_t n = c.plain + c.hubs + (c.favorites ? *c.favorites + 4 : 10);
  const float fixed = (c.in_room ? 14.0f : 0.0f) + ((c.plain == 0 && c.hubs == 0 && !c.favorites) ? 41.0f : 50.0f) +
                      2.0f * static_cast<float>(n - 1) + 10.0f;
  const float keys = static_cast<float>(c.in_room ? n + 1 : n);
  // The height left after the fixed parts is shared among the keys and rounded down to a whole
  // point. Three hubs outside a room give n = 13 and fixed = 84, so a height of 480 yields 396 /
  // 13, which becomes 30. At the lower limit of 26 the rail may be taller than the area, which
  // `rail_placement` allows for.
  return std::clamp(std::floor((free_h - fixed) / keys), 26.0f, 36.0f);
}

Rect rail_free_area(Rect a, bool bottom_bar, bool fullscreen) {
  if (bottom_bar && !fullscreen) a.max.y -= 56;
  return a;
}

RailPlacement rail_placement(const RailPositions& pos, std::string_view name, Rect fa, bool in_room, float s,
                             Rect screen, std::optional<Vec2> last_size) {
  const auto it = pos.find(std::string(name));
  if (it == pos.end()) {
    // In a room the rail moves up by half of the key size plus 14, which is 25 points for a key of
    // 36, leaving that much more space beneath it.
    float y = fa.center().y - (in_room ? (14 + s) / 2 : 0.0f);
    // A rail taller than a low window's free area keeps its top inside the area, as a dragged
    // rail's top-left wins: centred, it would stand over the menu bar and take its clicks.
    if (last_size) y = std::max(y, fa.min.y + last_size->y / 2);
    return {true, {fa.min.x + 12, y}};
  }
  // Before the rail has been measured, its width is taken as one key plus 8 and its height as
  // zero. The clamping changes the returned place and not the stored one, so a rail pushed in by a
  // small window returns when the window grows.
  const Vec2 size = last_size.value_or(Vec2{s + 8, 0});
  // The top-left wins when the screen is smaller than the rail.
  const float x = std::max(screen.min.x, std::min(it->second[0], screen.max.x - size.x));
  const float y = std::max(screen.min.y, std::min(it->second[1], screen.max.y - size.y));
  return {false, {x, y}};
}

// Adds the movement to the place where the rail stands now, so dragging a docked rail creates its
// entry and undocks it.
bool rail_grip_drag(RailPositions& pos, std::string_view name, Vec2 top_left, Vec2 d) {
  pos[std::string(name)] = {top_left.x + d.x, top_left.y + d.y};
  return false;  // saved when the drag stops
}

bool rail_grip_stopped(const RailPositions& pos, std::string_view name) { return pos.contains(std::string(name)); }

// Removing the entry docks the rail again. The result is false when it was docked already, which
// spares a needless save.
bool rail_grip_double_click(RailPositions& pos, std::string_view name) { return pos.erase(std::string(name)) > 0; }

// Decides in a fixed order: reduced mode, the toggles, a picked row, then Escape and a press
// outside. A stored index above `hub_count` is dropped, while one equal to it is kept, as that is
// the "Erase & Fix" hub.
std::optional<std::size_t> flyout_after(const FlyoutInput& in) {
  if (in.reduced) return std::nullopt;
  std::optional<std::size_t> open = in.stored && *in.stored <= in.hub_count ? in.stored : std::nullopt;
  const std::optional<std::size_t> at_start = open;
  bool toggled = false;
  // Toggles apply one after another. With hub 1 open, a toggle of 1 closes it and a toggle of 2
  // switches to hub 2.
  for (std::size_t i : in.toggles) {
    open = open == i ? std::nullopt : std::optional<std::size_t>(i);
    toggled = true;
  }
  if (!open) return open;
  if (in.picked) return std::nullopt;
  // Escape and outside presses act on a flyout that was open when the frame began and was not
  // toggled in it, so the input that opens a flyout cannot close it in the same frame.
  if (at_start && !toggled) {
    if (in.escape) return std::nullopt;
    if (in.pressed_at) {
      const Vec2 p = *in.pressed_at;
      // Hub keys count as inside, so a press on one leaves the outcome to that key's own toggle.
      const bool inside =
          (in.flyout_rect && in.flyout_rect->contains(p)) ||
          std::any_of(in.hub_rects.begin(), in.hub_rects.end(), [&](const Rect& r) { return r.contains(p); });
      if (!inside) return std::nullopt;
    }
  }
  return open;
}

// Without a rail rectangle x is minus infinity, which `show_flyout` raises to the screen's left
// edge at 0.
Vec2 flyout_anchor(std::optional<Rect> rail, Rect hub) {
  return {rail ? rail->max.x + 6 : -std::numeric_limits<float>::infinity(), hub.min.y - 4};
}

// With the free area starting at 0 and a settings pill ending at 30, the top is 36. With no pills
// it is 12.
float metronome_bar_top(Rect fa, std::optional<Rect> settings, std::optional<Rect> tip) {
  float top = fa.min.y + 12;
  for (const auto& r : {settings, tip})
    if (r) top = std::max(top, r->max.y + 6);
  return top;
}

// For a key of 36 this needs 6 + 36 + 8 = 50 points below the anchor, the same 50 that
// `reduced_metronome_beside_room` tests for.
Vec2 metronome_key_anchor(Rect a, float s, Rect fa) {
  if (a.max.y + 6 + s + 8 <= fa.max.y) return {a.min.x, a.max.y + 6};
  return {a.max.x + 6, a.min.y};
}

bool rail_reduced(bool fullscreen, bool locked) { return fullscreen || locked; }

// The audition key's centre is 50 above the room key's, which leaves 14 points between two keys of
// 36. Room and metronome share one point, so the two must not both be placed from here.
ReducedPlaces reduced_places(Rect fa) {
  const float x = fa.min.x + 12, cy = fa.center().y;
  return {{x, cy - 50}, {x, cy}, {x, cy}};
}

Vec2 reduced_metronome_beside_room(Rect room, Rect fa) {
  if (fa.max.y >= room.max.y + 50) return {room.min.x, room.max.y + 6};
  return {room.max.x + 6, room.min.y};
}

bool viewer_audition_shown(bool fullscreen, SecondaryRail rail, bool locked, bool experimental) {
  return !fullscreen && rail && *rail <= 3 && locked && experimental;
}

// For a key ending at (36, 36) the corners are (32, 32), (26.5, 32) and (32, 26.5), all within the
// 15-point square of `hub_corner_rect`.
std::array<Vec2, 3> hub_corner_triangle(Rect k) {
  return {Vec2{k.max.x - 4, k.max.y - 4}, Vec2{k.max.x - 9.5f, k.max.y - 4}, Vec2{k.max.x - 4, k.max.y - 9.5f}};
}

Rect hub_corner_rect(Rect k) { return {{k.max.x - 15, k.max.y - 15}, k.max}; }

}  // namespace client::ui::chrome

namespace client::ui::chrome {
// `save` takes no arguments, so each change must be made before the call that is to store it. With
// no stored toolbar place the function ends after one save.
void reset_toolbar_positions(RailPositions& rails, std::optional<std::array<float, 2>>& stored,
                             std::optional<std::array<float, 2>>& current, const std::function<void()>& save) {
  rails.clear();
  save();
  current.reset();
  if (!stored) return;
  stored.reset();
  save();
}
}  // namespace client::ui::chrome
