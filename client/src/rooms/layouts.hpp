#pragma once
// Where the rooms' windows put their controls in the last frame (for tests driving the pointer):
// the claim window, the roster card and window, and the comments panel, for the state that keeps
// them between frames.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/src/theme/shapes.hpp"

namespace client::rooms {

struct ClaimLayout {
  theme::Rect primary;  // "Get Free Student Pass" / "Creating…" / "Back to my score"
  theme::Rect later;    // "Not Now / Practice Offline"
};

}  // namespace client::rooms

namespace client::rooms::roster_ui {

struct CardLayout {
  theme::Rect card;  // the whole card, as the start page places it
  theme::Rect first_chip, view_roster, add_student;
  bool view_roster_shown = false;
  int chips = 0;
  std::optional<std::string> more;  // the "+{}" label
};

struct RosterLayout {
  theme::Rect close;
  theme::Rect first_qr_toggle;
  theme::Rect first_resume;
  theme::Rect first_title;
  theme::Rect back;
  theme::Rect create;
  theme::Rect add;
};

}  // namespace client::rooms::roster_ui

namespace client::rooms::comments {

// A card's buttons are empty rectangles when it does not offer them.
struct CardRects {
  theme::Rect card, read, go, edit, remove, report, block;
};
struct PanelLayout {
  theme::Rect close, hide_read, sort;
  std::array<theme::Rect, 3> sort_rows{};  // Newest, Oldest, Position, while the popup is open
  bool sort_open = false;
  std::map<std::string, CardRects> cards;
  std::vector<std::string> order;  // the cards drawn, top to bottom
  bool empty_line = false;
};

}  // namespace client::rooms::comments
