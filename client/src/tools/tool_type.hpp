#pragma once
// The annotation tools: the text ids they are stored and exchanged by, and the catalogue that gives
// the common tools a label, a key letter, a hint and an icon. Their one-byte identity is the
// model's (model/tool_type.hpp).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"
#include "client/src/model/tool_type.hpp"
#include "client/src/theme/icons.hpp"

namespace client::tools {

using model::kToolCount;
using model::ToolType;

// The diagnostic name of a tool: its variant name ("MagicPen").
std::string_view tool_name(ToolType tool);

struct ToolIdRow {
  ToolType tool;
  std::string_view id;
};
// The 39 ids, one per tool except None, in the order settings and the server list them.
std::span<const ToolIdRow> tool_id_table();

// The id of a tool; None has none.
std::optional<std::string_view> tool_id(ToolType tool);
// The tool of an id, matched byte for byte (no case folding, no trimming).
std::optional<ToolType> tool_from_id(std::string_view id);
// Stored tool ids (favourites, the tip ledger, the secondary toolbar) read as tools.
namespace favorite_ids {
// True when an id names a tool this program knows.
bool desktop_knows(std::string_view id);
// The tools of the known ids, in the order given; unknown ids are left out, duplicates stay.
std::vector<ToolType> tool_for_id(std::span<const std::string> ids);
}  // namespace favorite_ids

// A tool's icon: a short text drawn in the icon box, or a painter that draws into it.
struct ToolGlyph {
  std::string_view text;
};
using ToolIcon = std::variant<ToolGlyph, theme::IconPainter>;

struct ToolCatalogueRow {
  std::string_view label;
  std::string_view key;  // one letter; empty for the Bar Fixer
  std::string_view hint;
  ToolIcon icon;
  ToolType tool;
};
// The 23 catalogued tools in the order rails and menus show them.
std::span<const ToolCatalogueRow> tool_catalogue();
// The catalogue row of a tool; absent for None and the violin and piano tools.
const ToolCatalogueRow* catalogue_row(ToolType tool);

}  // namespace client::tools
