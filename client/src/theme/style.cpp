#include "client/src/theme/style.hpp"
#include "client/src/theme/wood.hpp"

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/theme/draw.hpp"
#include "client/src/theme/fonts.hpp"
#include "platform/src/shell/gui_memory.hpp"

namespace client::theme {

namespace {

struct Anim {
  float value;
  bool target;
  double last;
};

struct Memory {
  std::optional<AppTheme> theme;  // stored in this run
  bool restore_failed = false;    // the saved value could not be read: none
  std::unordered_map<uint32_t, Anim> anims;
  std::unordered_map<uint32_t, double> temp;
  std::unordered_map<uint32_t, std::any> data;
  double last_move = 0;
  // Where the pointer was at the last frame: the toolkit reports no movement for the frame in
  // which a pointer comes into the window, though it has just arrived.
  ImVec2 last_pointer{-FLT_MAX, -FLT_MAX};
  bool repaint = false;
  std::optional<double> wake_in;  // seconds until the earliest frame asked for later
  // Hover help was ready in the last frame / is in this one (a tooltip's first frame only sizes
  // it: it shows from the next).
  bool help_ready_before = false, help_ready_now = false;
  bool handler_registered = false;
  // The visuals apply_style installed, before any window pushed its own.
  std::optional<ImGuiStyle> base;
};

std::unordered_map<ImGuiContext*, Memory>& memories() {
  static std::unordered_map<ImGuiContext*, Memory> m;
  return m;
}

void forget(ImGuiContext* ctx, ImGuiContextHook*) { memories().erase(ctx); }

Memory& mem(ImGuiContext* ctx = nullptr) {
  if (!ctx) ctx = ImGui::GetCurrentContext();
  auto it = memories().find(ctx);
  if (it != memories().end()) return it->second;
  // The memory ends with its context (a later context may reuse the address).
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_Shutdown;
  hook.Callback = forget;
  ImGui::AddContextHook(ctx, &hook);
  return memories()[ctx];
}

}  // namespace

namespace {
// The key of the active theme in the toolkit memory the window saves between runs.
constexpr const char* kThemeKey = "theme";
}  // namespace

std::optional<AppTheme> chosen_theme(ImGuiContext* ctx) {
  if (!ctx) ctx = ImGui::GetCurrentContext();
  if (!ctx) return std::nullopt;
  Memory& m = mem(ctx);
  if (m.theme) return *m.theme;
  if (m.restore_failed) return std::nullopt;
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx);
  std::optional<std::string> saved = platform::shell::gui_memory_value(kThemeKey);
  ImGui::SetCurrentContext(prev);
  if (!saved) return std::nullopt;
  // A value restored from the previous run's memory: decoded once, older names accepted.
  auto r = parse_app_theme(*saved);
  if (r) {
    m.theme = *r;
    return *m.theme;
  }
  std::fprintf(stderr, "[theme] warning: the saved value of type AppTheme could not be read: %s\n", r.error().c_str());
  m.restore_failed = true;
  return std::nullopt;
}

AppTheme active_theme(ImGuiContext* ctx) { return chosen_theme(ctx).value_or(kDefaultTheme); }

Tokens tokens(ImGuiContext* ctx) { return tokens_for(active_theme(ctx)); }

const TextStyles& text_styles() {
  static const TextStyles s;
  return s;
}

namespace {
// 0 while no region sets its own body size (the frames are drawn on one thread).
thread_local float t_body_size = 0;
}  // namespace

float body_text_size() { return t_body_size > 0 ? t_body_size : text_styles().body; }

BodyTextStyle::BodyTextStyle(float size) : previous_(t_body_size) { t_body_size = size; }
BodyTextStyle::~BodyTextStyle() { t_body_size = previous_; }

namespace {

ImVec4 v4(Color32 c) { return ImGui::ColorConvertU32ToFloat4(to_toolkit(c)); }

}  // namespace

void apply_style(ImGuiContext* ctx, AppTheme theme) {
  if (!ctx) ctx = ImGui::GetCurrentContext();
  if (!ctx) return;  // no window: nothing to install into
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx);
  Memory& m = mem(ctx);
  m.theme = theme;
  platform::shell::set_gui_memory_value(kThemeKey, std::string(app_theme_name(theme)));
  // The font definitions are made afresh and installed; they do not depend on the theme, so the
  // atlas keeps its glyphs and a theme change never reopens a system font file.
  const FontSet& fonts = install_font_definitions(ImGui::GetIO().Fonts, font_definitions());
  ImGui::GetIO().FontDefault = fonts.proportional;

  ImGuiStyle style;
  if (is_dark(theme))
    ImGui::StyleColorsDark(&style);
  else
    ImGui::StyleColorsLight(&style);
  const Tokens& t = tokens_for(theme);
  const bool spruce = theme == AppTheme::Spruce;
  style.FramePadding = ImVec2(10, 8);  // button padding
  style.WindowPadding = ImVec2(6, 6);
  style.PopupRounding = 10;
  style.FrameRounding = 6;
  style.GrabRounding = 6;
  style.WindowBorderSize = 1;
  style.PopupBorderSize = 1;
  style.FrameBorderSize = is_dark(theme) ? 0 : 1;
  style.WindowRounding = is_dark(theme) ? 6 : 12;
  style.ScrollbarRounding = 6;
  ImVec4* c = style.Colors;
  if (is_dark(theme)) {
    c[ImGuiCol_WindowBg] = v4(window_fill(theme));
    // Child areas are scroll areas inside windows, not panels: as in the light themes, the
    // toolkit's transparent default.
    c[ImGuiCol_ChildBg] = v4(kTransparent);
    c[ImGuiCol_PopupBg] = v4(window_fill(theme));
    c[ImGuiCol_Border] = v4(t.border);
    c[ImGuiCol_FrameBg] = v4(text_field_background(theme));
    c[ImGuiCol_FrameBgHovered] = v4(widget_fill(theme, WidgetState::Hovered));
    c[ImGuiCol_FrameBgActive] = v4(widget_fill(theme, WidgetState::Pressed));
    c[ImGuiCol_Button] = v4(widget_fill(theme, WidgetState::Idle));
    c[ImGuiCol_ButtonHovered] = v4(widget_fill(theme, WidgetState::Hovered));
    c[ImGuiCol_ButtonActive] = v4(widget_fill(theme, WidgetState::Pressed));
    c[ImGuiCol_Text] = v4(label_text(theme));  // widgets push their own text (widget_look)
    c[ImGuiCol_TextDisabled] = v4(t.text_faint);
    c[ImGuiCol_Header] = v4(rgb(180, 140, 85));
    c[ImGuiCol_HeaderHovered] = v4(rgb(65, 58, 50));
    c[ImGuiCol_HeaderActive] = v4(rgb(180, 140, 85));
    c[ImGuiCol_TextSelectedBg] = v4(selection_fill(theme));
    c[ImGuiCol_SliderGrab] = v4(t.accent);
    c[ImGuiCol_SliderGrabActive] = v4(t.accent_bright);
    c[ImGuiCol_CheckMark] = v4(t.accent);
    c[ImGuiCol_MenuBarBg] = v4(panel_fill(theme));
  } else {
    c[ImGuiCol_WindowBg] = v4(window_fill(theme));
    c[ImGuiCol_ChildBg] = v4(kTransparent);
    c[ImGuiCol_PopupBg] = v4(window_fill(theme));
    c[ImGuiCol_Border] = v4(t.border);  // windows: `border` in every theme (Spruce's `track` is for idle widgets)
    c[ImGuiCol_FrameBg] = v4(text_field_background(theme));
    c[ImGuiCol_FrameBgHovered] = v4(t.surface_alt);
    c[ImGuiCol_FrameBgActive] = v4(t.surface_alt);
    c[ImGuiCol_Button] = v4(spruce ? rgb(234, 219, 192) : widget_fill(theme, WidgetState::Idle));
    c[ImGuiCol_ButtonHovered] = v4(spruce ? rgb(240, 227, 203) : widget_fill(theme, WidgetState::Hovered));
    c[ImGuiCol_ButtonActive] = v4(spruce ? rgb(222, 204, 172) : widget_fill(theme, WidgetState::Pressed));
    c[ImGuiCol_Text] = v4(t.text);
    c[ImGuiCol_TextDisabled] = v4(t.text_faint);
    const Color32 sel = selection_fill(theme);
    c[ImGuiCol_Header] = v4(sel);
    c[ImGuiCol_HeaderHovered] = v4(t.surface_alt);
    c[ImGuiCol_HeaderActive] = v4(sel);
    c[ImGuiCol_TextSelectedBg] = v4(sel);
    c[ImGuiCol_SliderGrab] = v4(t.accent);
    c[ImGuiCol_SliderGrabActive] = v4(t.accent_bright);
    c[ImGuiCol_CheckMark] = v4(t.accent);
    c[ImGuiCol_MenuBarBg] = v4(panel_fill(theme));
  }
  c[ImGuiCol_Separator] = v4(t.border);
  c[ImGuiCol_ScrollbarBg] = v4(kTransparent);
  c[ImGuiCol_ScrollbarGrab] = v4(t.track);
  c[ImGuiCol_NavHighlight] = v4(t.accent);
  ctx->Style = style;
  m.base = style;
  ImGui::SetCurrentContext(prev);
}

namespace {

// Whether the window's list begins with its own background: a fill of one colour over exactly the
// window's rectangle (its smoothed edge in the same colour, transparent). Windows that paint their
// own frame leave the toolkit's background transparent, and it is then not drawn at all.
bool begins_with_background(const ImGuiWindow& w) {
  const ImDrawList& dl = *w.DrawList;
  if (dl.VtxBuffer.Size < 3) return false;
  const ImU32 first = dl.VtxBuffer[0].col;
  if ((first & IM_COL32_A_MASK) == 0) return false;
  ImVec2 lo = dl.VtxBuffer[0].pos, hi = lo;
  for (const ImDrawVert& v : dl.VtxBuffer) {
    if ((v.col & ~IM_COL32_A_MASK) != (first & ~IM_COL32_A_MASK)) break;
    lo = ImMin(lo, v.pos);
    hi = ImMax(hi, v.pos);
  }
  const ImVec2 wmin = w.Pos, wmax(w.Pos.x + w.Size.x, w.Pos.y + w.Size.y);
  return std::abs(lo.x - wmin.x) <= 1 && std::abs(lo.y - wmin.y) <= 1 && std::abs(hi.x - wmax.x) <= 1 &&
         std::abs(hi.y - wmax.y) <= 1;
}

// Puts what `front` holds before everything `dl` holds, so that it lies beneath it.
void prepend(ImDrawList& dl, const ImDrawList& front) {
  const int nv = front.VtxBuffer.Size, ni = front.IdxBuffer.Size;
  if (nv == 0 || ni == 0) return;
  ImVector<ImDrawVert> vtx;
  vtx.resize(nv + dl.VtxBuffer.Size);
  std::memcpy(vtx.Data, front.VtxBuffer.Data, sizeof(ImDrawVert) * std::size_t(nv));
  if (dl.VtxBuffer.Size) std::memcpy(vtx.Data + nv, dl.VtxBuffer.Data, sizeof(ImDrawVert) * std::size_t(dl.VtxBuffer.Size));
  ImVector<ImDrawIdx> idx;
  idx.resize(ni + dl.IdxBuffer.Size);
  std::memcpy(idx.Data, front.IdxBuffer.Data, sizeof(ImDrawIdx) * std::size_t(ni));
  for (int i = 0; i < dl.IdxBuffer.Size; ++i) idx[ni + i] = static_cast<ImDrawIdx>(dl.IdxBuffer[i] + nv);
  ImVector<ImDrawCmd> cmds;
  for (const ImDrawCmd& c : front.CmdBuffer)
    if (c.ElemCount > 0 && !c.UserCallback) cmds.push_back(c);
  for (ImDrawCmd c : dl.CmdBuffer) {
    c.IdxOffset += static_cast<unsigned int>(ni);
    cmds.push_back(c);
  }
  dl.VtxBuffer.swap(vtx);
  dl.IdxBuffer.swap(idx);
  dl.CmdBuffer.swap(cmds);
  dl._VtxWritePtr = dl.VtxBuffer.Data + dl.VtxBuffer.Size;
  dl._IdxWritePtr = dl.IdxBuffer.Data + dl.IdxBuffer.Size;
  dl._VtxCurrentIdx += static_cast<unsigned int>(nv);
}

}  // namespace

ShadowShape popup_shadow(AppTheme theme, Rect popup, float rounding) {
  return ShadowShape{popup, rounding, {0, 6}, 18, 0, rgba(0, 0, 0, is_dark(theme) ? 90 : 40)};
}

ShadowShape window_shadow(AppTheme theme, Rect window, float rounding) {
  if (is_dark(theme)) return ShadowShape{window, rounding, {10, 20}, 15, 0, rgba(0, 0, 0, 96)};
  return ShadowShape{window, rounding, {0, 8}, 20, 0, rgba(0, 0, 0, 50)};
}

namespace {
// Kept in the window's own storage, so it holds for as long as the window lives.
const ImGuiID kMenuFrameKey = ImHashStr("##in_menu_frame");
}  // namespace

void frame_as_menu() {
  if (ImGuiWindow* w = ImGui::GetCurrentWindow()) w->StateStorage.SetBool(kMenuFrameKey, true);
}

void toolkit_shadows(ImGuiContext* ctx) {
  if (!ctx) return;
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx);
  const AppTheme theme = active_theme(ctx);
  ImDrawList front(ImGui::GetDrawListSharedData());
  for (ImGuiWindow* w : ctx->Windows) {
    if (!w->Active || w->Hidden || !w->DrawList) continue;
    const Rect r{{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}};
    ShadowShape shadow;
    if ((w->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)) || w->StateStorage.GetBool(kMenuFrameKey)) {
      if (!begins_with_background(*w)) continue;
      shadow = popup_shadow(theme, r, w->WindowRounding);
    } else if (!(w->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_NoTitleBar)) && w->WriteAccessed) {
      // A window with the toolkit's title bar stands in the toolkit's own frame. (The implicit
      // debug window, which nothing wrote to, is not drawn.)
      shadow = window_shadow(theme, r, w->WindowRounding);
    } else {
      continue;
    }
    front._ResetForNewFrame();
    front.PushTextureID(ImGui::GetIO().Fonts->TexID);
    front.PushClipRectFullScreen();
    paint(&front, shadow);
    prepend(*w->DrawList, front);
  }
  ImGui::SetCurrentContext(prev);
}

const ImGuiStyle* base_style() {
  if (!ImGui::GetCurrentContext()) return nullptr;
  const Memory& m = mem();
  return m.base ? &*m.base : nullptr;
}

StateLook widget_look(AppTheme theme, WidgetState state) {
  const Tokens& t = tokens_for(theme);
  if (is_dark(theme)) {
    // The dark visuals keep the toolkit's outlines, which are none.
    switch (state) {
      case WidgetState::Idle: return {rgb(237, 228, 214), kTransparent, 0};
      case WidgetState::Hovered: return {rgb(232, 182, 101), kTransparent, 0};
      case WidgetState::Pressed: return {kWhite, kTransparent, 0};
    }
  }
  const bool spruce = theme == AppTheme::Spruce;
  switch (state) {
    case WidgetState::Idle: return {t.text, spruce ? t.track : t.border, 1};
    case WidgetState::Hovered: return {t.accent, t.accent, 1};
    case WidgetState::Pressed: return {spruce ? t.text_strong : kWhite, t.accent_bright, 1};
  }
  return {t.text, t.border, 1};
}

Color32 widget_fill(AppTheme theme, WidgetState state) {
  const Tokens& t = tokens_for(theme);
  const bool dark = is_dark(theme);
  switch (state) {
    case WidgetState::Idle: return dark ? rgb(45, 40, 35) : t.surface;
    case WidgetState::Hovered: return dark ? rgb(65, 58, 50) : t.surface_alt;
    case WidgetState::Pressed: return dark ? rgb(180, 140, 85) : t.accent;
  }
  return t.surface;
}

Color32 selection_fill(AppTheme theme) {
  const Tokens& t = tokens_for(theme);
  switch (theme) {
    case AppTheme::DarkRosewood: return rgb(180, 140, 85);
    case AppTheme::Spruce: return rgb(147, 86, 24);
    case AppTheme::Nocturn: return lerp_opaque(t.surface, t.accent, 36.0 / 255.0);
    case AppTheme::IvoryWhite:
    case AppTheme::SonataGold: break;
  }
  return t.accent;
}

Color32 window_fill(AppTheme theme) {
  if (is_dark(theme)) return rgb(24, 21, 18);
  return theme == AppTheme::Spruce ? rgb(250, 245, 236) : tokens_for(theme).surface;
}

Color32 panel_fill(AppTheme theme) { return is_dark(theme) ? rgb(32, 28, 24) : tokens_for(theme).background; }

Color32 label_text(AppTheme theme) { return is_dark(theme) ? rgb(242, 221, 184) : tokens_for(theme).text; }

Color32 text_field_background(AppTheme theme) { return is_dark(theme) ? rgb(20, 17, 16) : tokens_for(theme).field; }

StateLook selection_look(AppTheme theme) {
  const Tokens& t = tokens_for(theme);
  if (is_dark(theme)) return {kWhite, kTransparent, 0};
  return {theme == AppTheme::Nocturn ? t.text_strong : kWhite, theme == AppTheme::Nocturn ? t.text_strong : kWhite, 1};
}

float animate_bool(uint32_t id, bool target, float time) {
  Memory& m = mem();
  double now = ImGui::GetTime();
  auto it = m.anims.find(id);
  if (it == m.anims.end()) {
    m.anims.emplace(id, Anim{target ? 1.0f : 0.0f, target, now});
    return target ? 1.0f : 0.0f;
  }
  Anim& a = it->second;
  float dt = static_cast<float>(now - a.last);
  a.last = now;
  float goal = target ? 1.0f : 0.0f;
  if (time <= 0) {
    a.value = goal;
  } else if (a.value != goal) {
    float step = dt / time;
    a.value = a.value < goal ? std::min(goal, a.value + step) : std::max(goal, a.value - step);
    request_repaint();
  }
  a.target = target;
  return a.value;
}

std::optional<double> temp_get(uint32_t id) {
  Memory& m = mem();
  auto it = m.temp.find(id);
  if (it == m.temp.end()) return std::nullopt;
  return it->second;
}

void temp_set(uint32_t id, double value) { mem().temp[id] = value; }
void temp_remove(uint32_t id) { mem().temp.erase(id); }
std::any& temp_slot(ImGuiContext* ctx, uint32_t id) { return mem(ctx).data[id]; }

bool hover_help_ready() {
  Memory& m = mem();
  const double rested = ImGui::GetTime() - m.last_move;
  if (rested >= kTooltipDelay) {
    // The toolkit lays a new tooltip out unseen in its first frame: the next one shows it.
    if (!m.help_ready_before) request_repaint();
    m.help_ready_now = true;
    return true;
  }
  // Without a frame when the delay is over, help under a still pointer would wait for the next
  // event.
  request_repaint_after(kTooltipDelay - rested);
  return false;
}

void request_repaint() { mem().repaint = true; }
void request_repaint_after(double seconds) {
  Memory& m = mem();
  if (!m.wake_in || seconds < *m.wake_in) m.wake_in = std::max(seconds, 0.0);
}
bool repaint_requested() { return mem().repaint; }
std::optional<double> repaint_after_due() { return mem().wake_in; }

void begin_frame_bookkeeping() {
  forget_wood_notes();
  Memory& m = mem();
  m.repaint = false;
  m.wake_in.reset();
  m.help_ready_before = m.help_ready_now;
  m.help_ready_now = false;
  const ImGuiIO& io = ImGui::GetIO();
  const bool moved = io.MousePos.x != m.last_pointer.x || io.MousePos.y != m.last_pointer.y;
  m.last_pointer = io.MousePos;
  if (moved || ImGui::IsAnyMouseDown()) m.last_move = ImGui::GetTime();
}

}  // namespace client::theme
