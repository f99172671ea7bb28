#pragma once
// The tool rail and its flyout in the toolkit: the grip, the toolbox keys with the "Erase & Fix"
// hub, the instrument rail's plain and hub keys, undo and redo, and the flyout beside an open hub.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/ui/chrome/favorites_rail.hpp"
#include "client/src/ui/chrome/grip.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/ui/chrome/rail.hpp"
#include "client/src/tools/tool_type.hpp"

namespace client::ui::chrome {

struct RailDraw;
// A key drawn into the rail's column: its rectangle, and for a hub key whether it toggled its
// flyout (a click on its corner, or a secondary click or long touch on the key).
struct RailDrawn {
  Rect rect;
  bool toggle = false;
};

struct RailInput {
  Rect free_area;
  Rect screen;
  SecondaryRail rail;
  bool in_room = false;
  bool experimental = false;
  shared::instrument_profile::InstrumentProfile profile;
  tools::ToolType current = tools::ToolType::None;
  // The instrument's keys come first and the toolbox keys after them.
  bool leads_with_instrument = false;
  HubMemory remembered;  // each hub's last used tool
  tools::ToolType erase_fix_remembered = tools::ToolType::Eraser;
  std::optional<std::size_t> open_flyout;
  const RailPositions* positions = nullptr;
  std::optional<Vec2> last_size;
  // The favourites rail: the list and the rail's two flags (arrange mode, the open picker), when
  // that rail is selected.
  const FavoriteTools* favorites = nullptr;
  bool favorites_arranging = false;
  bool favorites_picker_open = false;
  // The keys of undo and redo as their tool tips show them.
  std::string undo_keys, redo_keys;
  // The instrument hubs the application shows (its `rail_hubs`); unset, the hubs of `rail` with
  // the experimental tool as `experimental` says, ordered by `profile`.
  std::optional<std::vector<RailHub>> hubs;
  // A plain tool key, a hub key and the toolbox keys as the application draws them; unset,
  // `rail_tool_key`, `rail_hub_key` and `rail_toolbox_keys` below.
  std::function<RailDrawn(RailDraw&, tools::ToolType, float)> tool_key;
  std::function<RailDrawn(RailDraw&, const HubKeyNames&, const RailHub&, bool, float)> hub_key;
  std::function<RailDrawn(RailDraw&, bool, float)> toolbox_keys;
  // The favourites hub's keys as the application draws them and carries out their report
  // (given the rail's column and the key size); unset, `rail_favorites` below, its report left in
  // the rail's output.
  std::function<void(RailDraw&, float)> favorites_keys;
};

// What the favourites keys reported this frame.
struct FavoritesOutput {
  std::optional<std::string> remove;                        // an id
  std::optional<std::pair<std::size_t, std::size_t>> move;  // visible positions
  bool toggle_picker = false, toggle_arranging = false;
  bool pulsing = false;  // the add key pulses: a repaint every 33 ms
};

struct RailOutput {
  std::optional<tools::ToolType> chosen;  // the new current tool (None puts it away)
  GripReport grip;
  bool undo = false, redo = false;
  std::vector<std::size_t> toggles;  // hub keys that toggled their flyout
  std::vector<Rect> hub_rects;       // index h is "Erase & Fix"
  float key_size = 36;
  Rect rail;
  FavoritesOutput favorites;
};

// One frame of the rail's keys: what they read, where they report, and the theme.
struct RailDraw {
  ImGuiContext* gui;
  const RailInput& in;
  RailOutput& out;
  AppTheme th;
};
// A plain tool key: a click makes the tool current, or puts it away when it already is.
RailDrawn rail_tool_key(RailDraw& d, tools::ToolType tool, float size);
// One hub key, showing the tool the hub remembers (the rail's memory, or the toolbox's own for
// "Erase & Fix"), with its corner that opens the flyout.
RailDrawn rail_hub_key(RailDraw& d, const HubKeyNames& names, const RailHub& hub, bool open, float size);
// The eight toolbox keys, the Eraser's place held by the "Erase & Fix" hub key (reported).
RailDrawn rail_toolbox_keys(RailDraw& d, bool open, float size);
// The favourites hub's keys, the add key and the arrange key.
void rail_favorites(RailDraw& d, float size);

RailOutput show_tool_rail(ImGuiContext* gui, const RailInput& in, AppTheme theme);
// Where the rail stands this frame, worked out before it is drawn (for the islands drawn before
// it, which place themselves beside it): its key size and its rectangle, none before the rail was
// ever shown.
struct RailLayout {
  float key_size = 36;
  std::optional<Rect> rail;
};
RailLayout lay_out_tool_rail(const RailInput& in);

// The favourites' round "Add a tool" key: it glows while hovered or while the picker is open,
// and pulses while the list is empty and the picker closed.
struct FavoritesAddKey {
  bool clicked = false, pulsing = false;
};
namespace favorites_rail {
FavoritesAddKey add_key(ImGuiContext* gui, float size, bool picker_open, bool empty, AppTheme theme);
// The corner badge of one favourite in arrange mode, drawn when `shown`: true when it was
// clicked (the caller removes the tool).
bool remove_badge(ImGuiContext* gui, Rect key, tools::ToolType tool, bool shown);
// One row of the picker: true when a tool not yet a favourite was clicked.
bool picker_row(ImGuiContext* gui, tools::ToolType tool, bool present, AppTheme theme);
}  // namespace favorites_rail
// The hover card of a hub key's corner, titled with the hub's caption.
inline constexpr std::string_view kHubCornerText = "Show every tool in this group.";
inline constexpr std::string_view kFavoritesHintTitle = "Your favourites";
inline constexpr std::string_view kFavoritesHintText = "Pin the tools you use most, one click each.";
// The hint beside an empty favourites rail, its top-left at `corner`.
void show_favorites_hint(ImGuiContext* gui, Vec2 corner, AppTheme theme);
// The picker beside the rail: the tool picked this frame (not yet a favourite), if any.
std::optional<tools::ToolType> show_favorites_picker(ImGuiContext* gui, Vec2 anchor, float height_limit,
                                                     const std::vector<std::pair<tools::ToolType, bool>>& offered,
                                                     AppTheme theme);

// The tools the picker offers, each with whether it is a favourite already: the catalogue's
// tools, the experimental one only while its setting is on.
std::vector<std::pair<tools::ToolType, bool>> favorites_offered(const FavoriteTools& list, bool experimental);

// The flyout of a hub beside its key: the tool picked in it this frame, if any.
std::optional<tools::ToolType> show_flyout(ImGuiContext* gui, const RailHub& hub, Vec2 anchor,
                                           tools::ToolType current, AppTheme theme);

}  // namespace client::ui::chrome
