// The inspectors' lists of names (composers, arrangers, genres, tags) edited as removable chips.
#include "client/src/library_window/library_window_hub_draw.hpp"
#include "client/src/library_window/library_window_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/bidi/bidi.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"

namespace client::library_window {

// A list of names edited as removable chips ("Bach  ×", "#jazz  ×" for tags), an entry field
// with its Add button, and the facet's names that hold what is typed as suggestion chips. True
// when the list changed this frame.
bool token_list(std::string_view noun, std::vector<std::string>& list, std::string& input,
                const std::vector<std::pair<std::string, std::uint64_t>>* facet, bool tags, LibraryWindowLayout& l) {
  const theme::Tokens t = theme::tokens();
  ImGui::PushID(noun.data(), noun.data() + noun.size());
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 8});
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  bool first = true;
  // Keeps the next item of this width on the row when it fits.
  auto place = [&](float width) {
    if (!first && ImGui::GetItemRectMax().x + 8 + width <= right) ImGui::SameLine(0, 8);
    first = false;
  };
  auto chip = [&](const std::string& label, const theme::ChipStyle& style, bool strong) {
    theme::ButtonSpec b = theme::chip(bidi::bidi_reshape(label), style);
    b.label.strong = strong;
    b.min_size.y = 28;
    b.padding = {10, 4};
    place(theme::measure_text(b.label.text, 13).x + 2 * b.padding.x);
    return theme::add(b);
  };
  bool changed = false;
  std::optional<std::size_t> drop;
  for (std::size_t i = 0; i < list.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const std::string label = (tags ? "#" : "") + list[i] + "  \u00d7";
    theme::Response r = chip(label, {t.accent, t.on_accent, t.accent_bright, 13}, true);
    r.compact_tooltip("Remove");
    l.tokens.emplace_back(fmt::format("{}:{}", noun, list[i]), r.rect);
    if (r.clicked) drop = i;
    ImGui::PopID();
  }
  if (drop) {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(*drop));
    changed = true;
  }
  place(150);
  // The theme's library field, 150 by 28 points, in the serif face.
  const std::string hint = fmt::format("Add {}\u2026", noun);
  const theme::Response field = theme::sized_field(theme::FontId{12.5f, theme::Family::Serif}, theme::FieldEditor{"inspector_input", input, hint}, theme::style_library_fields, 150, 28, 8);
  const bool enter = field.submitted;
  l.token_fields.emplace_back(std::string(noun), field.rect);
  place(theme::measure_text("Add", 12).x + 24);
  const bool add = theme::secondary_compact("Add").clicked;
  l.token_add.emplace_back(std::string(noun), last_item());
  if ((enter || add) && !trimmed(input).empty()) changed |= library::push_value(list, input, tags);
  if (facet) {
    const std::vector<std::string> offered = library::token_suggestions(*facet, list, input);
    if (!offered.empty()) {
      first = true;
      place(0);
      ImGui::TextDisabled("Suggestions");
      const theme::ChipStyle quiet{
          theme::active_theme() == theme::AppTheme::DarkRosewood ? theme::rgb(0x14, 0x11, 0x10) : t.surface,
          t.text_muted, t.border, 13};
      for (const std::string& name : offered) {
        ImGui::PushID(name.c_str());
        const theme::Response r = chip(name, quiet, false);
        l.token_suggestions.emplace_back(fmt::format("{}:{}", noun, name), r.rect);
        if (r.clicked) {
          input = name;
          changed |= library::push_value(list, input, tags);
        }
        ImGui::PopID();
      }
    }
  }
  ImGui::PopStyleVar();
  ImGui::PopID();
  return changed;
}

}  // namespace client::library_window
