#pragma once
// The roster card of the dashboard: the title, a strip of monogram chips of the students, the
// status line, and "View roster" / "+ Add Student Profile", which open the roster window.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/rooms/layouts.hpp"
#include "client/src/rooms/roster_window.hpp"

namespace client::rooms::roster_ui {

// The chip's name: at most 11 characters, else the first 10 and "…".
std::string chip_name(std::string_view name);
// Which of the five monogram colours a name takes (FNV-1a of its bytes, modulo 5).
std::size_t monogram_colour_index(std::string_view name);
std::string chip_tooltip(const RosterStudent& s);

// Where the card put its controls: `CardLayout` (layouts.hpp).
std::pair<bool, std::int64_t> student_strip(const std::vector<RosterStudent>& students, CardLayout* layout = nullptr);
void roster_card_stretched(RosterState& st, std::optional<RosterAction>& slot, float bottom_space,
                           CardLayout* layout = nullptr);

}  // namespace client::rooms::roster_ui
