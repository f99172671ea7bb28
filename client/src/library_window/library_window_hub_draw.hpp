#pragma once
// The score library window's content, by what each file draws: the header, the strips, the search
// and the category chips with the body that chooses the face (library_window_hub.cpp); the score
// cards, their menu, the table and the score list (library_window_hub_scores.cpp); the Recent and
// Rooms faces (library_window_hub_faces.cpp); the folders, setlists, bookmarks and other search
// hits (library_window_hub_collections.cpp); the two inspectors
// (library_window_score_inspector.cpp, library_window_room_inspector.cpp) with the chip lists they
// share (library_window_inspector_tokens.cpp); and the answer moved between them
// (library_window_hub_answer.cpp).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/library_window/library_window_view.hpp"
#include "client/src/theme/dropdown.hpp"

namespace client::api {
struct RoomCard;
}
namespace client::library {
struct Thumbnail;
}
namespace shared::library {
struct FolderTreeNode;
struct SetlistHit;
}

namespace client::library_window {

// The width of a tile of the Recent face.
inline constexpr float kRecentTileWidth = 143;
// A score card's content is at least 112 points high, in a well of 12-point margins.
inline constexpr float kCardContent = 112, kCardHeight = kCardContent + 24;

// Draws `content` over a rounded frame whose size is that of what it drew plus the margins.
void framed(theme::Color32 fill, theme::Color32 outline, float radius, theme::Vec2 margin,
            const std::function<void()>& content);

// The colours of the chips that remove or reset, in the danger colours of each theme.
theme::ChipStyle danger_chip_style(theme::AppTheme t);

// The library window's content of one frame: what it draws from, where it drew, and the one
// action it hands back.
struct Hub {
  const shared::library::UserLibraryManifest& m;
  library::LibraryUiState& ui;
  LibraryWindowLayout& l;
  std::optional<document_actions::LibraryAction> action;
  library::ThumbnailCache* thumbs = nullptr;
  std::function<void()> recent_rooms;

  // library_window_hub.cpp:
  // The first page of a score at this width, once the thumbnail thread has made it.
  std::optional<library::Thumbnail> picture(const shared::library::ScoreRecord& s, std::uint16_t width) const;
  // The room's score, when the library holds it: the first score whose digest the room names.
  std::optional<library::Thumbnail> room_picture(const api::RoomCard& c) const;
  // Keeps the next item on this line when it fits in the window, else starts a new line.
  static void flow(const std::string& label);
  static void flow_width(float width);
  void text(std::string line);
  void strip_text(std::string line);
  // library_window_hub_bar.cpp:
  // A chip of the theme; its id is the one pushed before it, so the label may be any text.
  bool chip(const std::string& label, bool selected, theme::Rect* where = nullptr);
  // The header row: the summary at the left; from the right end the three faces (a click on the
  // Rooms face asks the server for the rooms again), then on the Library face its actions, the
  // switcher and the new-library form.
  void header(std::uint64_t indexing);
  // While a score is being chosen for a new room.
  void room_banner();
  // A chip of the two confirmation strips, in the danger colours of the theme.
  bool danger_chip(const std::string& label, theme::Rect* where);
  void strip(const std::function<void()>& content);
  // The libraries to show: every score, or one named library; its last row opens the form.
  bool switcher(const std::string& shown);
  void search_and_categories();
  void filter_row();
  void facets();
  // library_window_hub.cpp:
  void strips();
  void body(const api::RoomLibrary* found, bool signed_in, const std::set<std::string>& live);

  // library_window_hub_scores.cpp:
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

  // library_window_hub_faces.cpp:
  // The Recent face: the recent rooms beside (or above, when narrow) the recently opened scores.
  void recent();
  // The scores opened last, or the starter scores before any was opened.
  void recently_opened();
  // A recently opened score: its first page, the "Resume" badge within a day of its opening, and
  // its title beneath; a click opens it.
  void recent_tile(const shared::library::ScoreRecord& s);
  // The Rooms face: the search field, then the rooms found online as cards.
  void rooms(const api::RoomLibrary* found, bool signed_in, const std::set<std::string>& live);

  // library_window_hub_collections.cpp:
  // A small accent capsule naming what kind of thing a search hit is.
  theme::Rect entity_badge(std::string_view label);
  // What a typed search finds: the scores under their heading, then the bookmarks and setlists.
  void search_results();
  void setlist_hit(const shared::library::SetlistHit& hit);
  // A bookmark's row: "Jump to ↗", then in a search its badge, title and score ("in {}"), in the
  // Bookmarks category its title and page.
  void bookmark_row(std::uint64_t start_page, const std::string& score_id, const std::string& bookmark_id,
                    const std::string* score_title, const std::string& title);
  // The Bookmarks category: the bookmarked scores by title, each with its bookmarks.
  void bookmarks();

  // library_window_hub_folders.cpp:
  // The Folders category: its operations, the breadcrumbs, the batch-tag bar, the tree beside (or
  // above, when narrow) the chosen folder's subfolders and scores.
  void folders();
  void folder_controls();
  void breadcrumbs();
  // Tags every score of one folder.
  void batch_tag_bar();
  // One row of the tree (`row` numbers the rows drawn, for their ids) and, when open, its children.
  void tree_node(const shared::library::FolderTreeNode& node, int depth, bool top, int& row);
  // A folder's context menu; a tracked folder's own row or tile (top) also offers to unlink it.
  void folder_menu(const shared::library::FolderTreeNode& node, bool top);
  void folder_contents(const std::vector<shared::library::FolderTreeNode>& tree);

  // library_window_hub_setlists.cpp:
  // The note of a list with nothing to show, as the dashboard draws it.
  void empty_note(std::string_view sentence);
  // The Setlists category: the new-setlist field, the setlists beside (or above, when narrow) the
  // chosen one's entries.
  void setlists();
  void setlist_list();
  void setlist_detail(const shared::library::SetlistRecord& list);
  // A 22-point icon button: 0 chevron up, 1 chevron down, 2 cross.
  bool small_icon(int kind, const char* tooltip, theme::Rect* where);
};

// library_window_hub_bar.cpp: the lists the dropdowns offer.
// "Any key" (or the label given), then the major and the minor keys under their headings.
std::vector<theme::DropdownItem<std::optional<std::string>>> key_items(std::string_view any);
// The rows of a key dropdown over `key`: key_items, and a key that is none of the 24 right after
// the first row, so that it stays choosable.
std::vector<theme::DropdownItem<std::optional<std::string>>> key_choices(std::string_view any,
                                                                       const std::optional<std::string>& key);
// The key dropdown of the filter row and of both inspectors over `key` (0 wide: the theme's
// width); a key none of the 24 is offered right after the first row. True when it changed.
bool key_dropdown(const char* salt, std::optional<std::string>& key, std::string_view any, float width = 0);
// "Any rating", "1+ stars" to "4+ stars", "5 stars"; "Any", "1 of 5" to "5 of 5".
std::vector<theme::DropdownItem<std::optional<std::uint8_t>>> rating_items();
std::vector<theme::DropdownItem<std::optional<std::uint8_t>>> difficulty_items();
std::vector<theme::DropdownItem<shared::library::LibrarySort>> sort_items();
// The switcher's rows: the heading, each library by id with its name shaped for display, "New library…".
std::vector<theme::DropdownItem<std::string>> library_items(const shared::library::UserLibraryManifest& m);
// The inspector's folder choice: "No folder", then each virtual folder.
std::vector<theme::DropdownItem<std::optional<std::string>>> folder_items(const shared::library::UserLibraryManifest& m);
// The "Import / Export" menu's seven rows.
std::vector<theme::DropdownItem<document_actions::LibraryAction>> transfer_items();

// library_window_hub_folders.cpp:
// The disclosure triangle of a tree row about its centre, pointing down when open, right when
// closed; a click within 7 points across and 13 up or down of the centre toggles it.
std::array<theme::Vec2, 3> disclosure_points(bool open, theme::Vec2 centre);
bool in_disclosure_box(theme::Vec2 pointer, theme::Vec2 centre);
void paint_disclosure(theme::Shapes& out, bool open, theme::Color32 ink, theme::Vec2 centre);

// library_window_inspector_tokens.cpp:
// A list of names edited as removable chips ("Bach  ×", "#jazz  ×" for tags), an entry field
// with its Add button, and the facet's names that hold what is typed as suggestion chips. True
// when the list changed this frame.
bool token_list(std::string_view noun, std::vector<std::string>& list, std::string& input,
                const std::vector<std::pair<std::string, std::uint64_t>>* facet, bool tags, LibraryWindowLayout& l);

// library_window_score_inspector.cpp:
// The inspector: every change is stored at once as the edited record.
std::optional<document_actions::LibraryAction> render_inspector(const shared::library::UserLibraryManifest& m,
                                                                library::LibraryUiState& ui, LibraryWindowLayout& l);
// library_window_room_inspector.cpp:
// The room inspector: the room's info, editable by its owner and saved to the server; the
// members lead to the activity with them.
std::optional<document_actions::LibraryAction> render_room_inspector(library::LibraryUiState& ui,
                                                                     LibraryWindowLayout& l);

}  // namespace client::library_window
