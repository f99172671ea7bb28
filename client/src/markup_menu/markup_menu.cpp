#include "client/src/markup_menu/markup_menu.hpp"

#include <imgui.h>

#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/theme/base_controls.hpp"
#include "client/src/theme/controls.hpp"

namespace client::markup_menu {

namespace {

theme::Rect last_item() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

}  // namespace

std::optional<tools::SelectedItem> mark_at(const std::vector<theme::Rect>& page_rects, const platform::crdt::Doc& doc,
                                           float zoom, const tools::AccessContext& access, theme::Vec2 screen) {
  for (std::size_t page = 0; page < page_rects.size(); ++page) {
    const auto& r = page_rects[page];
    if (r.width() <= 0 || r.height() <= 0 || !r.contains({screen.x, screen.y})) continue;
    auto txn = doc.transact();
    if (!txn) return std::nullopt;
    return canvas::hit_test::hit_test_where(static_cast<std::uint16_t>(page), *txn, tools::move_filter(access),
                                            (screen.x - r.min.x) / r.width(), (screen.y - r.min.y) / r.height(),
                                            r.width(), r.height(), zoom);
  }
  return std::nullopt;
}

void step(MarkupMenuState& m, const Deps& deps, platform::shell::Frame& f) {
  // Off the board (the start page, the rehearsal timeline shown) there is no menu; full screen
  // keeps it, as it keeps the marks it acts on.
  if (!f.imgui() || !deps->on_board()) {
    m.request.reset();
    return;
  }
  const ImGuiIO& io = ImGui::GetIO();
  const theme::Vec2 mouse{io.MousePos.x, io.MousePos.y};
  std::optional<tools::SelectedItem>* chosen = deps->selection();
  if (!chosen) {
    m.request.reset();
    return;
  }
  std::optional<tools::SelectedItem>& selection = *chosen;
  // A secondary click over a mark selects it and opens the menu at the pointer.
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
    if (auto item = deps->mark_at(mouse)) {
      selection = *item;
      m.request = MarkupMenuRequest{*item, mouse};
    }
  }
  if (!selection) m.request.reset();
  if (!m.request) {
    m.layout = {};
    return;
  }
  f.request_repaint();
  ImGui::SetNextWindowPos({m.request->at.x, m.request->at.y});
  // The theme's modal frame with a 4-point margin, and its shadow softened to a 16-point blur.
  const theme::AppTheme th = theme::active_theme();
  const theme::WindowFrame frame = theme::modal_frame_for(th);
  theme::push_side_frame(frame, {4, 4});
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 2});
  ImGui::Begin("##markup_menu", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoMove);
  theme::side_frame_shadow(frame);
  m.layout.items.clear();
  // The items act on the board's selection, which may have moved on since the menu opened.
  bool remove = theme::selectable("Delete", false, 0, {140, 0});
  m.layout.remove = last_item();
  m.layout.items.emplace_back("Delete");
  remove = remove || (m.layout.remove.contains(mouse) && ImGui::IsMouseClicked(ImGuiMouseButton_Left));
  // A masking tape is offered for flashing where the user may change what the room shares.
  const bool offer_flash = selection->kind() == tools::SelKind::MaskingTape && deps->may_flash();
  bool flash = false;
  m.layout.flash.reset();
  if (offer_flash) {
    flash = theme::selectable("Flash 2s", false, 0, {140, 0});
    m.layout.flash = last_item();
    m.layout.items.emplace_back("Flash 2s");
    flash = flash || (m.layout.flash->contains(mouse) && ImGui::IsMouseClicked(ImGuiMouseButton_Left));
  }
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  m.layout.window = {{at.x, at.y}, {at.x + size.x, at.y + size.y}};
  ImGui::End();
  ImGui::PopStyleVar();
  theme::pop_side_frame();

  if (flash) {
    const std::string id = selection->id();
    m.request.reset();
    deps->flash_tape(id, 2000);
    return;
  }
  if (remove) {
    m.request.reset();
    deps->delete_selected();
    return;
  }
  const bool clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right) ||
                       ImGui::IsMouseClicked(ImGuiMouseButton_Middle);
  const bool pointer_known = ImGui::IsMousePosValid(&io.MousePos);
  if (clicked && (!pointer_known || !m.layout.window.expand(2, 2).contains(mouse))) m.request.reset();
}

}  // namespace client::markup_menu
