/*
 * Takes in marks that other participants add and paints the notices about them.
 * ingest_markup_arrival filters a received arrival and hands it to the caller's ArrivalFlashState;
 * on later frames the two render steps read that same state at the caller's `now`, one for the
 * toast and one for the board's glowing edges. The toast is measured by toast_row before
 * show_toast draws it through the caller's island. A click on "Jump" travels back through
 * show_toast to state.jump, whose event gives the page to scroll to.
 */
#include "client/src/canvas/overlays/arrival_toast.hpp"

#include <imgui.h>

#include <algorithm>

#include "base/src/text_space.hpp"
#include "client/src/canvas/overlays/flashes.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/item.hpp"

namespace client::canvas::overlays {

namespace {

ImU32 im(theme::Color32 c) { return theme::to_toolkit(c); }

// The room kept on each side of the toast's row: the island's padding and a margin.
constexpr float kToastSideRoom = 12;

}  // namespace

theme::Vec2 toast_anchor(const theme::Rect& board) { return {board.center().x, board.min.y + 64}; }

// The result is set inside the content callback, which captures the locals here by reference, so
// `island` has to run the content before it returns and must not keep it.
bool show_toast(const sync::markup_flash::ArrivalToast& toast, theme::Vec2 at, bool dark, const IslandFrame& island) {
  const theme::Tokens k = theme::tokens();
  const theme::StyledText message{toast.message(), 13, k.text, theme::serif_font(13).family};
  const theme::ButtonSpec chip = theme::chip("Jump", theme::ChipStyle{k.surface_alt, k.text_strong, k.border, 13});
  // One row that wraps: an item that would run past the window (less the card's padding and a
  // margin) starts the next line. Laid out before it is drawn, so that the island knows its size
  // from the first frame it is shown.
  const ToastRow row = toast_row(theme::text_width(message), theme::text_size(message).y,
                                 theme::button_width_of(chip), theme::button_height_of(chip),
                                 ImGui::GetIO().DisplaySize.x - 2 * kToastSideRoom);
  bool jump = false;
  island("markup_arrival_toast", at, row.size, [&] {
    // The pushed spacing makes a wrapped line start kToastItemGap below the last, the same gap
    // toast_row adds to the height. The pop at the end of the callback has to match it.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kToastItemGap, kToastItemGap));
    const ImVec2 box = ImGui::GetCursorScreenPos();
    // The star goes straight to the draw list, which takes no room in the layout, so the dummy
    // reserves its 16 by 16 box.
    ImGui::Dummy(ImVec2(16, 16));
    const theme::PathShape star = sparkle({{box.x, box.y}, {box.x + 16, box.y + 16}}, dark);
    std::vector<ImVec2> pts;
    for (const theme::Vec2& p : star.points) pts.emplace_back(p.x, p.y);
    // A concave star: filled as a fan of triangles from its centre.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 c(box.x + 8, box.y + 8);
    // The modulo joins the last point to the first and closes the outline.
    for (std::size_t i = 0; i < pts.size(); ++i) dl->AddTriangleFilled(c, pts[i], pts[(i + 1) % pts.size()], im(star.fill));
    if (!row.message_wraps) ImGui::SameLine(0, kToastItemGap);
    theme::label(message);
    if (!row.chip_wraps) ImGui::SameLine(0, kToastItemGap + kToastChipSpace);
    jump = theme::add(chip).fancy_tooltip("Go to the page and show the mark").clicked;
    ImGui::PopStyleVar();
  });
  return jump;
}

// For example, with a limit of 200, a message of 150 by 18 ends at 16 + 2 + 150 = 168 and stays
// beside the star. A chip of 50 by 24 would end at 168 + 8 + 50 = 226, so it wraps, and the size
// is 168 by 18 + 2 + 24 = 44.
ToastRow toast_row(float message_w, float message_h, float chip_w, float chip_h, float limit) {
  ToastRow out;
  float row = 16, line = 16, width = 0, height = 0;
  const auto next = [&](float w, float h, float gap, bool& wraps) {
    // An exact fit stays on the line. An item wider than the limit still gets a line of its own,
    // and the width then exceeds the limit.
    wraps = row + gap + w > limit;
    if (!wraps) {
      row += gap + w;
      line = std::max(line, h);
      return;
    }
    width = std::max(width, row);
    height += line + kToastItemGap;
    row = w;
    line = h;
  };
  next(message_w, message_h, kToastItemGap, out.message_wraps);
  next(chip_w, chip_h, kToastItemGap + kToastChipSpace, out.chip_wraps);
  out.size = {std::max(width, row), height + line};
  return out;
}

bool ingest_markup_arrival(sync::markup_flash::ArrivalFlashState& state, const ArrivalIntake& in,
                           std::string_view author, std::uint16_t page, std::string_view kind, float x, float y,
                           std::uint64_t now) {
  if (in.style == model::MarkupArrivalFlashStyle::off) return false;
  if (base::same_participant_name(author, in.local_display_name) || in.author_is_local) return false;
  if (!in.author_shown) return false;
  const auto event = sync::markup_flash::MarkupArrivalEvent::from_wire(std::string(author), page, kind, x, y);
  if (!event) return false;
  // An arrival on a visible page is still taken; the state is only told that it is on screen.
  const bool on_screen = std::find(in.visible_pages.begin(), in.visible_pages.end(), std::size_t(page)) !=
                         in.visible_pages.end();
  state.ingest(*event, on_screen, in.style, now);
  return true;
}

std::optional<std::uint16_t> render_markup_arrival_toast(sync::markup_flash::ArrivalFlashState& state,
                                                         const theme::Rect& board, bool dark, std::uint64_t now,
                                                         const IslandFrame& island) {
  const auto toast = state.current_toast(now);
  if (!toast) return std::nullopt;
  if (!show_toast(*toast, toast_anchor(board), dark, island)) return std::nullopt;
  const auto event = state.jump(now);
  // A click can still find no event to jump to, and then there is no page to answer.
  if (!event) return std::nullopt;
  return event->page_index;
}

bool render_markup_arrival_vignette(const sync::markup_flash::ArrivalFlashState& state, const theme::Rect& board,
                                    bool dark, std::uint64_t now, theme::Shapes& painter) {
  const float level = state.vignette_level(now);
  // Written as a negation so that a NaN level paints nothing either.
  if (!(level > 0)) return false;
  painter.push_back(vignette_mesh(board, dark, level));
  return true;
}

}  // namespace client::canvas::overlays
