#pragma once
// The start page: the page the window shows when no score and no room is open. Drawn every frame
// from a view of borrowed data; returns at most one action for the application to carry out.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/src/api/account.hpp"
#include "client/src/api/room_records.hpp"
#include "client/src/history/history_item.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/start_page/start_action.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"

namespace client::library {
struct Thumbnail;
}

namespace client::start_page {

struct RecentPerson {
  std::string username;
  std::vector<std::string> shared_rooms;
};

struct StartView {
  const std::vector<api::PendingInvitation>* invitations = nullptr;
  const std::vector<history::HistoryItem>* history_items = nullptr;
  const std::vector<RecentPerson>* recent_people = nullptr;
  const Presence* presence = nullptr;
  std::string* join_text = nullptr;  // edited by the join card
  const api::Identity* identity = nullptr;
  // The application's logo ("dashboard_logo"); none until it is uploaded.
  std::optional<std::uint64_t> logo;
  // Rooms need the account service; false when no server is configured.
  bool rooms_available = true;
  std::optional<std::pair<std::string, std::string>> undo;  // (room code, label)
  std::uint64_t now = 0;                                    // unix seconds
  // The library's card draws the recent rooms in its recent band (`render_rooms_list`); unset,
  // the page draws them itself.
  bool rooms_in_hub = false;
  // Draws the library's card in the page's column: after the room cards when signed in, first
  // when signed out. None: no library card.
  std::function<void()> library_hub;
};

// What the recent-rooms list reads besides the history: the account's rooms as the service lists
// them (their owners and room details), and the first page of a room's score when the library
// holds it.
struct RoomsListView {
  const std::vector<history::HistoryItem>* history_items = nullptr;
  const Presence* presence = nullptr;
  const std::vector<api::RoomCard>* server_rooms = nullptr;
  std::function<std::optional<library::Thumbnail>(const api::RoomCard&)> score_page;
  std::uint64_t now = 0;  // unix seconds
};

// Where the controls were drawn this frame, for the application and for tests.
struct StartLayout {
  theme::Rect open_file, new_blank, sign_in, sign_out, settings, theme_chip, join, create_room, join_field, undo;
  // The join card and the library's card, where they were drawn.
  theme::Rect join_card, library;
  std::vector<theme::Rect> theme_rows;
  struct Tile {
    std::string code;
    std::string status;
    theme::Rect card, archive, remove, art;
    bool remove_deletes = false;  // "Delete this room for everyone" (else "Forget this room")
    bool resume = false;          // the "Resume" badge lies on its preview
  };
  std::vector<Tile> tiles;
  std::vector<theme::Rect> recent_files;
  struct Person {
    std::string username, sub_line;
    std::string caption;  // as painted under the disc
    theme::Rect tile;
  };
  std::vector<Person> people;
  theme::Rect me, people_toggle;
  struct Invite {
    std::int64_t id = 0;
    theme::Rect accept, decline;
  };
  std::vector<Invite> invitations;
  std::vector<std::string> texts;  // every sentence drawn, in order
};

// The look every chip of the page shares (Open File…, New Blank, Settings, the theme chip, Sign in).
theme::ChipStyle dashboard_chip_style(theme::AppTheme theme);
// One row of the guest theme menu (30 points tall, the whole width): its swatch in the row's own
// theme, its name, and for the theme in force a check mark; the row's tint, when it has one.
theme::Response theme_menu_row(theme::AppTheme row_theme, bool in_force);
std::optional<theme::Color32> theme_row_tint(bool in_force, bool hovered, const theme::Tokens& palette);
// A person's avatar colour: accent, success, danger, strong text or bright accent by the name's hash.
theme::Color32 avatar_colour(std::string_view username, const theme::Tokens& palette);
// The page's decoration: the rosette's centre and radius for a panel with this top-right corner
// and width.
struct Decoration {
  theme::Vec2 centre;
  float radius;
};
Decoration page_rosette(theme::Vec2 top_right, float width);

// Two columns side by side that end on one line: each draws once a frame and adds the padding it
// is given at its end; the shorter one's padding is the difference of the heights the two measured
// in the last frame (kept in the window's memory under `key`), and a change of more than half a
// point is measured again in the next frame.
// The note of a list with nothing to show: the text, muted and wrapped, in a grained well row.
void empty_note(std::string_view text);

void split_row(std::string_view key, const std::function<void(float padding)>& left,
               const std::function<void(float padding)>& right);

std::optional<DashboardAction> render_start_page(const StartView& view, StartLayout* layout = nullptr);

// How a recent score is named in the list: the name it was given, else its file's name without
// the folders it lies in (a full path says nothing to a musician, and the library keeps its own
// copies in folders of its own).
std::string recent_file_label(const history::HistoryItem& item);
// The recent rooms as tiles, with the eyebrow and the empty note; its tiles and texts are added to
// `layout`.
std::optional<DashboardAction> render_rooms_list(const RoomsListView& view, StartLayout& layout);
// Answers put into a slot and handed from one slot to another (start_page/start_answer.cpp).
// Puts one action into a page's answer; a later one replaces an earlier one.
template <class A>
void set_action(std::optional<DashboardAction>& slot, A action);
// The later answer wins: `from` is moved into `slot` when it holds an action.
void take_answer(std::optional<DashboardAction>& slot, std::optional<DashboardAction>&& from);
// `slot` becomes `from`, empty or not; or a copy of it.
void assign_answer(std::optional<DashboardAction>& slot, std::optional<DashboardAction>&& from);
void assign_answer(std::optional<DashboardAction>& slot, const std::optional<DashboardAction>& from);
// The answer, moved out of its slot.
std::optional<DashboardAction> moved_answer(std::optional<DashboardAction>& slot);
// The answer taken out of its slot, which is left empty.
std::optional<DashboardAction> taken_answer(std::optional<DashboardAction>& slot);
// The room a history entry names, as its tile shows it: the entry's own fields, with the owner
// and the room's details of the service's record of the same room (codes compared without regard
// to ASCII case) where the entry has none.
api::RoomCard tile_card(const history::HistoryItem& item, const std::vector<api::RoomCard>* server_rooms);

inline constexpr std::string_view kRoomsNeedAccount =
    "Rooms need an account: sign in to join or create one. Scores open without one.";
inline constexpr std::string_view kNoRooms = "No rooms yet. Join one with a code above.";

}  // namespace client::start_page
