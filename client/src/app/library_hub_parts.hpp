#pragma once
// The score library window's content, by what each part draws: the header, the strips, the search
// and the category chips with the body that chooses the face (library_hub.cpp); the score cards,
// their menu, the table and the score list (library_hub_scores.cpp); the Recent and Rooms faces
// (library_hub_faces.cpp); the folders, setlists, bookmarks and other search hits
// (library_hub_collections.cpp); the two inspectors (library_score_inspector.cpp,
// library_room_inspector.cpp) with the chip lists they share (library_inspector_tokens.cpp); and
// the answer moved between them (library_hub_answer.cpp).
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/app/library_window_view.hpp"

namespace client::api {
struct RoomCard;
}
namespace client::library {
struct Thumbnail;
}

namespace client::app::library_window {

// The width of a tile of the Recent face.
inline constexpr float kRecentTileWidth = 143;
// A score card's content is at least 112 points high, in a well of 12-point margins.
inline constexpr float kCardContent = 112, kCardHeight = kCardContent + 24;

// Draws `content` over a rounded frame whose size is that of what it drew plus the margins.
void framed(theme::Color32 fill, theme::Color32 outline, float radius, theme::Vec2 margin,
            const std::function<void()>& content);

// The library window's content of one frame: what it draws from, where it drew, and the one
// action it hands back.
struct Hub {
  const shared::library::UserLibraryManifest& m;
  library::LibraryUiState& ui;
  LibraryWindowLayout& l;
  std::optional<document_actions::LibraryAction> action;
  library::ThumbnailCache* thumbs = nullptr;
  std::function<void()> recent_rooms;

  // library_hub.cpp:
  // The first page of a score at this width, once the thumbnail thread has made it.
  std::optional<library::Thumbnail> picture(const shared::library::ScoreRecord& s, std::uint16_t width) const;
  // The room's score, when the library holds it: the first score whose digest the room names.
  std::optional<library::Thumbnail> room_picture(const api::RoomCard& c) const;
  // Keeps the next item on this line when it fits in the window, else starts a new line.
  static void flow(const std::string& label);
  bool button(const std::string& label, theme::Rect* where = nullptr, bool enabled = true);
  bool chip(const std::string& label, bool selected, theme::Rect* where = nullptr);
  void text(std::string line);
  // The hub's three faces; a click on the Rooms face asks the server for the rooms again.
  void faces();
  void header(std::uint64_t indexing);
  // While a score is being chosen for a new room.
  void room_banner();
  // A chip of the two confirmation strips, in the danger colours of the theme.
  bool danger_chip(const std::string& label, theme::Rect* where);
  void strip(const std::function<void()>& content);
  // The libraries to show: every score, or one named library; and the form that makes one.
  void switcher();
  void strips();
  void search_and_categories();
  void filter_row();
  void facets();
  void body(const api::RoomLibrary* found, bool signed_in, const std::set<std::string>& live);

  // library_hub_scores.cpp:
  // The read-only rating: five stars of the given size in an area of their own.
  void stars(std::uint8_t rating, float size);
  // A small pill: the label in the accent colour at 11 points, lit under the pointer. It senses
  // nothing itself: the card tests the pointer against the rectangle it returns.
  theme::Rect pill(std::string_view label);
  // One score as a card in a grained well: the page picture, the title and composers, the stars
  // and facts, the first four tags and, at the bottom right, the pills. A click opens the score,
  // or does what the pill under the pointer says; a secondary click opens the score's menu.
  void card(const shared::library::ScoreRecord& s, float width);
  // The score's menu, the card's context menu: each entry closes the menu when chosen.
  void score_menu(const shared::library::ScoreRecord& s);
  // The scores as a striped table: title, composer, key, rating, difficulty, time, actions.
  void table(const std::vector<const shared::library::ScoreRecord*>& list);
  // The score list: cards in one to four columns, or the table; the first `shown_limit` (at
  // least 48) and a button for more.
  void score_rows(const std::vector<const shared::library::ScoreRecord*>& scores);

  // library_hub_faces.cpp:
  // The Recent face: the recent rooms beside (or above, when narrow) the recently opened scores.
  void recent();
  // The scores opened last, or the starter scores before any was opened.
  void recently_opened();
  // A recently opened score: its first page, the "Resume" badge within a day of its opening, and
  // its title beneath; a click opens it.
  void recent_tile(const shared::library::ScoreRecord& s);
  // The Rooms face: the search field, then the rooms found online as cards.
  void rooms(const api::RoomLibrary* found, bool signed_in, const std::set<std::string>& live);

  // library_hub_collections.cpp:
  void other_hits();
  void folders();
  // Tags every score of one folder.
  void batch_tag_bar();
  void setlists();
  void bookmarks();
};

// library_inspector_tokens.cpp:
// A list of names edited as removable chips ("Bach  ×", "#jazz  ×" for tags), an entry field
// with its Add button, and the facet's names that hold what is typed as suggestion chips. True
// when the list changed this frame.
bool token_list(std::string_view noun, std::vector<std::string>& list, std::string& input,
                const std::vector<std::pair<std::string, std::uint64_t>>* facet, bool tags, LibraryWindowLayout& l);

// library_score_inspector.cpp:
// The inspector: every change is stored at once as the edited record.
std::optional<document_actions::LibraryAction> render_inspector(const shared::library::UserLibraryManifest& m,
                                                                library::LibraryUiState& ui, LibraryWindowLayout& l);
// library_room_inspector.cpp:
// The room inspector: the room's info, editable by its owner and saved to the server; the
// members lead to the activity with them.
std::optional<document_actions::LibraryAction> render_room_inspector(library::LibraryUiState& ui,
                                                                     LibraryWindowLayout& l);

}  // namespace client::app::library_window
