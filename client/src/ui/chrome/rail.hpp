#pragma once
// The tool rail as values: its name for the stored positions, its hubs and their order by the
// instrument profile, its key size, where it sits docked or dragged, the grip's edits of the stored
// positions, the flyout's open and close rules, and where its companions go.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/theme/shapes.hpp"
#include "client/src/tools/tool_type.hpp"
#include "shared/src/instrument_profile/instrument_profile.hpp"

namespace client::ui::chrome {

using theme::Rect;
using theme::Vec2;

// The tool of a type name ("MetricRuler"); None for any other text.
tools::ToolType tool_of_name(std::string_view name);

// 0 guitar, 1 music, 2 violin, 3 piano, 4 favourites.
using SecondaryRail = std::optional<uint8_t>;
// Every rail by its name in the stored positions, in their fixed order.
inline constexpr std::array<std::string_view, 6> RailSet = {"main", "music", "violin", "guitar", "piano", "favorites"};
std::string_view rail_name(SecondaryRail rail);

struct RailHub {
  std::string_view caption;
  std::vector<std::string_view> tools;  // type names, in the hub's order
};

// The hubs of the selected instrument rail (none in full-screen reading mode), with the
// experimental tool only while its setting is on, ordered by the profile.
std::vector<RailHub> rail_hubs(SecondaryRail rail, bool fullscreen, bool experimental,
                               const shared::instrument_profile::InstrumentProfile& profile);
// The hubs holding the lead tools of the user's instruments first (in the order of those tools),
// the others after them in their order.
std::vector<RailHub> order_by_profile(std::vector<RailHub> hubs,
                                      const shared::instrument_profile::InstrumentProfile& profile);
RailHub erase_and_fix_hub();

// The names of one hub key: the key's ("hub:" and the hub's index), its corner's (the same and
// ":more") and the key's hover text.
struct HubKeyNames {
  std::string key, corner, hover;
};
HubKeyNames hub_key_names(std::size_t index, const RailHub& hub);

// Each instrument hub's last used tool, under the hub's caption: every hub of the guitar, violin
// and piano rails keeps its own, whichever rail is shown.
using HubMemory = std::map<std::string, tools::ToolType, std::less<>>;
// Writes `current` into every instrument hub that holds it.
void remember_in_hubs(HubMemory& memory, tools::ToolType current);
// The tool a hub's key shows: the one it remembers, else its first.
tools::ToolType hub_tool(const HubMemory& memory, const RailHub& hub);
// The music rail's plain keys.
std::vector<std::string_view> music_rail_tools(bool experimental);

struct RailCounts {
  std::size_t plain = 0, hubs = 0;
  std::optional<std::size_t> favorites;  // the favourite keys shown, when that rail is selected
  bool in_room = false;
};
float rail_key_size(const RailCounts& counts, float free_area_height);
// The free area the rail lives in: the bottom bar takes 56 points.
Rect rail_free_area(Rect available, bool bottom_bar_shown, bool fullscreen);

using RailPositions = std::map<std::string, std::array<float, 2>>;

struct RailPlacement {
  bool docked = true;
  Vec2 at;  // left-centre when docked, left-top when dragged
};
RailPlacement rail_placement(const RailPositions& positions, std::string_view name, Rect free_area, bool in_room,
                             float key_size, Rect screen, std::optional<Vec2> last_size);

// What the grip's report does to the stored positions; true when the settings must be saved.
bool rail_grip_drag(RailPositions& positions, std::string_view name, Vec2 current_top_left, Vec2 delta);
bool rail_grip_stopped(const RailPositions& positions, std::string_view name);
bool rail_grip_double_click(RailPositions& positions, std::string_view name);

// The flyout after the rail's keys have toggled it: `toggles` are the hub indices whose keys
// reported a toggle this frame.
struct FlyoutInput {
  std::optional<std::size_t> stored;  // the open flyout at the start of the frame
  std::size_t hub_count = 0;          // h: the "Erase & Fix" hub is index h
  std::vector<std::size_t> toggles;
  bool picked = false;  // a tool row was picked
  bool escape = false;
  std::optional<Vec2> pressed_at;  // a pointer press this frame
  std::optional<Rect> flyout_rect;
  std::vector<Rect> hub_rects;
  bool reduced = false;
};
std::optional<std::size_t> flyout_after(const FlyoutInput& in);
// Left-top of the flyout island beside the open hub key.
Vec2 flyout_anchor(std::optional<Rect> rail, Rect hub);

// Where the metronome key goes beside its anchor (the room key or the rail): left-top below it
// when the key and 8 points fit above the free area's bottom, else right of it.
Vec2 metronome_key_anchor(Rect anchor, float key_size, Rect free_area);
// The top of the metronome's bar: 12 points below the free area's top, and at least 6 below the
// settings pill and the tip pill when they are drawn.
float metronome_bar_top(Rect free_area, std::optional<Rect> settings_pill, std::optional<Rect> tip_pill);

// The rail gives way to lone keys in full-screen reading and while a past moment of the rehearsal
// timeline is shown.
bool rail_reduced(bool fullscreen, bool annotating_locked);

// Reduced mode's lone keys (36 points) at the free area's left edge: the passage audition key,
// the room key and the metronome key. Each is a left-centre point; the metronome key beside the
// room key is placed by `reduced_metronome_beside_room` instead.
inline constexpr float kReducedKeySize = 36;
struct ReducedPlaces {
  Vec2 audition, room, metronome;
};
ReducedPlaces reduced_places(Rect free_area);
// Left-top of the metronome key next to the room key in reduced mode: below when the free area
// reaches 50 points under the room key, else right of it.
Vec2 reduced_metronome_beside_room(Rect room_key, Rect free_area);
// The lone passage audition key shows outside full screen, with an instrument rail selected (not
// the favourites), annotating locked and the experimental audition on.
bool viewer_audition_shown(bool fullscreen, SecondaryRail rail, bool annotating_locked, bool experimental);

// The hub corner's small triangle.
std::array<Vec2, 3> hub_corner_triangle(Rect key);
Rect hub_corner_rect(Rect key);

}  // namespace client::ui::chrome

namespace client::ui::chrome {
// "Reset Toolbar Positions": the stored rail places are emptied and the settings saved; the
// notation toolbar docks again (its current place cleared), and a stored place of it is removed
// and the settings saved once more.
void reset_toolbar_positions(RailPositions& rails, std::optional<std::array<float, 2>>& stored_notation,
                             std::optional<std::array<float, 2>>& current_notation,
                             const std::function<void()>& save_settings);
}  // namespace client::ui::chrome
