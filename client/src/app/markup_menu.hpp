#pragma once
// The menu over a mark: a secondary click over a mark the user may change selects it and opens a
// small menu at the pointer; "Delete" removes the mark, and for a masking tape the user may flash,
// "Flash 2s" shows what it hides for two seconds. The menu goes when an item is chosen, a click
// lands outside it, or the selection changes.
#include <optional>
#include <string>
#include <vector>

#include "client/src/frame/frame_step.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/tools/selected_item.hpp"
#include "platform/src/shell/app.hpp"

namespace client::app {

struct MarkupMenuRequest {
  tools::SelectedItem item;
  theme::Vec2 at;  // screen point of the menu's top-left corner
};

struct MarkupMenuLayout {
  theme::Rect window, remove;
  std::optional<theme::Rect> flash;  // "Flash 2s", for a masking tape
  std::vector<std::string> items;  // the items shown, in order
};

struct MarkupMenuState {
  std::optional<MarkupMenuRequest> request;
  MarkupMenuLayout layout;
  // The request was made in this frame (its own click must not close it).
  bool fresh = false;
};

namespace markup_menu {
// The mark under a screen point on the pages the board drew last, that the user may change.
std::optional<tools::SelectedItem> mark_at(PdfViewerApp& app, theme::Vec2 screen);
// Frame step: a secondary click over a mark opens the menu; the open menu is drawn and its
// choice carried out.
void menu_step(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
}  // namespace markup_menu

}  // namespace client::app
