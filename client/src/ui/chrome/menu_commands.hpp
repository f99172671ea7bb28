#pragma once
// The commands the menus' rows queue, and the keys each row shows beside its label (its command's
// row among the keyboard's rows).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "client/src/ui/chrome/menus.hpp"
#include "client/src/ui/chrome/view_menu.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/model/tool_type.hpp"

namespace client::ui::chrome {

// What a menu row asks for: the command, and for the Tools menu the tool. None for the rows that
// are carried out by the menus themselves.
std::optional<frame::commands::Queued> command_of(MenuAction action, model::ToolType tool = model::ToolType::None);
// Every View row but None is a command; a secondary toolbar's row carries its index.
std::optional<frame::commands::Queued> command_of(ViewAction action, std::uint8_t index = 0);
// The keys a menu row shows beside its label: its command's row among `rows`, the keyboard's.
std::string_view menu_label(std::span<const frame::commands::Row> rows, MenuAction action);
std::string_view menu_label(std::span<const frame::commands::Row> rows, ViewAction action);

}  // namespace client::ui::chrome
