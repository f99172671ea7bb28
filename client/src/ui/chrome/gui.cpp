#include "client/src/ui/chrome/gui.hpp"

#include "shared/src/room_roster/room_roster.hpp"
#include "shared/src/score_map/layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "client/src/ui/chrome/launch.hpp"
#include "client/src/ui/chrome/paint.hpp"
#include "client/src/ui/chrome/toast.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/theme/windows.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "platform/src/shell/layers.hpp"
#include "platform/src/shell/pass_through.hpp"

namespace client::ui::chrome {

namespace {
using theme::iv;
using theme::vv;

uint32_t hover_id(uint32_t id) { return id ^ 0x686f7672u; }  // the key's id extended with "hover"

ImVec2 pivot_fraction(Pivot p) {
  const int i = static_cast<int>(p);
  return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}
}  // namespace

KeyResult Key::show(const Key& key, ImGuiContext* gui) {
  const AppTheme theme = theme::active_theme(gui);
  KeyResult out;
  const ImGuiID id = ImGui::GetID(key.name.c_str());
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const ImVec2 pos = w->DC.CursorPos;
  const ImRect bb(pos, ImVec2(pos.x + key.size, pos.y + key.size));
  ImGui::ItemSize(bb);
  out.rect = {vv(bb.Min), vv(bb.Max)};
  note_rect(gui, key.name, out.rect);
  if (!ImGui::ItemAdd(bb, id)) return out;
  if (key.enabled) {
    // Hovered is the pointer's: a key the keyboard has focused shows the focus frame alone.
    out.clicked = ImGui::ButtonBehavior(bb, id, &out.hovered, &out.held, ImGuiButtonFlags_NoHoveredOnFocus);
    out.secondary_clicked = out.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    // The toolkit's focus frame, while its keyboard navigation has brought the focus here.
    ImGui::RenderNavHighlight(bb, id);
  } else {
    out.hovered = ImGui::ItemHoverable(bb, id);
  }
  const float t = theme::animate_bool(hover_id(id), out.hovered && key.enabled, static_cast<float>(kKeyHoverTime));
  if (ImGui::IsRectVisible(bb.Min, bb.Max) && ImGui::GetStyle().Alpha > 0)
    theme::paint(w->DrawList, key_shapes(key, out.rect, out.held, t, out.hovered, theme));
  if (out.hovered && key.enabled) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  theme::Response r;
  r.id = id;
  r.rect = out.rect;
  r.hovered = out.hovered;
  r.enabled = key.enabled;
  // A key with nothing to say (its corner speaks for it) attaches no card.
  if (!key.title.empty() || !key.shortcut.empty() || !key.body.empty())
    r.fancy_hover_card(key.title, key.shortcut, key.body);
  return out;
}

namespace {
// The keyboard's navigation reaches an island's controls once Tab has taken the keys to them.
constexpr ImGuiWindowFlags kIslandFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                          ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBackground |
                                          ImGuiWindowFlags_NoBringToFrontOnFocus;

}  // namespace

bool covered_under_pointer() {
  const ImGuiContext& g = *GImGui;
  const ImGuiWindow* under = g.HoveredWindow;
  const ImGuiWindow* self = ImGui::GetCurrentWindow()->RootWindow;
  if (!under || under->RootWindow == self) return false;
  const auto order = [&](const ImGuiWindow* w) {
    for (int i = 0; i < g.Windows.Size; ++i)
      if (g.Windows[i] == w) return i;
    return -1;
  };
  return order(under->RootWindow) > order(self);
}

namespace {

Rect window_rect() {
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  return {vv(at), {at.x + size.x, at.y + size.y}};
}

// Keeping an island inside the screen: the toolkit places the island's pivot at the given point
// and neither moves a window the program places nor keeps it on screen, so the shift that brings
// the island back inside is measured on the window as placed and applied from the next frame, kept
// in the window's own storage. An island inside the screen is never shifted; one that reaches past
// an edge is moved back inside whole, and one larger than the screen keeps its top-left corner on
// it (the toolkit holds an auto-sized window to the screen's size).
constexpr ImGuiID kShiftX = 0x6b656578u, kShiftY = 0x6b656579u;

// Islands lie above the board and under every shield, ordinary window, popup, menu and tooltip. A click
// never lifts one (the flag above), and the toolkit puts a window it creates with that flag under
// all others, the board's too: called just inside the island's window, this moves it right under
// the lowest window of the upper layers, above the windows that are never lifted (the board, the
// toolbox strip, the start page). Islands keep the order they are shown in, the last on top.
// Kept in an island's own storage: the island lies over the islands shown after it too.
constexpr ImGuiID kOverIslands = 0x6f766973u;

bool over_the_islands(const ImGuiWindow& w) {
  return w.StateStorage.GetBool(kOverIslands, false) && (w.WasActive || w.Active);
}

void keep_under_windows() {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* self = ImGui::GetCurrentWindow();
  ImVector<ImGuiWindow*>& windows = g.Windows;
  ImGuiWindow** at = windows.find(self);
  if (at == windows.end()) return;
  windows.erase(at);
  int to = windows.Size;
  for (int i = 0; i < windows.Size; ++i) {
    // (a window not shown, such as the toolkit's unused fallback window, counts for nothing)
    if (theme::above_the_chrome(*windows[i]) || over_the_islands(*windows[i])) {
      to = i;
      break;
    }
  }
  windows.insert(windows.Data + to, self);
}

Vec2 island_shift(const std::string& id) {
  const ImGuiWindow* w = ImGui::FindWindowByName(id.c_str());
  if (!w) return {0, 0};
  return {w->StateStorage.GetFloat(kShiftX, 0), w->StateStorage.GetFloat(kShiftY, 0)};
}

// Called just inside the island's window, with the shift it was placed with this frame.
void keep_on_screen(Vec2 shift) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const ImVec2 screen = ImGui::GetIO().DisplaySize;
  const float x = w->Pos.x - shift.x, y = w->Pos.y - shift.y;  // where the pivot alone puts it
  const float kept_x = std::max(0.0f, std::min(x, screen.x - w->Size.x));
  const float kept_y = std::max(0.0f, std::min(y, screen.y - w->Size.y));
  // A point the toolkit could not place (not finite) gets no shift that would carry it along.
  const Vec2 next = std::isfinite(x) && std::isfinite(y) ? Vec2{kept_x - x, kept_y - y} : Vec2{0, 0};
  w->StateStorage.SetFloat(kShiftX, next.x);
  w->StateStorage.SetFloat(kShiftY, next.y);
  if (next.x != shift.x || next.y != shift.y) theme::request_repaint();
}
}  // namespace

void keep_over_the_islands() { ImGui::GetCurrentWindow()->StateStorage.SetBool(kOverIslands, true); }

Rect detail::island_card(AppTheme theme, const std::function<void()>& content) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The card is built after the content (its size is the content's) but painted under it.
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  content();
  dl->ChannelsSetCurrent(0);
  const Rect card = window_rect();
  // The card's window is the card: its shadow, which falls below and beside it, is painted
  // unclipped, as a window's frame is (clipped, it showed only in the rounded corners' cut).
  dl->PushClipRectFullScreen();
  if (ImGui::GetStyle().Alpha > 0) theme::paint(dl, theme::card_shapes_rounded(card, theme, 0, kIslandRadius));
  dl->PopClipRect();
  dl->ChannelsMerge();
  return card;
}

namespace {
Rect island_window(std::string_view name, Pivot pivot, Vec2 at, float fade, AppTheme theme, ImGuiWindowFlags flags,
                   const std::function<void()>& content, bool kept_on_screen = true) {
  const std::string id(name);
  const Vec2 shift = kept_on_screen ? island_shift(id) : Vec2{0, 0};
  ImGui::SetNextWindowPos(iv(at + shift), ImGuiCond_Always, pivot_fraction(pivot));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kIslandPadding, kIslandPadding));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
  ImGui::Begin(id.c_str(), nullptr, flags);
  keep_under_windows();
  if (kept_on_screen) keep_on_screen(shift);
  // The card and its content fade as one sheet.
  platform::shell::fade_list(*ImGui::GetWindowDrawList(), fade);
  const Rect card = detail::island_card(theme, content);
  ImGui::End();
  ImGui::PopStyleVar(3);
  return card;
}
}  // namespace

Rect detail::show_island_card(ImGuiContext* gui, std::string_view name, Pivot pivot, Vec2 at, float fade,
                              AppTheme theme, const std::function<void()>& content) {
  const Rect card = island_window(name, pivot, at, fade, theme, kIslandFlags, content);
  note_island(gui, name, card);
  return card;
}

Rect detail::show_passive_island_card(ImGuiContext* gui, std::string_view name, Pivot pivot, Vec2 at, float fade,
                                      AppTheme theme, const std::function<void()>& content) {
  const Rect card =
      island_window(name, pivot, at, fade, theme, kIslandFlags | ImGuiWindowFlags_NoInputs, content, false);
  note_rect(gui, name, card);
  return card;
}

void paint_on_island_layer(std::string_view id, Rect area, const std::function<void(ImDrawList&)>& paint) {
  const std::string name(id);
  ImGui::SetNextWindowPos(iv(area.min), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(area.max.x - area.min.x, area.max.y - area.min.y), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin(name.c_str(), nullptr,
               (kIslandFlags & ~ImGuiWindowFlags_AlwaysAutoResize) | ImGuiWindowFlags_NoInputs);
  keep_under_windows();
  paint(*ImGui::GetWindowDrawList());
  ImGui::End();
  ImGui::PopStyleVar(2);
}

std::optional<Rect> island_place(std::string_view name, Pivot pivot, Vec2 at) {
  if (!ImGui::GetCurrentContext()) return std::nullopt;
  const std::string id(name);
  const ImGuiWindow* w = ImGui::FindWindowByName(id.c_str());
  if (!w || !w->WasActive) return std::nullopt;
  const ImVec2 f = pivot_fraction(pivot);
  const Vec2 size{w->Size.x, w->Size.y};
  const Vec2 min = at + island_shift(id) - Vec2{size.x * f.x, size.y * f.y};
  return Rect{min, min + size};
}

Rect detail::bare_content(ImGuiContext* gui, std::string_view name, Pivot pivot, Vec2 at, float fade,
                          const std::function<void()>& content) {
  const std::string id(name);
  const Vec2 shift = island_shift(id);
  ImGui::SetNextWindowPos(iv(at + shift), ImGuiCond_Always, pivot_fraction(pivot));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  // The area is the content's own size, however small: no least window size pads it.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::Begin(id.c_str(), nullptr, kIslandFlags);
  keep_under_windows();
  keep_on_screen(shift);
  // Nothing of its own lies under the content: a press where it has no control goes to the page.
  platform::shell::pass_pointer_through_empty_parts();
  platform::shell::fade_list(*ImGui::GetWindowDrawList(), std::clamp(fade, 0.0f, 1.0f));
  content();
  const Rect r = window_rect();
  ImGui::End();
  ImGui::PopStyleVar(3);
  note_island(gui, name, r);
  return r;
}

void rail_divider(AppTheme theme) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const ImVec2 pos = w->DC.CursorPos;
  const ImRect bb(pos, ImVec2(pos.x + kRailDividerSize.x, pos.y + kRailDividerSize.y));
  ImGui::ItemSize(bb);
  if (!ImGui::ItemAdd(bb, 0)) return;
  theme::Shapes line;
  theme::gradient_hairline(line, rail_divider_line({vv(bb.Min), vv(bb.Max)}), border_color(theme));
  theme::paint(w->DrawList, line);
}

void pill_divider(AppTheme theme, float height) {
  ImGui::Dummy(ImVec2(kPillDividerWidth, height));
  const Rect bar = pill_divider_bar({vv(ImGui::GetItemRectMin()), vv(ImGui::GetItemRectMax())});
  ImGui::GetWindowDrawList()->AddRectFilled(iv(bar.min), iv(bar.max), theme::to_toolkit(border_color(theme)));
}

void show_disconnected_banner(ImGuiContext* gui, Vec2 screen) {
  ImGui::SetNextWindowPos(iv(disconnected_banner_origin(screen)));
  // The theme's menu frame (the popup's rounding, edge and shadow) with the banner's own fill: the
  // window itself draws no background or edge.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float rounding = style.PopupRounding;
  const float edge = style.PopupBorderSize;
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin("##disconnected_banner", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  const Rect r{{at.x, at.y}, {at.x + size.x, at.y + size.y}};
  ImDrawList* d = ImGui::GetWindowDrawList();
  d->PushClipRectFullScreen();
  theme::paint(d, theme::popup_shadow(theme::active_theme(), r, rounding));
  theme::paint(d, theme::RectShape{r, rounding, kDisconnectedFill, {edge, theme::tokens().border}});
  d->PopClipRect();
  theme::label({std::string(kDisconnectedText), 14, kDisconnectedInk});
  note_rect(gui, "disconnected banner", r);
  ImGui::End();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
}

ConvertingPanel show_converting_panel(Vec2 screen) {
  const theme::Tokens tk = theme::tokens();
  ConvertingPanel drawn;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(iv(screen));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, theme::to_toolkit(tk.background));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::Begin("##converting_picture", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoNav);
  // Over every other window of the frame, drawn before it or after.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  constexpr float kSpinner = 45;
  const float top = 0.35f * screen.y;
  ImGui::SetCursorScreenPos(ImVec2((screen.x - kSpinner) / 2, top));
  drawn.spinner = theme::spinner(kSpinner / 2, tk.text).rect;
  drawn.sentence_size = theme::text_styles().heading;
  const Vec2 size = theme::measure_text(kConvertingPicture, drawn.sentence_size);
  ImGui::SetCursorScreenPos(ImVec2((screen.x - size.x) / 2, top + kSpinner + 20));
  drawn.sentence = theme::label({std::string(kConvertingPicture), drawn.sentence_size, tk.text}).rect;
  ImGui::End();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  return drawn;
}

namespace toast {
void show(ImGuiContext* gui, std::string_view message) {
  ImGuiContext* ctx = gui ? gui : ImGui::GetCurrentContext();
  if (!ctx) return;
  const ToastColors c = generic_toast_colors(theme::active_theme());
  const ImVec2 screen = ctx->IO.DisplaySize;
  const float padding = ctx->Style.WindowPadding.x;
  const ToastPlace place =
      generic_toast_place({screen.x, screen.y}, theme::measure_text(message, 16).x + 2 * padding, padding);
  ImGui::SetNextWindowPos(iv(place.origin), ImGuiCond_Always, ImVec2(0, 0));
  ImGui::PushStyleColor(ImGuiCol_PopupBg, theme::to_toolkit(c.fill));
  ImGui::Begin("##generic_toast", nullptr,
               ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  theme::label({std::string(message), 16, c.text}, place.wrap);
  ImGui::End();
  ImGui::PopStyleColor();
}
}  // namespace toast

TimelineBarAction render_timeline_bar(ImGuiContext* gui, const TimelineBarInput& in, AppTheme theme) {
  TimelineBarAction act;
  const uint64_t total = in.index->stamps.size(), shown = in.index->position(in.position);
  const TimelineKeyState keys = timeline_keys(total, shown);
  const std::string cap = timeline_bar::caption(*in.index, in.position);
  const TimelineColors colors = timeline_colors(theme);
  auto key = [&](const char* name, IconPainter icon, const char* title, const char* body, bool lit, bool enabled) {
    Key k{{"", icon}, name, title, "", body, 30, lit, enabled};
    const bool clicked = Key::show(k, gui).clicked;
    ImGui::SameLine();
    return clicked;
  };
  auto divider = [&] {
    pill_divider(theme, 30);
    ImGui::SameLine();
  };
  using K = TimelineBarAction::Kind;
  show_island(gui, "timeline_bar", Pivot::CenterBottom, timeline_bar_anchor(in.free_area), 1, theme, [&] {
    const float row_left = ImGui::GetCursorScreenPos().x;
    if (key("timeline_start", theme::icon_to_start, "Start", "Back to the score before the first mark.", false,
            keys.start))
      act.kind = K::Start;
    if (key("timeline_back", theme::icon_previous, "Step back",
            "Take away the newest mark showing, and show where it was.", false, keys.back))
      act.kind = K::Back;
    if (key("timeline_play", in.playing ? theme::icon_pause : theme::icon_play, in.playing ? "Pause" : "Play",
            in.playing ? "Hold the score where it is." : "Bring the marks back in the order they were made.",
            in.playing, keys.play))
      act.kind = K::Play;
    if (key("timeline_forward", theme::icon_next, "Step forward", "Bring back the next mark, and show where it is.",
            false, keys.forward))
      act.kind = K::Forward;
    if (key("timeline_present", theme::icon_to_end, "Live present", "Every mark, as the score stands now.", false,
            keys.present))
      act.kind = K::Present;
    // The slider: 220 × 30, picking a count by click or drag, between two dividers.
    divider();
    if (const auto n = slider(gui, total, shown)) act = {K::Scrub, *n};
    ImGui::SameLine();
    divider();
    theme::Response chip = theme::toggle_chip(speed_label(in.speed), in.speed != 0);
    chip.fancy_tooltip("Playback speed. Click for the next: 1x, 2x, 4x.");
    note_rect(gui, "timeline_speed", chip.rect);
    if (chip.clicked) act.kind = K::Speed;
    ImGui::SameLine();
    if (key("timeline_close", theme::icon_close, "Return to Present",
            "Close the timeline and go back to the live score.", false, true))
      act.kind = K::Close;
    ImGui::NewLine();
    const float width = std::max(1.0f, ImGui::GetItemRectMax().x - row_left);
    const ImVec2 c = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width, 18));
    theme::draw_text_anchored(ImGui::GetWindowDrawList(), {c.x + width / 2, c.y + 9}, {0.5f, 0.5f}, cap, 12,
                              colors.muted);
  });
  return act;
}

std::optional<uint64_t> slider(ImGuiContext* gui, uint64_t total, uint64_t shown) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const ImVec2 p = w->DC.CursorPos;
  const ImRect bb(p, ImVec2(p.x + kSliderSize.x, p.y + kSliderSize.y));
  ImGui::ItemSize(bb);
  const Rect sr{vv(bb.Min), vv(bb.Max)};
  note_rect(gui, "timeline_slider", sr);
  const ImGuiID sid = ImGui::GetID("timeline_slider");
  // A clipped slider is not drawn, but a drag held on it still picks.
  const bool visible = ImGui::ItemAdd(bb, sid);
  bool hovered = false, held = false;
  std::optional<uint64_t> picked;
  if (total > 0) {
    ImGui::ButtonBehavior(bb, sid, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
    // A drag that goes on while the pointer is off the window picks nothing until it is back.
    if (held && ImGui::IsMousePosValid()) picked = slider_pick(sr, total, ImGui::GetIO().MousePos.x);
  }
  if (visible) theme::paint(w->DrawList, slider_shapes(sr, total, shown, held, theme::active_theme(gui)));
  return picked;
}

std::optional<std::size_t> show_menu_rows(const std::vector<MenuRow>& rows, const std::vector<std::string>* hovers) {
  std::optional<std::size_t> hit;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const MenuRow& r = rows[i];
    if (r.separator) {
      theme::menu_separator();
      continue;
    }
    if (r.note) {
      // A plain label in the menu's text style.
      ImGui::TextUnformatted(r.label.c_str());
      continue;
    }
    theme::MenuItem item;
    if (r.icon.icon) {
      item.leading = theme::MenuItem::Leading::Icon;
      item.icon = r.icon.icon;
    } else if (!r.icon.glyph.empty()) {
      item.leading = theme::MenuItem::Leading::Glyph;
      item.glyph = std::string(r.icon.glyph);
    }
    item.label = r.label;
    item.shortcut = r.shortcut;
    item.checked = r.ticked;
    item.selected = r.selected;
    item.enabled = r.enabled;
    item.label_color = r.ink;
    ImGui::PushID(static_cast<int>(i));
    theme::Response shown = theme::add_menu_item(item);
    if (hovers && i < hovers->size() && !(*hovers)[i].empty()) {
      if (r.enabled)
        shown.fancy_tooltip((*hovers)[i]);
      else
        shown.fancy_disabled_tooltip((*hovers)[i]);
    }
    if (shown.clicked && r.enabled) {
      hit = i;
      if (!r.stays_open) ImGui::CloseCurrentPopup();
    }
    ImGui::PopID();
  }
  return hit;
}

}  // namespace client::ui::chrome

namespace client::ui::chrome {

std::optional<ScoreMapPick> show_part_pill(ImGuiContext* gui, Vec2 top_right, float fade,
                                           const shared::score_map::ScoreMap& map, const std::vector<uint16_t>& shown,
                                           AppTheme th) {
  std::optional<ScoreMapPick> pick;
  const std::vector<MenuRow> rows = part_rows(map, shown);
  // Each row carries the part it stands for, none for the full score.
  std::vector<theme::MultiItem<std::optional<uint16_t>>> items;
  for (std::size_t i = 0; i < rows.size(); ++i) items.push_back({part_row_part(map, i), rows[i].label, rows[i].selected});
  island_at_faded(gui, "part_pill", Pivot::RightTop, [&] {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
    if (const auto hit = theme::dropdown_multi("part_picker", std::string_view("Part"),
                                               shared::score_map::layout::parts_label(map, shown), items, 150))
      pick = part_pick(*hit);
    ImGui::PopStyleVar();
  }, top_right.x, top_right.y, fade, th);
  return pick;
}

void add_menu_rows(MenuArea& area, const std::vector<MenuRow>& rows) {
  if (auto i = show_menu_rows(rows)) area.pick.row = rows[*i];
}

void file_menu_library_items(MenuArea& area) { add_menu_rows(area, file_menu_library_rows()); }

void help_menu_items(bool& about_open) {
  const std::vector<MenuRow> rows = help_menu();
  const auto i = show_menu_rows(rows);
  if (!i) return;
  theme::request_repaint();
  switch (rows[*i].action) {
    case MenuAction::OpenStory:
      // The browser is started without a shell, and only for a web address.
      if (!open_story_page(system_launcher(), std::getenv(kStoryUrlVariable)))
        std::fputs("[help] the browser could not be started for the story page\n", stderr);
      break;
    case MenuAction::About: about_open = true; break;
    default: break;
  }
}

void add_view_rows(MenuArea& area, const std::vector<ViewRow>& rows) {
  if (rows.empty()) return;
  std::vector<MenuRow> plain;
  std::vector<std::string> hovers;
  for (const ViewRow& r : rows) {
    plain.push_back(r.row);
    hovers.push_back(r.hover);
  }
  if (auto i = show_menu_rows(plain, &hovers)) area.pick.view = rows[*i];
}

void page_view_menu_items(MenuArea& area) { add_view_rows(area, page_view_rows(area.in.view)); }
void view_menu_highlight_bar_item(MenuArea& area) { add_view_rows(area, highlight_bar_rows(area.in.view)); }
void view_menu_transposition_item(MenuArea& area) { add_view_rows(area, transposition_rows(area.in.view)); }

void view_menu_score_map_items(MenuArea& area) {
  const ScoreMapMenuInput& sm = area.in.score_map;
  MenuPick& pick = area.pick;
  if (sm.map)
    theme::submenu(part_menu_title(*sm.map, sm.shown), [&] {
      if (auto i = show_menu_rows(part_rows(*sm.map, sm.shown))) pick.score_map = part_row_pick(*sm.map, *i);
    });
  const std::vector<ScoreMapRow> entries = score_map_rows(sm);
  std::vector<MenuRow> plain;
  std::vector<std::string> hovers;
  for (const ScoreMapRow& e : entries) {
    plain.push_back(e.row);
    hovers.push_back(e.hover);
  }
  if (auto i = show_menu_rows(plain, &hovers)) pick.score_map = entry_pick(sm, *i);
}

void view_menu_score_filter_items(MenuArea& area) {
  const MenuBarInput& in = area.in;
  MenuPick& pick = area.pick;
  theme::submenu(score_view_title(in.filters.view), [&] {
    if (auto i = show_menu_rows(filter_rows(kViewFilterNames, in.filters.view))) pick.score_view = uint8_t(*i);
  });
  theme::submenu(recency_title(in.filters.recency), [&] {
    if (auto i = show_menu_rows(filter_rows(kRecencyNames, in.filters.recency))) pick.recency = uint8_t(*i);
  });
  add_view_rows(area, timeline_rows(in.view));
}

void view_menu_fingering_filter_items(const MenuBarInput& in, MenuPick& pick) {
  const auto frows = fingering_rows(in.fingering, in.has_vector_fingerings);
  if (auto i = show_menu_rows(frows)) {
    // The rows after the optional note: the three kinds, a separator, Hide All, Show All.
    const std::size_t first = in.has_vector_fingerings ? 0 : 2;
    static constexpr FingeringClick kClicks[] = {FingeringClick::Left,    FingeringClick::Right,
                                                 FingeringClick::Strings, FingeringClick::HideAll,
                                                 FingeringClick::HideAll, FingeringClick::ShowAll};
    if (*i >= first && *i - first < std::size(kClicks) && *i - first != 3) pick.fingering = kClicks[*i - first];
  }
}

namespace {

// The View menu drawn in its order into the open menu: its own rows as they come, and each piece
// at its place, the application's own pieces through `items`.
class DrawnViewMenu final : public ViewMenuWalk {
 public:
  DrawnViewMenu(MenuArea& area, const ViewMenuItems& items) : area_(area), items_(items) {}
  void rows(const std::vector<ViewRow>& rows) override { add_view_rows(area_, rows); }
  void piece(ViewPiece piece) override {
    const MenuBarInput& in = area_.in;
    MenuPick& pick = area_.pick;
    const auto run = [this](const ViewMenuItems::Piece& p) {
      if (p) p(area_);
    };
    switch (piece) {
      case ViewPiece::PageView: run(items_.page_view); break;
      case ViewPiece::ScoreMap: run(items_.score_map); break;
      case ViewPiece::HighlightBar: run(items_.highlight_bar); break;
      case ViewPiece::ScoreFilters: run(items_.score_filters); break;
      case ViewPiece::Fingerings:
        // Keyed by its plain title: the first kind hidden (or the last shown) retitles it, and
        // the submenu stays open through the click.
        theme::submenu(fingering_title(in.fingering), fingering_title({}),
                       [&] { view_menu_fingering_filter_items(in, pick); });
        break;
      case ViewPiece::Transposition: run(items_.transposition); break;
      case ViewPiece::VoiceLayers:
        theme::submenu(kVoiceLayersTitle, [&] {
          if (auto i = show_menu_rows(voice_layer_rows(in.view.voice_solo, theme::active_theme())))
            pick.voice = uint8_t(*i);
        });
        break;
    }
  }

 private:
  MenuArea& area_;
  const ViewMenuItems& items_;
};

}  // namespace

// Body `index` of the bar's menus: it says its menu is open, takes the menu style for its rows,
// and draws them, the View menu's pieces and submenus among them; what was clicked goes into `pick`.
void render_menu_items(std::size_t index, bool& menu_open, const MenuBarInput& in, MenuPick& pick,
                       const MenuPiece& library_items, const ViewMenuItems& view_items) {
  menu_open = true;
  theme::menu_style();
  MenuArea area{in, pick};
  switch (index) {
    case 0:
      add_menu_rows(area, file_menu_head(in.menu));
      if (library_items) library_items(area);
      add_menu_rows(area, file_menu_tail(in.menu));
      break;
    case 1: add_menu_rows(area, edit_menu(in.menu)); break;
    case 2: {
      DrawnViewMenu drawn(area, view_items);
      walk_view_menu(in.view, drawn);
      break;
    }
    case 3: add_menu_rows(area, tools_menu(in.menu)); break;
    case 4: add_menu_rows(area, navigation_menu(in.menu)); break;
    case 5: add_menu_rows(area, collaboration_menu(in.menu)); break;
    case 6: {
      bool unused = false;
      help_menu_items(in.about_open ? *in.about_open : unused);
      break;
    }
    default: break;
  }
  theme::pop_menu_style();
}

namespace {
class OwnMenuBodies final : public MenuBodies {
 public:
  void render_menu_items(std::size_t index, bool& menu_open, const MenuBarInput& in, MenuPick& pick) const override {
    const ViewMenuItems own{page_view_menu_items, view_menu_score_map_items, view_menu_highlight_bar_item,
                            view_menu_transposition_item, view_menu_score_filter_items};
    ::client::ui::chrome::render_menu_items(index, menu_open, in, pick, file_menu_library_items, own);
  }
};
}  // namespace

const MenuBodies& own_menu_bodies() {
  static const OwnMenuBodies bodies;
  return bodies;
}

MenuPick show_menu_bar(const MenuBarInput& in, const MenuBodies& bodies) {
  MenuPick pick;
  const std::vector<std::string> shown = bar_titles(in.menu);
  for (std::size_t index = 0; index < kMenuTitles.size(); ++index) {
    const std::string title(kMenuTitles[index]);
    if (std::find(shown.begin(), shown.end(), title) == shown.end()) continue;
    theme::bar_menu(title.c_str(), [&](bool& menu_open) { bodies.render_menu_items(index, menu_open, in, pick); });
  }
  return pick;
}

}  // namespace client::ui::chrome
