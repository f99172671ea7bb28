#include "client/src/corrections/card.hpp"

#include <cmath>

#include <fmt/format.h>

#include "client/src/theme/style.hpp"
#include "client/src/widgets/controls.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::corrections {

namespace {

theme::Rect last_rect() {
  return {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
          {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
}

std::string_view confirm_text(std::uint8_t state) {
  switch (state) {
    case 1: return "The reader was not sure of this bar. If it reads right as printed, confirm it.";
    case 2: return "This bar was judged by eye only.";
    case 3: return "Confirmed as printed.";
    default: return "Nothing to confirm in this bar.";
  }
}

constexpr const char* kModeNames[] = {"Fix", "What is this?", "Fonts", "Lines"};

}  // namespace

std::string clock_text(float secs) {
  const int whole = std::isfinite(secs) && secs > 0 ? static_cast<int>(secs) : 0;
  return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

CardRequests render_card(const CardView& v, CardLayout* layout) {
  CardRequests out;
  CardLayout drawn;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // Beside its bar when the canvas said where it is, else at the top right of the board.
  if (v.rect) {
    ImGui::SetNextWindowPos({v.rect->max.x + 12, v.rect->min.y}, ImGuiCond_Always);
  } else {
    ImGui::SetNextWindowPos({display.x - 20, 60}, ImGuiCond_Always, {1, 0});
  }
  ImGui::SetNextWindowSize({320, 0});
  ImGui::Begin("bar_fixer_card", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  const theme::Tokens tk = theme::tokens();
  if (v.bar_number) {
    theme::label(
        {v.page ? fmt::format("Bar {} \u00B7 page {}", *v.bar_number, *v.page) : fmt::format("Bar {}", *v.bar_number),
         15, tk.text});
  } else {
    theme::label({v.scan_status == 2 ? "Nothing of this score could be read." : "No bar in doubt.", 15, tk.text});
  }
  if (v.failure_name) theme::label({*v.failure_name, 12, tk.text_muted});
  if (v.partly_read) theme::label({*v.partly_read, 12, tk.text_muted});
  if (v.compare_label) theme::label({*v.compare_label, 12, tk.accent});
  theme::label({std::string(confirm_text(v.confirm_state)), 12, tk.text}, 296);
  // The modes: fixing the bar, asking what a mark is, the score's fonts, its lines.
  for (std::uint8_t i = 0; i < 4; ++i) {
    if (i > 0) ImGui::SameLine();
    ImGui::PushID(i);
    const auto r = theme::toggle_chip(kModeNames[i], v.mode == i);
    ImGui::PopID();
    drawn.modes.push_back(r.rect);
    if (r.clicked && v.mode != i) out.mode = i;
  }
  if (v.hint) {
    theme::label({"Click a note of the bar to pick it, or play the bar to hear how it was read.", 12, tk.text_muted},
                 296);
    const auto r = theme::secondary_compact("Got it");
    drawn.hint = r.rect;
    if (r.clicked) out.dismiss_hint = true;
  }
  if (v.message) theme::label({*v.message, 12, tk.text}, 296);
  for (const auto& fix : v.fixes) {
    theme::label({fmt::format("Fix {}", fix.patch_id), 12, tk.text_muted});
    ImGui::SameLine();
    const auto r = theme::secondary_compact(fmt::format("Remove##{}", fix.patch_id));
    drawn.removes.push_back(r.rect);
    if (r.clicked) out.remove = fix.patch_id;
  }
  // The bar's sound: play or stop, where it is, the speed, the note names.
  ImGui::Dummy({0, 4});
  if (v.silent) {
    theme::label({"Nothing in this bar can be heard yet.", 12, tk.text_muted}, 296);
  } else {
    const auto play = theme::secondary_compact(v.playing ? "Stop" : "Play Bar");
    drawn.play = play.rect;
    if (play.clicked) out.toggle_audition = true;
    ImGui::SameLine();
    theme::label({fmt::format("{} / {}", clock_text(v.position_secs), clock_text(v.length_secs)), 12, tk.text_muted});
  }
  const auto slower = theme::secondary_compact("Slower");
  drawn.slower = slower.rect;
  if (slower.clicked) out.speed = v.speed - 0.25f;
  ImGui::SameLine();
  theme::label({fmt::format("{:.2f}\u00D7", v.speed), 12, tk.text});
  ImGui::SameLine();
  const auto faster = theme::secondary_compact("Faster");
  drawn.faster = faster.rect;
  if (faster.clicked) out.speed = v.speed + 0.25f;
  ImGui::SameLine();
  const auto names = theme::toggle_chip("Do Re Mi", v.solfege);
  drawn.note_names = names.rect;
  if (names.clicked) out.toggle_note_names = true;
  if (v.mode == 3) {
    const auto undo = theme::secondary_compact("Undo system change");
    drawn.undo_system = undo.rect;
    if (undo.clicked) out.undo_system = true;
  }
  ImGui::Dummy({0, 6});
  if (v.same_issue_label) {
    const auto r = theme::toggle_chip(*v.same_issue_label, v.also_same_issue);
    drawn.same_issue = r.rect;
    if (r.clicked) out.also_same_issue = !v.also_same_issue;
  }
  if (v.confirm_state == 1 || v.confirm_state == 3) {
    const auto r = theme::secondary_compact(v.confirm_state == 3 ? "Unconfirm" : "Confirm as printed");
    drawn.confirm = r.rect;
    if (r.clicked) (v.confirm_state == 3 ? out.unconfirm : out.confirm) = true;
  }
  const auto prev = theme::secondary_compact("Previous problem");
  drawn.previous = prev.rect;
  if (prev.clicked) out.previous_problem = true;
  ImGui::SameLine();
  const auto next = theme::secondary_compact("Next problem");
  drawn.next = next.rect;
  if (next.clicked) out.next_problem = true;
  const auto original = theme::toggle_chip("Show as printed", v.original);
  drawn.original = original.rect;
  if (original.clicked) out.set_original = !v.original;
  ImGui::SameLine();
  const auto compare = theme::toggle_chip("Compare", v.compare);
  drawn.compare = compare.rect;
  if (compare.clicked) out.compare = !v.compare;
  ImGui::SameLine();
  const auto done = theme::secondary_compact("Done");
  drawn.finish = done.rect;
  if (done.clicked) out.finish = true;
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  drawn.window = {{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}};
  ImGui::End();
  if (layout) *layout = drawn;
  return out;
}

BarMenuAnswer render_bar_fixer_menu(theme::Vec2 at) {
  BarMenuAnswer out;
  ImGui::SetNextWindowPos({at.x, at.y}, ImGuiCond_Always);
  ImGui::Begin("bar_fixer_menu", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  static constexpr std::pair<const char*, BarMenuItem> kItems[] = {{"Fix This Bar", BarMenuItem::FixThisBar},
                                                                   {"Play Bar", BarMenuItem::PlayBar},
                                                                   {"What is this?", BarMenuItem::WhatIsThis},
                                                                   {"Lines", BarMenuItem::Lines}};
  for (const auto& [label, item] : kItems) {
    if (ImGui::Selectable(label)) out.item = item;
    out.items.push_back(last_rect());
  }
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  out.rect = {{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}};
  ImGui::End();
  return out;
}

}  // namespace client::corrections
