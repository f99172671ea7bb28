#pragma once
// The tools the Magic Pen's dial can offer, in three groups: low enough that the settings, which
// store the dial's chosen tools by id, and the tools, which draw and edit the dial, read one list.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/model/tool_type.hpp"

namespace client::model::magic_pen {

// The dial's tools come in three groups, in the catalogue's order.
enum class DialGroup : std::uint8_t { General, Music, Guitar };

struct CatalogEntry {
  ToolType tool;
  std::string_view id;
  DialGroup group;
};
std::span<const CatalogEntry> catalog();
// The ids of the "General" group: the dial's tools when nothing else was chosen.
std::vector<std::string> default_tool_ids();

}  // namespace client::model::magic_pen
