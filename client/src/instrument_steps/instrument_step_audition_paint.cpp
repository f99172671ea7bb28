// The passage audition's layer of a page: the box dragged out or selected, its label, play badge
// and dial, and the bars' Fix-it buttons and verdict thumbs (declared in
// instrument_step_audition.hpp).
#include "client/src/instrument_steps/instrument_step_audition.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/src/instrument_steps/instrument_deps.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/controls.hpp"

namespace client::instrument_steps::instrument_audition {

namespace au = ::client::tools::audition;
namespace av = ::client::tools::audition_verdict;

namespace {

// A row button as an item of the toolkit under its own id ("audition_thumb_up:0:2",
// "audition_fix:0:2"), at the square where it is drawn, so that what finds the frame's widgets
// finds it by that name. Two staves of a page number their bars alike: the staff seeds the id.
// The page's own item keeps the pointer, and the click still goes through the page's input.
void register_row_button(const std::string& id, std::uint32_t staff, const au::Rect& r) {
  if (!ImGui::GetCurrentContext() || !GImGui->CurrentWindow) return;
  ImGuiContext& g = *GImGui;
  const ImGuiLastItemData last = g.LastItemData;
  ImGui::PushID(static_cast<int>(staff));
  const ImGuiID item = ImGui::GetID(id.c_str());
  ImGui::PopID();
  const bool added = ImGui::ItemAdd(ImRect(r.x0, r.y0, r.x1, r.y1), item, nullptr, ImGuiItemFlags_NoNav);
  if (added) IMGUI_TEST_ENGINE_ITEM_INFO(item, id.c_str(), g.LastItemData.StatusFlags);
  g.LastItemData = last;
}

// The local audition dial: where the passage plays, or where a tap or a pause left it, with the
// names of the notes sounding there joined by a space.
std::optional<au::DialRecord> audition_dial(const PassageAudition& a, const shared::audition::AuditionPassage& p) {
  const float t = a.player && !a.player->is_finished() ? a.player->elapsed_secs() : a.position_secs;
  if (!(a.player && !a.player->is_finished()) && !(t > 0)) return std::nullopt;
  const auto d = shared::audition::dial_at(p.keyframes, t);
  if (!d) return std::nullopt;
  const shared::audition::NoteNames& names = p.keyframes[d->index].names;
  return au::DialRecord{fmt::format("{}", fmt::join(names, " ")), d->geometry[0], d->geometry[1], d->geometry[2],
                        d->geometry[3], d->band[0], d->band[1]};
}

}  // namespace

void paint_layer(const Deps& d, canvas::paint::LayerContext& ctx) {
  if (!d->board()->tools || d->current_tool() != tools::ToolType::PassageAudition) return;
  const tools::AuditionInput& in = d->board()->tools->page.audition;
  PassageAudition& a = audition_state(d);
  const std::uint16_t page = ctx.frame.placement.page_index;
  const theme::Color32 accent =
      theme::tokens_for(d->history() ? history::chosen_theme(*d->history()) : theme::AppTheme{}).accent;
  canvas::overlays::PassagePage pp;
  pp.accent = accent;
  pp.now_s = ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0;
  // The pointer, for the row buttons' hover look and tooltips.
  if (ImGui::GetCurrentContext() && ImGui::IsMousePosValid())
    pp.pointer = theme::Vec2{ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y};
  const bool adjusting = in.drag && in.drag->edges.any();
  if (in.drag && !adjusting && in.drag->page == page && in.drag->end)
    pp.drag = std::array<float, 4>{in.drag->anchor[0], in.drag->anchor[1], (*in.drag->end)[0], (*in.drag->end)[1]};
  if (in.selection && in.selection->first == page) {
    canvas::overlays::PassageSelection sel;
    sel.rect = in.selection->second;
    sel.adjusting = adjusting;
    if (a.passage && a.passage->page == page) {
      const shared::audition::AuditionPassage& p = *a.passage;
      sel.label = p.label;
      // A playable passage in the accent colour with its play badge; a refused one dashed.
      sel.display_mode = p.playable ? 1 : 0;
      sel.playing = playing(d);
      sel.show_unverified = true;
      sel.unreadable = p.unreadable;
      sel.passage = &p;
      sel.verdict_shown = [](const au::UnreadableBar&) { return true; };
      sel.verdict = [d](std::uint32_t page, std::uint32_t staff, std::uint32_t bar) -> std::optional<av::Verdict> {
        const auto v = d->audition_verdict_for(page, staff, bar);
        if (!v) return std::nullopt;
        return *v == shared::bar_verdict::Verdict::up ? av::Verdict::Up : av::Verdict::Down;
      };
      sel.note = a.verdict_note;
      if (a.focused_bar.on)
        sel.inspected = av::InspectedBar{page, a.focused_bar.bar, a.focused_bar.staff};
      sel.picture = d->history() && history::audition_verdict_picture(*d->history());
      pp.local_dial = audition_dial(a, p);
    }
    pp.selection = std::move(sel);
  }
  const au::Measure measure = [](const std::string& text, float size) {
    const theme::Vec2 v = theme::measure_text(text, size);
    return au::Vec2{v.x, v.y};
  };
  pp.serif_measure = [](const std::string& text, float size) {
    const theme::Vec2 v = theme::measure_text(text, size, theme::serif_font(size).family);
    return au::Vec2{v.x, v.y};
  };
  std::optional<au::Tooltip> tip;
  pp.unverified_tip = &tip;
  const canvas::overlays::PassagePainted painted = canvas::overlays::paint_audition(ctx, pp, measure);
  // A row button's tooltip wins over the unverified bar's under it.
  if (painted.tooltip) tip = painted.tooltip;
  if (tip) theme::fancy_tooltip_at_pointer(tip->id, tip->title, tip->body);
  if (painted.pointing_hand) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // The buttons the rows showed (kept in the toolkit's memory for the next frame's clicks) are
  // items of the frame too.
  for (const av::ShownFix& fix : painted.fixes) register_row_button(fix.id, fix.staff, fix.rect);
  for (const av::ShownThumb& t : painted.thumbs) register_row_button(t.id, t.staff, t.rect);
}

}  // namespace client::instrument_steps::instrument_audition
