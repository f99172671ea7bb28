// The bottom bar: the page pill (page keys, the page field, the page view key and the setlist's
// controls) and the room pill with its mutes.
#include <algorithm>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/ui/chrome/gui.hpp"
#include "client/src/theme/base_controls.hpp"
#include "client/src/ui/toolbar/options_bar.hpp"
#include "client/src/ui/toolbar/options_bar_parts.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"

namespace client::ui::toolbar {

using chrome::Pivot;
using theme::Vec2;
using namespace bar_parts;

namespace {

// The text of a row of 30-point keys is moved down to the row's middle; the toolkit counts the
// moved item as a whole line tall from there, which would make the island taller than the row.
// The island reaches as far down as it did before the row, or to the row's bottom.
void keep_row_bottom(float reach_before, float row_bottom) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  w->DC.CursorMaxPos.y = std::max(reach_before, row_bottom);
}

}  // namespace

void metronome_mute_button(BottomBarHost& app, Row& row) {
  row.place();
  if (theme::secondary_compact(metronome_mute_label(app.view().metronome_muted))
          .fancy_tooltip(kMetronomeMuteTip)
          .clicked)
    app.toggle_room_metronome_mute();
}

void audition_mute_button(BottomBarHost& app, Row& row) {
  row.place();
  const bool muted = app.view().audition_muted;
  if (theme::secondary_compact(audition_mute_label(muted)).fancy_tooltip(kAuditionMuteTip).clicked)
    app.set_audition_peer_muted(!muted);
}

// The page pill's last key: single or facing pages, switched when clicked while it may be.
void page_view_toggle(BottomBarHost& app, Row& row) {
  row.place(30, 30);
  const PageViewKey k = page_view_key(app.view().page_view);
  chrome::Key key{{"", k.facing ? theme::icon_page_facing : theme::icon_page_single},
                  "page_view",
                  std::string(k.label),
                  "",
                  std::string(k.tooltip),
                  30,
                  k.facing,
                  k.enabled};
  if (chrome::Key::show(key, app.context().gui).clicked && k.enabled) app.toggle_page_view_mode();
}

void render_bottom_bar(BottomBarHost& app, ImGuiContext* gui) {
  BarContext& ctx = app.context();
  const BottomBarView& view = app.view();
  const BottomBarPlan plan = bottom_bar_plan(view.input);
  const AppTheme th = theme::active_theme();
  const Vec2 corner{ctx.board.max.x - 12, ctx.board.max.y - 12};
  auto mutes = [&] {
    Row row;
    if (plan.metronome_mute) metronome_mute_button(app, row);
    if (plan.audition_mute) audition_mute_button(app, row);
  };
  if (plan.corner_only) {
    if (plan.room_pill == RoomPill::Frameless) chrome::bare_at_faded(gui, "room_pill", Pivot::RightBottom, corner, 1, mutes);
    return;
  }
  if (plan.page_pill) {
    island(
        gui, "page_pill", Pivot::LeftBottom, {ctx.board.min.x + 12, ctx.board.max.y - 12}, ctx.scroll_dim,
        [&] {
          ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
          if (plan.page_keys) {
            // The row is centred across the keys' 30 points: the field and the count stand in
            // its middle, not at its top.
            const float line_top = ImGui::GetCursorPosY();
            const auto centred = [line_top](float height) { ImGui::SetCursorPosY(line_top + (30 - height) / 2); };
            const float reach_before = ImGui::GetCurrentWindow()->DC.CursorMaxPos.y;
            const float row_bottom = ImGui::GetCursorScreenPos().y + 30;
            if (chrome::Key::show({{"", theme::icon_previous}, "page_previous", "Previous page", "PgUp", "", 30}, gui)
                    .clicked)
              app.step_page(false);
            ImGui::SameLine();
            int page = int(view.page_index) + 1;
            ImGui::PushFont(theme::font_for(theme::Family::Proportional, 12));
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(5, std::max(0.0f, (22 - ImGui::GetFontSize()) / 2)));
            ImGui::SetNextItemWidth(theme::measure_text(std::to_string(view.input.page_count), 12).x + 16);
            centred(ImGui::GetFrameHeight());
            // A click that does not drag makes the field typable at once: a number typed after it
            // goes to the field, not to the tools' shortcuts, and Enter takes it. A typed number
            // is gone to only at Enter (typing 150 would otherwise draw pages 1 and 15 on the way,
            // and the page asked for would wait behind them); a drag goes as it moves.
            ImGuiIO& io = ImGui::GetIO();
            const bool click_types = io.ConfigDragClickToInputText;
            io.ConfigDragClickToInputText = true;
            const bool moved = theme::drag_int("##page_field", &page, 0.25f, 1, int(view.input.page_count), "%d",
                                              ImGuiSliderFlags_AlwaysClamp);
            // Escape puts back the number the field showed when typing began: nowhere to go.
            const bool escaped = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
            if (moved && !escaped && !ImGui::TempInputIsActive(ImGui::GetItemID()))
              if (auto idx = page_index_for(page, view.input.page_count); idx && *idx != view.page_index)
                app.go_to_page(*idx);
            io.ConfigDragClickToInputText = click_types;
            ImGui::PopStyleVar();
            ImGui::PopFont();
            ImGui::SameLine();
            const std::string count = "/ " + std::to_string(view.input.page_count);
            centred(theme::measure_text(count, 12).y);
            theme::label({count, 12, theme::tokens().text_muted});
            ImGui::SameLine();
            centred(30);
            if (chrome::Key::show({{"", theme::icon_next}, "page_next", "Next page", "PgDn", "", 30}, gui).clicked)
              app.step_page(true);
            ImGui::SameLine();
            chrome::pill_divider(th, 30);
            ImGui::SameLine();
            Row key_row;
            page_view_toggle(app, key_row);
            keep_row_bottom(reach_before, row_bottom);
          }
          if (plan.setlist_controls && view.setlist_controls) {
            // After the page keys, 6 points on; on a line of their own when they would reach the
            // room pill (as wide as they were drawn in the last frame).
            const ImGuiID kept = ImGui::GetID("setlist_controls_width");
            ImGuiStorage* storage = ImGui::GetStateStorage();
            if (plan.page_keys) {
              ImGui::SameLine(0, 6);
              const ImGuiWindow* room = plan.room_pill == RoomPill::Local ? ImGui::FindWindowByName("room_pill") : nullptr;
              const float limit = room && room->WasActive ? room->Pos.x - 12 : ctx.board.max.x - 12;
              if (ImGui::GetCursorScreenPos().x + storage->GetFloat(kept, 0) > limit) ImGui::NewLine();
            }
            ImGui::BeginGroup();
            view.setlist_controls();
            ImGui::EndGroup();
            storage->SetFloat(kept, ImGui::GetItemRectSize().x);
          }
          ImGui::PopStyleVar();
        });
  }
  if (plan.room_pill == RoomPill::Local) {
    island(gui, "room_pill", Pivot::RightBottom, corner, ctx.scroll_dim, [&] {
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 2));
      const float reach_before = ImGui::GetCurrentWindow()->DC.CursorMaxPos.y;
      // 4 points of space before the lock, with no item spacing after them (a space is not an
      // item); the 2 points after the share key follow its spacing.
      ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 4);
      const Vec2 p = vv(ImGui::GetCursorScreenPos());
      ImGui::Dummy(ImVec2(14, 30));
      theme::paint_icon(theme::icon_lock, Rect::from_size({p.x, p.y + 8}, {14, 14}), theme::tokens().text_muted);
      ImGui::SameLine();
      ImGui::SetCursorScreenPos({ImGui::GetCursorScreenPos().x, p.y + (30 - theme::measure_text("Local", 12.5f).y) / 2});
      theme::label({"Local", 12.5f, theme::tokens().text_muted})
          .fancy_tooltip("This score is on this computer only. Nobody else can see it.");
      ImGui::SameLine();
      ImGui::SetCursorScreenPos({ImGui::GetCursorScreenPos().x, p.y});
      if (chrome::Key::show(
              {{"", theme::icon_share}, "share", "Share room", "", "Open this score to others in a live room.", 30},
              gui)
              .clicked)
        app.trigger_share_room();
      ImGui::SameLine();
      ImGui::Dummy(ImVec2(2, 30));
      keep_row_bottom(reach_before, p.y + 30);
      ImGui::PopStyleVar();
    });
  } else if (plan.room_pill == RoomPill::Frameless) {
    chrome::bare_at_faded(gui, "room_pill", Pivot::RightBottom, corner, ctx.scroll_dim, [&] {
      mutes();
      if (plan.metronome_mute || plan.audition_mute) ImGui::SameLine();
      if (plan.stop_presenting) {
        if (theme::secondary_compact("Stop Presenting").clicked) app.stand_down_as_presenter();
      } else if (plan.start_presenting) {
        if (theme::primary_sized("Start Presenting", {0, 0}, 12, 27, 12).clicked) app.crown_presenter();
      }
    });
  }
}

}  // namespace client::ui::toolbar
