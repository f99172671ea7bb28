// The preferences window's shared controls: tab rows, switches, hints, chip-row labels and level
// meters, painted in the window's palette roles.
#include "client/src/preferences/preferences_controls.hpp"
#include "client/src/preferences/preferences_rules.hpp"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/item.hpp"
#include "base/src/whole_numbers.hpp"

namespace client::preferences {

namespace {

// Points at the caller's list only between two calls of record_controls, and each thread has its
// own. Nothing here clears or owns the list, so whoever set it must pass null before the list goes
// away.
thread_local DrawnControls* t_drawn = nullptr;

// Appends in drawing order and doesn't merge equal labels, so a label drawn twice gives two
// entries. The label is copied because the view may not outlive the frame.
void note(std::string_view label, const theme::Response& r, bool on) {
  if (t_drawn) t_drawn->push_back({std::string(label), r.rect, on});
}

ImDrawList* draw_list() { return ImGui::GetWindowDrawList(); }

// Alpha is scaled by the same factor as the colour channels, so the result is fainter and not
// merely darker.
theme::Color32 scaled(theme::Color32 c, float k) {
  auto ch = [k](std::uint8_t v) { return base::nearest_byte(k, v); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

float text_height(std::string_view text, float size) { return theme::measure_text(text, size).y; }

}  // namespace

void record_controls(DrawnControls* into) { t_drawn = into; }

void note_control(std::string_view label, const theme::Response& r, bool on) { note(label, r, on); }

theme::Response chip(std::string_view label, bool on) {
  theme::Response r = theme::toggle_chip(label, on);
  note(label, r, on);
  return r;
}

// The values are matched to the fields by position alone. All of them have one type, so a swapped
// pair would still compile and only show as wrong colours; a new role must go in at the same place
// here and in the struct.
Palette palette() {
  const theme::Tokens& t = theme::tokens();
  return {t.background, t.field,       t.text,          t.text_muted, t.success, t.danger,
          t.surface_alt, t.accent,     t.accent_bright, t.border,     t.surface, t.text_strong};
}

void space(float n) { theme::extra_gap(n); }

theme::Response tab_button(std::string_view label, bool selected) {
  const Palette p = palette();
  const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  // The id comes from the label, so two controls with the same label in one id scope would share
  // it. The copy gives GetID the terminated string it needs.
  theme::Response r = theme::allocate_item(ImGui::GetID(std::string(label).c_str()), {width, 34});
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  const bool dark = theme::active_theme() == theme::AppTheme::DarkRosewood;
  theme::Color32 ink = p.text;
  if (selected) {
    // The dark theme lays a translucent accent (alpha 45 of 255) over what is behind; the others
    // mix 14 % of the accent into the raised colour, which stays opaque.
    const theme::Color32 fill = dark ? theme::from_unmultiplied(p.accent.r, p.accent.g, p.accent.b, 45)
                                     : theme::lerp_opaque(p.raised, p.accent, 0.14);
    theme::paint(draw_list(), theme::RectShape{r.rect, 8, fill, {1, p.accent}});
    const float cy = r.rect.center().y;
    // The accent bar covers 4 to 7 points from the left edge, which is why a selected label starts
    // at 15 instead of 12.
    theme::paint(draw_list(), theme::RectShape{{{r.rect.min.x + 4, cy - 7}, {r.rect.min.x + 7, cy + 7}}, 1.5f, p.accent, {}});
    ink = dark ? p.accent_light : p.accent;
  } else if (r.hovered) {
    theme::paint(draw_list(), theme::RectShape{r.rect, 8, p.hover_fill, {1, p.border}});
    ink = p.strong;
  }
  const float h = text_height(label, 14);
  theme::draw_text(draw_list(), {r.rect.min.x + (selected ? 15.0f : 12.0f), r.rect.center().y - h / 2}, label, 14,
                   ink);
  note(label, r, selected);
  return r;
}

theme::Response toggle_switch(bool& on, std::string_view label, float text_size) {
  const Palette p = palette();
  const theme::Vec2 ts = theme::measure_text(label, text_size);
  // The 46 points are the 36-point track and a gap of 10 before the text. The height never falls
  // below the track's 20, even for small text.
  theme::Response r = theme::allocate_item(ImGui::GetID(std::string(label).c_str()), {ts.x + 46, std::max(ts.y, 20.0f)});
  // The flip comes before any drawing, so the track, the knob's target and the recorded state
  // already show the new value in the frame of the click.
  if (r.clicked && r.enabled) {
    on = !on;
    r.changed = true;
  }
  const float knob_at = theme::animate_bool(r.id, on, 0.12f);
  const float cy = r.rect.center().y;
  const theme::Rect track{{r.rect.min.x, cy - 10}, {r.rect.min.x + 36, cy + 10}};
  if (on)
    theme::paint(draw_list(), theme::RectShape{track, 10, scaled(p.success, 0.85f), {1.5f, p.success}});
  else
    theme::paint(draw_list(), theme::RectShape{track, 10, p.hover_fill, {1.5f, r.hovered ? p.accent : p.border}});
  // The knob's centre travels from 10 to 26 points, 10 short of either end of the track. Only its
  // place is animated; the colours follow `on` at once.
  theme::paint(draw_list(), theme::CircleShape{{r.rect.min.x + 10 + 16 * knob_at, cy}, 7,
                                               on ? p.background : p.muted, {}});
  theme::draw_text(draw_list(), {r.rect.min.x + 46, cy - ts.y / 2}, label, text_size, p.text);
  note(label, r, on);
  return r;
}

void line(std::string_view text, float size, theme::Color32 color) {
  theme::label({std::string(text), size, color}, std::max(1.0f, ImGui::GetContentRegionAvail().x));
}

void hint(std::string_view text) { line(text, 12, palette().muted); }

theme::Response chip_row_label(std::string_view text) {
  const Palette p = palette();
  const theme::Vec2 ts = theme::measure_text(text, 14);
  // Labels up to 96 points wide take the same cell, so the chips of stacked rows line up; a wider
  // label pushes its own row's chips to the right.
  theme::Response r = theme::allocate_item(ImGui::GetID(std::string(text).c_str()), {std::max(96.0f, ts.x), 34}, false);
  theme::draw_text(draw_list(), {r.rect.min.x, r.rect.center().y - ts.y / 2}, text, 14, p.text);
  // Leaves the cursor on this row, so the caller's next item lands beside the label.
  ImGui::SameLine();
  return r;
}

void meter(std::string_view label, float level, float peak, float mark) {
  const Palette p = palette();
  // The two items below have fixed ids, so this scope keeps one meter's apart from another's. It
  // must be popped before returning.
  ImGui::PushID(std::string(label).c_str());
  theme::Response box = theme::allocate_item(ImGui::GetID("label"), {80, 14}, false);
  theme::draw_text(draw_list(), box.rect.min, label, 12, p.muted);
  ImGui::SameLine();
  theme::Response bar = theme::allocate_item(ImGui::GetID("bar"), {220, 10}, false);
  const theme::Rect b = bar.rect;
  // The finite test has to come first, since a clamp lets NaN through. An infinite value therefore
  // lands at the left end, not the right. A level of 0.5 ends 110 points in.
  auto x_at = [&](float v) { return b.min.x + 220 * std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); };
  theme::paint(draw_list(), theme::RectShape{b, 3, p.track, {}});
  // The colour compares the unclamped values, and a NaN level fails the comparison and keeps the
  // accent colour.
  theme::paint(draw_list(), theme::RectShape{{b.min, {x_at(level), b.max.y}}, 3, level >= mark ? p.success : p.accent, {}});
  theme::paint(draw_list(), theme::LineShape{{x_at(peak), b.min.y}, {x_at(peak), b.max.y}, {1, scaled(p.muted, 0.6f)}});
  // Drawn last and 2 points taller at both ends, so the mark stays visible over the fill and the
  // peak's tick.
  theme::paint(draw_list(), theme::LineShape{{x_at(mark), b.min.y - 2}, {x_at(mark), b.max.y + 2}, {2, p.danger}});
  ImGui::SameLine();
  theme::label({meter_text(level, mark), 12, p.muted});
  ImGui::PopID();
}

}  // namespace client::preferences
