/*
 * Keeps the dial's tools in one compile-time table, lent out as a read-only span and filtered by
 * group for the default ids.
 */
#include "client/src/model/magic_pen_catalog.hpp"

#include <array>

namespace client::model::magic_pen {

namespace {

// Entries stay grouped in DialGroup order. The settings store the ids, so renaming one breaks the
// match with choices already saved. The size must follow the rows: a spare slot would become an
// entry with an empty id.
constexpr std::array<CatalogEntry, 12> kCatalog = {{
    {ToolType::Eraser, "eraser", DialGroup::General},
    {ToolType::Text, "text", DialGroup::General},
    {ToolType::Comment, "comment", DialGroup::General},
    {ToolType::Audio, "audio", DialGroup::General},
    {ToolType::Mover, "mover", DialGroup::General},
    {ToolType::Ligado, "ligado", DialGroup::Music},
    {ToolType::NotationStamp, "notation", DialGroup::Music},
    {ToolType::Barre, "barre", DialGroup::Guitar},
    {ToolType::ZorvStamp, "zorv", DialGroup::Guitar},
    {ToolType::LhStamp, "lh", DialGroup::Guitar},
    {ToolType::StringStamp, "string", DialGroup::Guitar},
    {ToolType::FretboardDiagram, "fretboard", DialGroup::Guitar},
}};

}  // namespace

std::span<const CatalogEntry> catalog() { return kCatalog; }

// Keeps table order: eraser, text, comment, audio, mover.
std::vector<std::string> default_tool_ids() {
  std::vector<std::string> out;
  for (const auto& e : kCatalog)
    if (e.group == DialGroup::General) out.emplace_back(e.id);
  return out;
}

}  // namespace client::model::magic_pen
