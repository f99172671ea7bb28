/*
 * A right click over a mark on a drawn page selects it and opens a small menu at the pointer,
 * offering deletion and, for some masking tapes, a timed flash. The open menu is a request kept in
 * the application's state between frames, and it lives only while its item is still the board's
 * selection. Each frame the step settles the request first, then draws the window and records its
 * layout, and last carries out a choice or closes on a click elsewhere.
 */
#include "client/src/app/markup_menu.hpp"

#include <imgui.h>

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/app/annotation_document.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/widgets/base_controls.hpp"
#include "client/src/tools/hit_test.hpp"

namespace client::app::markup_menu {

namespace {

theme::Rect last_item() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

bool on_board(const PdfViewerApp& app) { return !std::holds_alternative<mode::Dashboard>(app.mode); }

}  // namespace

// Finds the first page rectangle under the pointer and asks the hit test for a mark there, limited
// by the user's access. The point is passed as fractions of the page: on a page 800 wide starting
// at x = 100, a pointer at x = 300 gives 0.25. That page's answer is final, even when it is empty.
std::optional<tools::SelectedItem> mark_at(PdfViewerApp& app, theme::Vec2 screen) {
  if (!app.annotations->doc) return std::nullopt;
  const auto& rects = app.board->drawn.page_rects;
  for (std::size_t page = 0; page < rects.size(); ++page) {
    const auto& r = rects[page];
    // Skipping pages without an area also keeps the divisions below from dividing by zero.
    if (r.width() <= 0 || r.height() <= 0 || !r.contains({screen.x, screen.y})) continue;
    const tools::HitPoint at{(screen.x - r.min.x) / r.width(), (screen.y - r.min.y) / r.height(), r.width(),
                             r.height(), app.document->zoom_factor};
    const platform::crdt::Doc& doc = *app.annotations->doc;
    auto txn = doc.transact();
    if (!txn) return std::nullopt;
    return tools::hit_test_where(static_cast<std::uint16_t>(page), doc, *txn, tools::move_filter(access_of(app)), at);
  }
  return std::nullopt;
}

void menu_step(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  MarkupMenuState& m = *app.markup_menu;
  m.fresh = false;
  if (!f.imgui() || !on_board(app)) {
    m.request.reset();
    return;
  }
  const ImGuiIO& io = ImGui::GetIO();
  const theme::Vec2 mouse{io.MousePos.x, io.MousePos.y};
  auto& selection = app.board->tools->selection;
  // A secondary click over a mark selects it and opens the menu at the pointer.
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
    if (auto item = mark_at(app, mouse)) {
      selection = *item;
      m.request = MarkupMenuRequest{*item, mouse};
      m.fresh = true;
    }
  }
  // A selection cleared or moved to another item closes the menu, so its commands can't act on a
  // mark that is no longer selected.
  if (!selection || (m.request && m.request->item != *selection)) m.request.reset();
  if (!m.request) {
    m.layout = {};
    return;
  }
  f.request_repaint();
  ImGui::SetNextWindowPos({m.request->at.x, m.request->at.y});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {4, 4});
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 2});
  ImGui::Begin("##markup_menu", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoMove);
  m.layout.items.clear();
  bool remove = theme::selectable("Delete", false, 0, {140, 0});
  m.layout.remove = last_item();
  m.layout.items.emplace_back("Delete");
  // A left press inside the row's rectangle counts at once, beside the selectable's own result.
  remove = remove || (m.layout.remove.contains(mouse) && ImGui::IsMouseClicked(ImGuiMouseButton_Left));
  // A masking tape is offered for flashing where the user may change what the room shares.
  const auto* room = std::get_if<mode::Room>(&app.mode);
  // Outside a room the tape can always be flashed; inside one, only when the room is hosted.
  const bool offer_flash = m.request->item.kind == tools::SelKind::MaskingTape && (!room || room->hosted);
  bool flash = false;
  // Cleared each frame so that a rectangle from an earlier tape doesn't remain for an item without
  // this row.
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
  ImGui::PopStyleVar(2);

  if (remove) {
    m.request.reset();
    if (delete_selected_markup(app) && app.board->frame) app.board->frame->document_changed = true;
    return;
  }
  if (flash) {
    // The id is copied first because resetting the request destroys the item that holds it.
    const std::string id = m.request->item.id;
    m.request.reset();
    overlays::flash_tape(app, id, 2000);
    return;
  }
  const bool clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right) ||
                       ImGui::IsMouseClicked(ImGuiMouseButton_Middle);
  const bool pointer_known = ImGui::IsMousePosValid(&io.MousePos);
  // The click that opened the menu is still reported in this frame, so fresh keeps it from closing
  // the menu. Later clicks close it when they fall more than 2 units outside the window or have no
  // valid position.
  if (!m.fresh && clicked && (!pointer_known || !m.layout.window.expand(2, 2).contains(mouse))) m.request.reset();
}

}  // namespace client::app::markup_menu
