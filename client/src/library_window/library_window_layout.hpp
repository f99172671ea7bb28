#pragma once
// Where the score library's windows drew their controls in the last frame, and every sentence
// they drew: what the screens fill in and tests point at, without the window's state.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "client/src/theme/shapes.hpp"

namespace client::library_window {

// Where the windows drew their controls in the last frame, and every sentence they drew, so that
// tests can point at them.
struct LibraryWindowLayout {
  theme::Rect window, search, add_scores, forscore_import, sync, new_setlist, create_setlist, new_library_name, create_library, cancel_library;
  std::vector<theme::Rect> categories;                           // in the order of the categories
  std::vector<std::pair<std::string, theme::Rect>> open;         // score id, its card's page (a click opens it)
  std::vector<std::pair<std::string, theme::Rect>> setlists;     // setlist id, its row
  std::vector<std::pair<std::string, theme::Rect>> play;         // setlist id, its Play button
  std::vector<std::pair<std::string, theme::Rect>> details;      // score id, its Info pill or button
  std::vector<std::pair<std::string, theme::Rect>> folders;      // folder path, its row
  std::vector<std::pair<std::string, theme::Rect>> bookmarks;    // bookmark id, its Open at page button
  std::vector<std::pair<std::string, theme::Rect>> copy_to_room;  // score id, its Copy to Room button
  std::vector<std::pair<std::string, theme::Rect>> split;         // score id, its Split by Instrument button
  std::vector<std::pair<std::string, theme::Rect>> table_titles;  // score id, its title in the table
  std::vector<std::pair<std::string, theme::Rect>> room_open;     // room code, its Walk in button
  std::vector<std::pair<std::string, theme::Rect>> room_info;     // room code, its Info button
  std::vector<std::pair<std::string, theme::Rect>> room_members;  // member name, their face
  std::vector<std::pair<std::string, theme::Rect>> inspector_setlists;  // setlist id, its checkbox
  std::vector<std::pair<std::string, theme::Rect>> cards;          // score id, its card
  std::vector<theme::Rect> inspector_stars, inspector_difficulty;  // the inspector's stars and chips, 1 to 5
  std::vector<theme::Rect> room_difficulty;                        // the room inspector's chips, 1 to 5
  std::vector<std::pair<std::string, theme::Rect>> recent_tiles;   // score id, its tile on the Recent face
  // Score id, the texture its page was drawn with (0: the sheet drawn while there is no picture).
  std::vector<std::pair<std::string, std::uint64_t>> card_pages, tile_pages;
  std::vector<std::pair<std::string, std::uint64_t>> room_pages;  // room code, its preview's page
  std::vector<std::pair<std::string, bool>> recent_badges;         // score id, whether "Resume" lies on it
  std::vector<std::pair<std::string, theme::Rect>> tokens;             // "noun:value", its removing chip
  std::vector<std::pair<std::string, theme::Rect>> token_fields;       // noun, its entry field
  std::vector<std::pair<std::string, theme::Rect>> token_add;          // noun, its Add button
  std::vector<std::pair<std::string, theme::Rect>> token_suggestions;  // "noun:name", its chip
  std::vector<std::pair<std::string, theme::Rect>> score_menu;     // entry label, its row in the open score menu
  std::vector<std::pair<std::string, theme::Rect>> menu_setlists;  // setlist id, its row in "Add to setlist"
  theme::Rect face_recent, face_library, face_rooms, cancel_room_pick, layout_cards, layout_table, show_more,
      room_search, batch_tags, apply_batch_tag, cancel_batch_tag;
  theme::Rect room_inspector, room_inspector_title, room_inspector_save, room_inspector_done;
  theme::Rect inspector_duration, inspector_bookmark_title, inspector_bookmark_page, inspector_add_bookmark;
  theme::Rect new_folder, create_folder, export_setlist, delete_setlist, link_folder, resync_folders,
      include_subfolders, tree_column;
  theme::Rect transfer, switcher, filter_rating, filter_key, filter_difficulty, filter_sort;
  // The rows of the header's two menus and of the sort dropdown, where they lie once open.
  std::vector<std::pair<std::string, theme::Rect>> transfer_rows, switcher_rows, sort_rows;
  std::vector<theme::Rect> scopes;                                 // the search-scope chips, in order
  std::vector<std::pair<std::string, theme::Rect>> facets;         // facet text, its chip
  std::vector<std::pair<std::string, theme::Rect>> open_setlists;  // setlist id, its Open Setlist button
  std::vector<std::pair<std::string, theme::Rect>> crumbs;        // crumb label, its chip
  std::vector<std::pair<std::string, theme::Rect>> folder_tiles;  // folder path, its tile
  std::vector<std::pair<std::string, theme::Rect>> folder_menu;   // entry label, its row in the open folder menu
  // The chosen setlist's entry controls: "up:2", "down:0", "remove:1" by shown position.
  std::vector<std::pair<std::string, theme::Rect>> setlist_controls;
  theme::Rect confirm_delete, cancel_delete, confirm_reset, cancel_reset;
  // The inspector: its window, title field, rating slider and buttons.
  theme::Rect inspector, inspector_title, inspector_confirm, inspector_close, inspector_remove,
      inspector_remove_confirm;
  std::vector<std::string> listed;  // ids of the scores listed, in order
  std::vector<std::string> texts;
};

struct ForscoreDialogLayout {
  theme::Rect window, import, cancel, close, change, show_library, play_setlist, show_setlist, create_setlist, name,
      library, folder, tags;
  std::vector<theme::Rect> expanders;  // the scores' triangles that list their bookmarks, in order
  std::vector<std::string> texts;
};

struct ArchiveDialogLayout {
  theme::Rect window, confirm, cancel, close, include_annotations, keep_mine, take_archive;
  std::vector<std::string> texts;
};

}  // namespace client::library_window
