#include "client/src/ui/toolbar/toolbox_gui.hpp"

#include <algorithm>
#include <string>

#include "client/src/bidi/bidi.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/ui/toolbar/toolbox_strip.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/base_controls.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/theme/frames.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::ui::toolbar {

using chrome::Rect;
using chrome::Vec2;

namespace {

using theme::iv;
using theme::vv;

chrome::Key strip_key(theme::IconPainter icon, std::string name, std::string title, std::string shortcut,
                      std::string body, bool active = false, bool enabled = true) {
  return chrome::Key{{"", icon}, std::move(name), std::move(title), std::move(shortcut), std::move(body),
                     kStripKeySize, active, enabled};
}

// Places items from the right edge leftwards, each centred on the strip's middle line.
class RightToLeft {
 public:
  RightToLeft(float right, float middle) : x_(right), middle_(middle) {}
  // Moves the layout cursor to where an item of this size goes and returns its left edge.
  float place(Vec2 size) {
    if (placed_) x_ -= kClusterSpacing;
    x_ -= size.x;
    placed_ = true;
    ImGui::SetCursorScreenPos({x_, middle_ - size.y / 2});
    return x_;
  }
  float left() const { return x_; }

 private:
  float x_;
  float middle_;
  bool placed_ = false;
};

// The strip's text buttons: 14-point text on a control 22 points high.
constexpr float kStripButtonText = 14, kStripControlHeight = 22;

Vec2 button_size(std::string_view text) {
  const ImGuiStyle& st = ImGui::GetStyle();
  const Vec2 t = theme::measure_text(text, kStripButtonText);
  // The glyph's line is taller than its ink (the emoji face's ascent): the control height holds it.
  return {t.x + 2 * st.FramePadding.x, kStripControlHeight};
}

// A standard button with a coloured, optionally struck-through text; true when clicked.
bool glyph_button(const char* id, std::string_view text, Vec2 size, Color32 color, bool struck,
                  std::string_view hover) {
  const std::string label = std::string("##") + id;
  const bool clicked = ImGui::Button(label.c_str(), iv(size));
  const ImVec2 mn = ImGui::GetItemRectMin(), mx = ImGui::GetItemRectMax();
  theme::draw_text_anchored(ImGui::GetWindowDrawList(), {(mn.x + mx.x) / 2, (mn.y + mx.y) / 2}, {0.5f, 0.5f}, text,
                            kStripButtonText, color);
  if (struck) {
    const float y = (mn.y + mx.y) / 2;
    ImGui::GetWindowDrawList()->AddLine({mn.x + 4, y}, {mx.x - 4, y}, theme::to_toolkit(color), 1.5f);
  }
  if (!hover.empty() && ImGui::IsItemHovered()) theme::hover_text(hover);
  return clicked;
}


}  // namespace

theme::Response strip_badge(std::string_view text, bool clickable, AppTheme th) {
  const ui::toolbar::StripColors c = ui::toolbar::strip_colors(th);
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const Vec2 box = strip_badge_size(text);
  theme::Response r;
  // A badge that cannot be clicked takes its room without sensing clicks: it still knows the
  // pointer over it, for its hover text.
  if (clickable) {
    r.clicked = ImGui::InvisibleButton("##strip_badge", iv(box));
  } else {
    ImGui::Dummy(iv(box));
  }
  r.hovered = ImGui::IsItemHovered();
  r.rect = {vv(pos), {pos.x + box.x, pos.y + box.y}};
  const bool lit = clickable && r.hovered;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(iv(r.rect.min), iv(r.rect.max), theme::to_toolkit(c.field), 10);
  dl->AddRect(iv(r.rect.min), iv(r.rect.max), theme::to_toolkit(lit ? c.accent : c.border), 10);
  // Clickable, the text stands out of the strip; otherwise it keeps to the muted ink.
  theme::draw_text_anchored(dl, r.rect.center(), {0.5f, 0.5f}, text, 12, clickable ? c.secondary : c.muted);
  if (lit) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return r;
}

Vec2 strip_badge_size(std::string_view text) { return {theme::measure_text(text, 12).x + 18, 20}; }

namespace {

// The jump row's colours: hover fill, outline, accent, text, secondary text.
struct JumpColours {
  Color32 hover, outline, accent, text, secondary;
};
JumpColours jump_colours(AppTheme th) {
  switch (th) {
    case AppTheme::DarkRosewood:
      return {theme::rgb(0x20, 0x1B, 0x17), theme::rgb(0x5A, 0x4A, 0x38), theme::rgb(0xD2, 0xA0, 0x5C),
              theme::rgb(0xF2, 0xDD, 0xB8), theme::rgb(0xED, 0xE4, 0xD6)};
    case AppTheme::IvoryWhite:
      return {theme::rgb(0xEA, 0xEA, 0xED), theme::rgb(0xD2, 0xD2, 0xD7), theme::rgb(0x56, 0x56, 0x5A),
              theme::rgb(0x12, 0x12, 0x14), theme::rgb(0x1C, 0x1C, 0x1F)};
    case AppTheme::Nocturn:
      return {theme::rgb(0xE8, 0xF0, 0xF8), theme::rgb(0xCC, 0xDA, 0xEA), theme::rgb(0x1C, 0x69, 0xC4),
              theme::rgb(0x0E, 0x1A, 0x2A), theme::rgb(0x14, 0x22, 0x34)};
    default:  // SonataGold and Spruce
      return {theme::rgb(0xEF, 0xE6, 0xD8), theme::rgb(0xD8, 0xC8, 0xB0), theme::rgb(0x94, 0x55, 0x17),
              theme::rgb(0x1C, 0x15, 0x0D), theme::rgb(0x27, 0x1F, 0x17)};
  }
}

// A key of the tempo row with its tooltip shown also while disabled; true when clicked.
bool tempo_key(ImGuiContext* gui, const chrome::Key& k) { return chrome::Key::show(k, gui).clicked && k.enabled; }

}  // namespace

TempoKeys tempo_keys(uint16_t base_bpm) {
  return {chrome::Key{{"\u2212", nullptr}, "score_tempo_down", "Slower", "", "", 20, false, base_bpm > 30},
          chrome::Key{{"+", nullptr}, "score_tempo_up", "Faster", "", "", 20, false, base_bpm < 240}};
}

theme::Response jump_start_row(ImGuiContext* gui, Rect area) {
  const JumpColours c = jump_colours(theme::active_theme(gui));
  const ImVec2 pos(area.min.x, area.min.y);
  const float width = std::max(area.width(), 1.0f);
  ImGui::SetCursorScreenPos(pos);
  theme::Response r;
  r.clicked = ImGui::InvisibleButton("##score_jump_start", ImVec2(width, 26));
  r.hovered = ImGui::IsItemHovered();
  r.rect = {vv(pos), {pos.x + width, pos.y + 26}};
  chrome::note_rect(gui, "score_jump_start", r.rect);
  if (r.hovered) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    theme::hover_text("Take the dial back to the first bar of the score.");
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (r.hovered) {
    dl->AddRectFilled(iv(r.rect.min), iv(r.rect.max), theme::to_toolkit(c.hover), 6);
    dl->AddRect(iv(r.rect.min), iv(r.rect.max), theme::to_toolkit(c.outline), 6, 0, 1);
  }
  const float middle = pos.y + 13, centre = pos.x + 12;
  dl->AddRectFilled({centre - 4.5f - 1, middle - 5}, {centre - 4.5f + 1, middle + 5}, theme::to_toolkit(c.accent),
                    0.5f);
  dl->AddTriangleFilled({centre + 4.5f, middle - 5}, {centre + 4.5f, middle + 5}, {centre - 3, middle},
                        theme::to_toolkit(c.accent));
  theme::draw_text_anchored(dl, {pos.x + 26, middle}, {0, 0.5f}, "Jump to Beginning", 13.5f,
                            r.hovered ? c.text : c.secondary, theme::serif_font(13.5f).family);
  return r;
}

namespace {

// What one frame of the pop-up gave back: the doubtful flag's copy, the tempo slot and the jump
// flag, and whether a press of any button fell outside the pop-up.
struct PlayMenuResult {
  bool doubtful_bars = false;
  std::optional<uint16_t> tempo;
  bool jump = false;
  bool clicked_outside = false;
};

// The pop-up with its top-left corner at `at`: whether the doubtful bars play, the tempo in steps
// of 5 and the jump back to the first bar.
PlayMenuResult show_score_play_menu(ImGuiContext* gui, Vec2 at, AppTheme th, bool doubtful_bars,
                                    uint16_t base_bpm) {
  PlayMenuResult out;
  out.doubtful_bars = doubtful_bars;
  const theme::Tokens& t = theme::tokens();
  const theme::WindowFrame frame = theme::modal_frame_for(th);
  ImGui::SetNextWindowPos(iv(at));
  // 180 points of content across; its height follows the rows.
  ImGui::SetNextWindowContentSize(ImVec2(180, 0));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
  // The modal frame (its fill, outline and rounding) with 10 points inside it, and its shadow
  // softened to a 16-point blur under the pop-up.
  theme::push_side_frame(frame, {10, 10});
  Rect window_rect;
  if (ImGui::Begin("score_play_menu", nullptr, flags)) {
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    theme::side_frame_shadow(frame);
    theme::label({"Playback", 15, t.text_strong, theme::serif_font(15).family});
    theme::extra_gap(4);
    theme::fancy_checkbox(out.doubtful_bars, {"Play doubtful bars", 13.5f, t.text, theme::serif_font(13.5f).family});
    theme::extra_gap(6);
    // "Tempo" on the left; "−", the tempo and "+" from the right edge inwards, all centred on the
    // row's middle.
    const theme::Family serif = theme::serif_font(13.5f).family;
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float left = top.x, right = left + 180;
    const std::string bpm = std::to_string(base_bpm) + " BPM";
    const Vec2 bpm_size = theme::measure_text(bpm, 13.5f, serif);
    const float text_h = std::max(theme::measure_text("Tempo", 13.5f, serif).y, bpm_size.y);
    const float row_h = std::max(20.0f, text_h), text_y = top.y + (row_h - text_h) / 2, key_y = top.y + (row_h - 20) / 2;
    ImGui::SetCursorScreenPos({left, text_y});
    theme::label({"Tempo", 13.5f, t.text, serif});
    const float minus_x = right - 20 - 4 - bpm_size.x - 4 - 20;
    ImGui::SetCursorScreenPos({minus_x, key_y});
    const TempoKeys keys = tempo_keys(base_bpm);
    if (tempo_key(gui, keys.down))
      out.tempo = uint16_t(std::max(0, int(base_bpm) - 5));
    ImGui::SetCursorScreenPos({minus_x + 20 + 4, text_y});
    theme::label({bpm, 13.5f, t.text, serif});
    ImGui::SetCursorScreenPos({right - 20, key_y});
    if (tempo_key(gui, keys.up)) out.tempo = uint16_t(base_bpm + 5);
    // The row's height as an item, so that the gap after it is added to the usual spacing.
    ImGui::SetCursorScreenPos({left, top.y});
    ImGui::Dummy(ImVec2(0, row_h));
    theme::extra_gap(6);
    const ImVec2 row_at = ImGui::GetCursorScreenPos();
    const Rect row_area{vv(row_at), {row_at.x + ImGui::GetContentRegionAvail().x, row_at.y + 26}};
    if (jump_start_row(gui, row_area).clicked) out.jump = true;
    window_rect = {vv(ImGui::GetWindowPos()),
                   {ImGui::GetWindowPos().x + ImGui::GetWindowSize().x, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y}};
  }
  ImGui::End();
  theme::pop_side_frame();
  // A click of any button outside the pop-up closes it.
  const ImVec2 m = ImGui::GetIO().MousePos;
  bool clicked = false;
  for (int b = 0; b < ImGuiMouseButton_COUNT; ++b) clicked = clicked || ImGui::IsMouseClicked(b);
  out.clicked_outside = clicked && !window_rect.contains({m.x, m.y});
  return out;
}

}  // namespace

PlayMenuFrame score_play_menu(ImGuiContext* gui, StripState& s, const ToolboxCalls& calls, float space,
                              const std::function<void(Vec2)>& place_key, AppTheme th) {
  PlayMenuFrame out;
  out.offered = playback_menu_offered(space, s.loaded_pdf_path.has_value(), s.reading_playable, s.hidden_bars_playing);
  if (!out.offered) {
    s.playback_menu_open = false;
    return out;
  }
  place_key({kStripKeySize, kStripKeySize});
  const chrome::KeyResult k =
      chrome::Key::show(strip_key(theme::icon_caret_down, "score_play_menu", "Playback options", "",
                                  "Whether the bars the reader could not verify play, the tempo, and a jump back "
                                  "to the beginning.",
                                  s.playback_menu_open),
                        gui);
  if (k.clicked) s.playback_menu_open = !s.playback_menu_open;
  if (!s.playback_menu_open) return out;
  out.repaint = true;
  const PlayMenuResult m = show_score_play_menu(gui, {k.rect.max.x - 200, k.rect.max.y + 4}, s.theme.value_or(th),
                                                s.play_doubtful_bars, clamp_base_bpm(s.audition_bpm));
  const auto call = [](const auto& f, auto... a) {
    if (f) f(a...);
  };
  bool applied = false;
  if (m.doubtful_bars != s.play_doubtful_bars) {
    call(calls.set_play_doubtful_bars, m.doubtful_bars);
    applied = true;
  }
  if (m.tempo) {
    call(calls.set_score_tempo, *m.tempo);
    applied = true;
  }
  if (m.jump) {
    call(calls.jump_score_to_beginning);
    applied = true;
  }
  // A press on the menu key is the key's own: its click closes the menu, which a press counted
  // as outside the menu would first close and the click then open again.
  const ImVec2 p = ImGui::GetIO().MousePos;
  if (!applied && m.clicked_outside && !k.rect.contains({p.x, p.y})) s.playback_menu_open = false;
  return out;
}

ToolboxFrame show_toolbox_content(ImGuiContext* gui, const StripInput& in, Rect area, AppTheme th) {
  ToolboxFrame out;
  StripReport& r = out.strip;
  const StripState& s = *in.state;
  const StripPalette palette = strip_palette(s.theme);
  ImGuiWindow* w = ImGui::GetCurrentWindow();

  // 1. The menu bar, laid out horizontally from the left edge.
  ImGui::SetCursorScreenPos(iv(area.min));
  theme::menu_bar_style();
  const ImGuiLayoutType layout = w->DC.LayoutType;
  w->DC.LayoutType = ImGuiLayoutType_Horizontal;
  ImGui::BeginGroup();
  // "Tools" is left out while the timeline shows a past moment (the menus' context says when).
  out.menu = chrome::show_menu_bar(in.menus, in.bodies ? *in.bodies : chrome::own_menu_bodies());
  ImGui::EndGroup();
  w->DC.LayoutType = layout;
  theme::pop_menu_bar_style();
  r.menu_right = ImGui::GetItemRectMax().x;

  // 2. The right-hand cluster.
  const float middle = area.center().y;
  RightToLeft row(area.max.x, middle);
  const Vec2 key{kStripKeySize, kStripKeySize};
  ImGui::PushID("toolbox");
  row.place(key);
  r.close = chrome::Key::show(strip_key(theme::icon_close, "close_document", "Close", "",
                                        "Close this score and go back to the dashboard."),
                              gui)
                .clicked;
  row.place(key);
  r.preferences =
      chrome::Key::show(strip_key(theme::icon_gear, "preferences", "Preferences", s.preferences_keys, ""), gui)
          .clicked;
  if (s.hands_free_enabled) {
    static constexpr std::string_view kEye = "\U0001F441";
    const EyeFace face = eye_face(in.hands_free_paused);
    const Vec2 size = button_size(kEye);
    row.place(size);
    r.eye = glyph_button("hands_free_eye", kEye, size, face.color, face.struck, "");
    chrome::note_rect(gui, "hands_free_eye", {vv(ImGui::GetItemRectMin()), vv(ImGui::GetItemRectMax())});
  }
  if (s.acoustic_enabled && s.page_count >= 1) {
    static constexpr std::string_view kEar = "\U0001F442";
    EarContext ctx;
    ctx.reading_present = s.reading_present;
    ctx.reading_is_examined = s.reading_is_examined;
    ctx.followable = s.followable;
    ctx.hub_paused = in.hub.paused;
    ctx.estimate_present = in.hub.latest && in.hub.latest->status != "none";
    ctx.confidence = in.hub.latest ? in.hub.latest->confidence : 0;
    ctx.min_confidence = s.acoustic_min_confidence;
    const EarFace face = ear_face(ear_state(ctx), palette);
    const Vec2 size = button_size(kEar);
    row.place(size);
    const bool clicked = glyph_button("acoustic_ear", kEar, size, face.color, face.struck, face.hover);
    r.ear = clicked && face.clickable;
    chrome::note_rect(gui, "acoustic_ear", {vv(ImGui::GetItemRectMin()), vv(ImGui::GetItemRectMax())});
  }
  row.place({chrome::kPillDividerWidth, kStripKeySize});
  chrome::pill_divider(th, kStripKeySize);
  row.place(key);
  r.zoom_in = chrome::Key::show(strip_key(theme::icon_plus, "zoom_in", "Zoom in", "",
                                          "Hold Ctrl (or Cmd) and scroll to zoom smoothly."),
                                gui)
                  .clicked;
  row.place({theme::measure_text("500%", 12.5f).x + 14, 20});  // the options bar's zoom field
  int percent = static_cast<int>(zoom_field_value(s.zoom));
  if (ui::toolbar::strip_zoom(percent)) r.field = percent;
  chrome::note_rect(gui, "strip_zoom", {vv(ImGui::GetItemRectMin()), vv(ImGui::GetItemRectMax())});
  const float zoom_out_left = row.place(key);
  r.zoom_out =
      chrome::Key::show(
          strip_key(theme::icon_minus, "zoom_out", "Zoom out", "", "Ctrl+0 (or Cmd+0) goes back to 100%."), gui)
          .clicked;

  r.playback_shown = playback_keys_shown(zoom_out_left - r.menu_right, s.reading_job_running,
                                         s.loaded_pdf_path.has_value(), s.reading_playable);
  const PlayMenuFrame menu =
      in.state ? score_play_menu(gui, *in.state, in.calls ? *in.calls : unavailable_calls(),
                                 zoom_out_left - r.menu_right, [&row](Vec2 size) { row.place(size); }, th)
               : PlayMenuFrame{};
  r.play_menu_shown = menu.offered;
  out.repaint = menu.repaint;
  if (r.playback_shown) {
    const bool playing = s.player_exists && !s.player_paused;
    row.place(key);
    const chrome::Key play = playing ? strip_key(theme::icon_pause, "score_pause", "Pause", "", "Pause the score.")
                                     : strip_key(theme::icon_play, "score_play", "Play", "",
                                                 "Play the score from the page in view.", false,
                                                 !s.reading_job_running);
    r.play = chrome::Key::show(play, gui).clicked;
  }
  const BadgeFace badge =
      zoom_badge(row.left() - r.menu_right, s.presenter_active, s.own_zoom_span, s.presenter_zoom_span);
  if (badge.shown) {
    r.badge_shown = true;
    row.place(strip_badge_size(badge.text));
    // Only the emphasised badge offers the Match: the plain one takes no click.
    theme::Response b = strip_badge(badge.text, badge.emphasised, th);
    if (b.hovered) theme::hover_text(kBadgeHover);
    chrome::note_rect(gui, "zoom_badge", b.rect);
    r.badge = b.clicked;
  }
  ImGui::PopID();
  r.cluster_left = row.left();

  // 3. The title between them.
  const std::optional<std::string> title = strip_title(s.room_code.has_value(), s.room_name, s.pdf_path);
  if (title) {
    const TitlePlace place = title_place(r.menu_right, r.cluster_left, *title);
    if (place.drawn) {
      const theme::Family serif = theme::serif_font(kTitleSize).family;
      // Shortened in reading order first, then put in display order for a right-to-left name.
      const std::string text = bidi::bidi_reshape(elide_to_width(*title, place.max_width, [&](std::string_view t) {
                                 return theme::measure_text(t, kTitleSize, serif).x;
                               })).str();
      theme::draw_text_anchored(w->DrawList, {place.center_x, middle}, {0.5f, 0.5f}, text, kTitleSize,
                                palette.muted_ink, serif);
      r.title = text;
    }
  }

  return out;
}

}  // namespace client::ui::toolbar
