#pragma once
// The menu over a mark: a secondary click over a mark the user may change selects it and opens a
// small menu at the pointer; "Delete" removes the mark, and for a masking tape the user may flash,
// "Flash 2s" shows what it hides for two seconds. The menu goes when an item is chosen, a click
// lands outside it, nothing is selected any more, or the rehearsal timeline is shown; full screen
// keeps it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/frame/registry.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/tools/selected_item.hpp"
#include "platform/src/crdt/doc.hpp"
#include "platform/src/shell/app.hpp"

namespace client::markup_menu {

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
};

// The mark under a screen point on the pages the board drew last (`page_rects`, at `zoom`), that
// the user may change, of every kind.
std::optional<tools::SelectedItem> mark_at(const std::vector<theme::Rect>& page_rects, const platform::crdt::Doc& doc,
                                           float zoom, const tools::AccessContext& access, theme::Vec2 screen);

// What the menu's step reads of the program and asks of it, bound once when it is installed:
// what the board shows, the board's selection, and the two things the menu's items do.
class Host {
 public:
  virtual ~Host() = default;
  // Whether a score or a room is on the board and the rehearsal timeline is not shown (the menu
  // opens only then, and an open one closes), and whether a masking tape may be flashed (outside
  // a room, or in a room the user hosts).
  virtual bool on_board() const = 0;
  virtual bool may_flash() const = 0;
  // The board's selection, which a secondary click over a mark sets (none without a board).
  virtual std::optional<tools::SelectedItem>* selection() const = 0;
  // The mark under a screen point that the user may change.
  virtual std::optional<tools::SelectedItem> mark_at(theme::Vec2 screen) const = 0;
  // Deletes the selected mark; shows what a tape hides for `ms` milliseconds.
  virtual void delete_selected() const = 0;
  virtual void flash_tape(const std::string& id, std::uint32_t ms) const = 0;
};

// The record the menu's step is handed.
struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

// Frame step: a secondary click over a mark opens the menu; the open menu is drawn and its
// choice carried out.
// Run by the board frame's epilogue, after the frame's comment requests.
void step(MarkupMenuState& m, const Deps& deps, platform::shell::Frame& f);

}  // namespace client::markup_menu
