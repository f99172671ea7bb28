#include "client/src/canvas/overlays/comment_window.hpp"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "client/src/bidi/bidi.hpp"
#include "client/src/canvas/overlays/editors.hpp"
#include "client/src/canvas/overlays/layers.hpp"
#include "client/src/markdown/render.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/style.hpp"
#include "shared/src/comment_sign/comment_sign.hpp"

namespace client::canvas::overlays {

namespace {

ImVec4 rgb(int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

// A button that also counts a primary click while the pointer is over it this frame.
bool button(const char* label, ImVec4 color) {
  ImGui::PushStyleColor(ImGuiCol_Text, color);
  const bool clicked = ImGui::SmallButton(label);
  ImGui::PopStyleColor();
  return clicked || (ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left));
}

// The window's text at a size of its own, from the nearest proportional raster.
class TextSize {
 public:
  explicit TextSize(float size) {
    ImGui::PushFont(theme::font_for(theme::Family::Proportional, size));
    ImGui::SetWindowFontScale(size / std::max(GImGui->FontBaseSize, 1.0f));
  }
  ~TextSize() {
    ImGui::SetWindowFontScale(1);
    ImGui::PopFont();
  }
  TextSize(const TextSize&) = delete;
  TextSize& operator=(const TextSize&) = delete;
};

// The title, bold at 13.5 points, in the title bar between the collapse arrow and the close button.
void paint_title(const std::string& text) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const ImRect bar = w->TitleBarRect();
  const float size = 13.5f;
  ImFont* f = theme::font_for(theme::Family::Proportional, size);
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  const float close = bar.GetHeight();
  // After the collapse arrow, where the toolkit puts a title.
  const float arrow = (w->Flags & ImGuiWindowFlags_NoCollapse) ? 0 : GImGui->FontSize + ImGui::GetStyle().ItemInnerSpacing.x;
  const ImVec2 at(bar.Min.x + pad.x + arrow, bar.GetCenter().y - size * 0.5f);
  const ImU32 col = ImGui::GetColorU32(rgb(0xED, 0xE4, 0xD6));
  w->DrawList->PushClipRect(bar.Min, ImVec2(bar.Max.x - close, bar.Max.y), false);
  w->DrawList->AddText(f, size, at, col, text.c_str());
  w->DrawList->AddText(f, size, ImVec2(at.x + 0.6f, at.y), col, text.c_str());
  w->DrawList->PopClipRect();
}

// A separator line in the middle of 6 points of height, across the window.
void separator() {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float w = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  ImGui::Dummy(ImVec2(w, 6));
  ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, at.y + 3), ImVec2(at.x + w, at.y + 3),
                                      ImGui::GetColorU32(ImGuiCol_Separator));
}

theme::Rect item_rect() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

}  // namespace

std::optional<ModerationChoice> moderation_buttons(bool blocked) {
  std::optional<ModerationChoice> out;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 2));
  if (button("Report", rgb(0x96, 0x8E, 0x84))) out = ModerationChoice::Report;
  ImGui::SameLine();
  if (button(blocked ? "Unblock" : "Block", rgb(0xE2, 0x6E, 0x5A)))
    out = blocked ? ModerationChoice::Unblock : ModerationChoice::Block;
  ImGui::PopStyleVar();
  return out;
}

CommentWindowAnswer show_comment_window(theme::Vec2 at, const CommentWindowFacts& f,
                                        const std::function<bool(bool)>& moderation_row) {
  CommentWindowAnswer out;
  if (f.comment == nullptr) return out;
  const model::CommentData& c = *f.comment;
  bool open = true;
  // Right of and above the badge; a badge near the window's edge moves the window in only as far
  // as its size of the last frame asks, so that its text and its close button stay on screen.
  const std::string name = fmt::format("###comment_window_{}", c.id);
  theme::Vec2 corner{at.x + 20, at.y - 20};
  if (const ImGuiWindow* last = ImGui::FindWindowByName(name.c_str())) {
    const ImVec2 disp = ImGui::GetIO().DisplaySize;
    corner = editors::place_editor(corner, {last->Size.x, last->Size.y}, theme::Rect{{0, 0}, {disp.x, disp.y}});
  }
  ImGui::SetNextWindowPos(ImVec2(corner.x, corner.y));
  // The window's frame is the theme's, not the board's: shown while the board draws its pages, it
  // would take the board's bare window (no margin, border or corners, the canvas's fill).
  const ImGuiStyle* base = theme::base_style();
  const ImGuiStyle& look = base ? *base : ImGui::GetStyle();
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, look.WindowPadding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, look.WindowBorderSize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, look.WindowRounding);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, look.Colors[ImGuiCol_WindowBg]);
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0),
                                      ImVec2(kCommentWindowWidth + 2 * look.WindowPadding.x, f.screen_height));
  // The body's text is 13-point proportional; the title is painted over the bar's empty label.
  const std::string title = fmt::format("Comment by {}", bidi::bidi_reshape(c.author));
  ImGui::PushFont(theme::font_for(theme::Family::Proportional, 13));
  // The title's light colour needs a dark bar under it, in every theme: on the toolkit's pale
  // bars of the light themes it could hardly be read.
  // The collapse arrow and the close button, drawn on the bar, in the title's colour.
  for (ImGuiCol bar : {ImGuiCol_TitleBg, ImGuiCol_TitleBgActive, ImGuiCol_TitleBgCollapsed})
    ImGui::PushStyleColor(bar, rgb(kCommentTitleBar.r, kCommentTitleBar.g, kCommentTitleBar.b));
  ImGui::PushStyleColor(ImGuiCol_Text, rgb(0xED, 0xE4, 0xD6));
  const bool shown = ImGui::Begin(name.c_str(), &open,
                                  ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
  ImGui::PopStyleColor(5);
  ImGui::PopStyleVar(3);
  if (shown) {
    paint_title(title);
    const TextSize body(13);
    const theme::BodyTextStyle body_style(13);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kCommentWindowWidth);
    const float limit = std::max(0.66f * f.screen_height, 80.0f);
    const float want = ImGui::CalcTextSize(c.text.c_str(), nullptr, false, kCommentWindowWidth).y +
                       2 * ImGui::GetStyle().ItemSpacing.y + ImGui::GetTextLineHeight();
    ImGui::BeginChild(fmt::format("comment_text_{}", c.id).c_str(), ImVec2(kCommentWindowWidth, std::min(want, limit)));
    markdown::render(c.text);
    ImGui::EndChild();
    const std::string when = c.timestamp ? comment_time_text(*c.timestamp) : std::string();
    if (!when.empty()) {
      const TextSize small(10);
      ImGui::PushStyleColor(ImGuiCol_Text, rgb(0x96, 0x8E, 0x84));
      ImGui::TextUnformatted(when.c_str());
      ImGui::PopStyleColor();
      if (f.is_private) ImGui::SameLine();
    }
    if (f.is_private) theme::private_note_tag("Private note");
    if (f.sign_kind && *f.sign_kind != 0) {
      const TextSize caption(11);
      const CommentBadgeColors colors = comment_badge_colors(f.sign_kind, false);
      ImGui::PushStyleColor(ImGuiCol_Text, rgb(colors.ink.r, colors.ink.g, colors.ink.b));
      ImGui::TextUnformatted(f.sign_caption.c_str());
      ImGui::PopStyleColor();
    }
    if (f.own) {
      separator();
      const TextSize buttons(11);
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 2));
      out.edit = button("Edit", rgb(0xC8, 0xAA, 0x78));
      out.edit_button = item_rect();
      ImGui::SameLine();
      const bool del = button(f.delete_armed ? "Confirm?" : "Delete", rgb(0xE2, 0x6E, 0x5A));
      out.delete_button = item_rect();
      ImGui::PopStyleVar();
      if (del) (f.delete_armed ? out.confirm_delete : out.arm_delete) = true;
    } else if (f.offers_moderation && moderation_row) {
      separator();
      out.moderation_used = moderation_row(f.author_blocked);
    }
    ImGui::PopTextWrapPos();
    const ImVec2 p = ImGui::GetWindowPos(), sz = ImGui::GetWindowSize();
    out.window = theme::Rect{{p.x, p.y}, {p.x + sz.x, p.y + sz.y}};
  }
  ImGui::End();
  ImGui::PopFont();
  out.closed = !open;
  return out;
}

}  // namespace client::canvas::overlays
