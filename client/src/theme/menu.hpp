#pragma once
// The menus' look over the toolkit's menu mechanism: the menu bar's titles, the rows of an open
// menu, nested submenus, separators, and the width a menu remembers so that its rows share the
// widest one's width.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "client/src/theme/icons.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/widget_types.hpp"

namespace client::theme {

struct MenuItem {
  enum class Leading { None, Glyph, Icon } leading = Leading::None;
  std::string glyph;
  theme::IconPainter icon = nullptr;
  std::string label;
  std::string shortcut;
  bool checked = false, selected = false, enabled = true, danger = false;
  std::optional<theme::Color32> label_color;
};

// The remembered width of the menu whose content region is current, if any.
std::optional<float> menu_width();
// Style pushes, undone by the matching pop (a bar menu's body applies and pops menu_style
// itself; end_submenu pops the one begin_submenu pushed).
void menu_bar_style();
void pop_menu_bar_style();
void menu_style();
void pop_menu_style();
void menu_separator();
Response add_menu_item(const MenuItem& item);
// True while the menu is open; call end_bar_menu / end_submenu then. A bar title's plate is
// painted by finish_bar_title, told whether the body found its menu open.
bool begin_bar_menu(const char* title);
void end_bar_menu();
void finish_bar_title(bool menu_open);
bool begin_submenu(std::string_view label);
// The same, kept open under `key` whatever its label says: a submenu whose title tells its state
// stays open while a click inside it changes that title.
bool begin_submenu(std::string_view label, std::string_view key);
void end_submenu();

// Runs `contents` inside the opened menu: nothing (std::nullopt, or false for contents that give
// nothing) while it is closed, else the contents' result (or true).
template <class Contents>
auto menu_contents(bool open, void (*end)(), Contents&& contents) {
  using R = decltype(contents());
  if constexpr (std::is_void_v<R>) {
    if (!open) return false;
    contents();
    end();
    return true;
  } else {
    if (!open) return std::optional<R>();
    std::optional<R> out(contents());
    end();
    return out;
  }
}
// A title of the top menu bar and its menu, whose entries `contents` draws while it is open.
// The body is handed the menu-open flag and sets it (the title's plate is painted from it); it
// applies `menu_style` to its rows itself. True while the menu is open.
template <class Contents>
bool bar_menu(const char* title, Contents&& contents) {
  bool menu_open = false;
  if (begin_bar_menu(title)) {
    contents(menu_open);
    end_bar_menu();
  }
  finish_bar_title(menu_open);
  return menu_open;
}
// A nested menu of an open menu, drawn by `contents` while it is open.
template <class Contents>
auto submenu(std::string_view label, Contents&& contents) {
  return menu_contents(begin_submenu(label), &end_submenu, std::forward<Contents>(contents));
}
template <class Contents>
auto submenu(std::string_view label, std::string_view key, Contents&& contents) {
  return menu_contents(begin_submenu(label, key), &end_submenu, std::forward<Contents>(contents));
}

}  // namespace client::theme
