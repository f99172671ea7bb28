// The chrome's overlays over the board: the participant toast, the page turners' pills, flash and
// count-in, the sound check, the timeline's banner and the room key. The keys, islands, bars and
// menus are drawn beside them (gui.cpp).
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "base/src/text_space.hpp"

#include "client/src/ui/chrome/grip.hpp"
#include "client/src/ui/chrome/gui.hpp"
#include "client/src/ui/chrome/paint.hpp"
#include "client/src/ui/chrome/rail_gui.hpp"
#include "client/src/ui/chrome/toast.hpp"
#include "client/src/preferences/preferences_controls.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/item.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "shared/src/room_roster/room_roster.hpp"
namespace client::ui::chrome {

namespace toast {
// Works in two passes: the card goes down first as a passive island, then the green dot over it,
// because the card's rectangle is known only after its layout. A null `gui` falls back to the
// current context, and with neither nothing is drawn. `toast.shown_at` has to be on the context's
// own clock, since the age is `ctx->Time` minus it.
void show(ImGuiContext* gui, const ParticipantToast& toast, float x, float y) {
  ImGuiContext* ctx = gui ? gui : ImGui::GetCurrentContext();
  if (!ctx) return;
  const AppTheme th = theme::active_theme();
  const double age = ctx->Time - toast.shown_at;
  const ParticipantColors c = participant_colors(th);
  // The point is the card's bottom right corner. Rise and opacity are worked out from the same
  // age, so movement and fade stay in step.
  show_passive_island(gui, "participant_toast", Pivot::RightBottom, {x, y + participant_rise(age)},
                      participant_opacity(age), th, [&] {
        // Keeps a column free for the dot painted afterwards: centred 13 points in with a radius
        // of 4, it covers 9 to 17 points from the card's left edge.
        ImGui::Dummy(ImVec2(18, 1));
        ImGui::SameLine(0, 2);
        // The group turns the title and the optional detail into one item, so the closing spacer
        // is set beside the pair and not beside the last line alone.
        ImGui::BeginGroup();
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 1));
        theme::label({toast.title, 13, c.title, theme::serif_font(13).family});
        if (toast.detail) theme::label({*toast.detail, 11, c.detail});
        ImGui::PopStyleVar();
        ImGui::EndGroup();
        ImGui::SameLine(0, 2);
        ImGui::Dummy(ImVec2(8, 1));
      });
  // The name must be the one given to the island above, or the lookup finds no rectangle and falls
  // back to a default one.
  const Rect card = rect_of(gui ? gui : ImGui::GetCurrentContext(), "participant_toast").value_or(Rect{});
  // The green dot, 13 points in from the card's left edge, at its middle, on the card's own layer.
  const ImGuiWindow* island = ImGui::FindWindowByName("participant_toast");
  ImDrawList* dl = island ? island->DrawList : ImGui::GetForegroundDrawList();
  // The card's list fades as a whole at the toast's opacity, the dot with it.
  theme::paint(dl, theme::CircleShape{{card.min.x + 13, card.center().y}, 4, c.dot, {}});
}
}  // namespace toast

}  // namespace client::ui::chrome

namespace client::ui::chrome {

// The values are matched to the fields of `OverlayPalette` by position, so their order must change
// together with the struct. The last colour is fixed while the others follow the theme; the first
// is the toast dot's own colour.
OverlayPalette overlay_palette(AppTheme th) {
  const theme::Tokens tk = theme::tokens_for(th);
  return {participant_colors(th).dot,  tk.text_muted, tk.danger, tk.text, tk.surface_alt, tk.border, tk.background,
          theme::rgb(0xE0, 0x9A, 0x2E)};
}

// Returns the button's whole response, clicks included, in every state; `show_acoustic_pill` is
// where a click on an unsupported score is dropped.
theme::Response acoustic_turn::pill(PillState state, AppTheme th) {
  const OverlayPalette p = overlay_palette(th);
  theme::ButtonSpec b;
  b.label = {pill_label(state), 11, pill_color(state, p.green, p.muted, p.red)};
  b.fill = p.raised;
  b.outline = p.border;
  b.rounding = 10;
  theme::Response r = theme::add(b);
  r.fancy_tooltip(pill_tooltip(state));
  return r;
}

// Shows the same pill in one of two hosts, with `corner` as its top right corner, and returns true
// on an accepted click. The lambda sets `clicked` by reference, so the value may be read only
// after the host has run it.
bool show_acoustic_pill(ImGuiContext* gui, PillState state, Vec2 corner, bool fullscreen, AppTheme th) {
  bool clicked = false;
  // A score the listener cannot follow takes the click and does nothing with it.
  auto pill = [&] {
    const theme::Response r = acoustic_turn::pill(state, th);
    clicked = r.clicked && state != PillState::NotSupported;
    return r.rect;
  };
  if (!fullscreen) {
    // Frameless and opaque: the pill is its own button, with no island card around it.
    bare_at_faded(gui, "acoustic_turn_pill", Pivot::RightTop, corner, 1, [&] { pill(); });
    return clicked;
  }
  // In full-screen reading, a plain area at the screen's corner, as the hands-free toggle is.
  ImGui::SetNextWindowPos(iv(corner), ImGuiCond_Always, ImVec2(1, 0));
  // Without padding the auto-sized window is just as large as the pill, so the pill itself touches
  // the corner instead of sitting a few points inside it.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("##acoustic_turn_pill", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBackground);
  // The rectangle is recorded by hand here, under the same name that the other branch passes to
  // its host.
  note_rect(gui, "acoustic_turn_pill", pill());
  ImGui::End();
  ImGui::PopStyleVar();
  return clicked;
}

// Keeps no state of its own: the caller passes the age on each frame, and once `flash_opacity`
// gives no value nothing is drawn.
void show_flash(std::string_view text, bool positive, double age, Vec2 screen, AppTheme) {
  const auto opacity = flash_opacity(age);
  if (!opacity) return;
  const HandsFreeColors& p = kHandsFreeColors;
  const Color32 c = positive ? p.green : p.amber;
  // The pivot (0.5, 0) puts the middle of the window's top edge at this point: on a screen 1000
  // points wide the flash is centred on x = 500, however long its text is.
  ImGui::SetNextWindowPos(ImVec2(screen.x / 2, 96), ImGuiCond_Always, ImVec2(0.5f, 0));
  // The style's alpha applies to background, border and text alike, so the window fades as one.
  // The counts in the pops below must match the pushes: four variables and two colours.
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, *opacity);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14, 8));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 8);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, theme::to_toolkit(p.fill));
  ImGui::PushStyleColor(ImGuiCol_Border, theme::to_toolkit(c));
  ImGui::Begin("##hands_free_flash", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  theme::label({std::string(text), 14, c});
  ImGui::End();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(4);
  // Each visible frame asks for the next, so the fade goes on without input. The early return
  // above skips this request, which ends the chain.
  theme::request_repaint();
}

// `page` counts from zero, so 0 reads "Page 1". The caller drives the fade through `opacity`: no
// repaint is requested here, and at zero or below no window is opened.
void show_pedal_badge(std::size_t page, bool forward, float opacity, Vec2 screen) {
  if (opacity <= 0) return;
  constexpr Color32 kFill{15, 13, 10, 217}, kOutline{210, 160, 92, 255}, kChevron{232, 182, 101, 255},
      kText{237, 228, 214, 255};
  ImGui::SetNextWindowPos(ImVec2(screen.x - 20, screen.y - 64), ImGuiCond_Always, ImVec2(1, 1));
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, opacity);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12, 6));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 14);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
  // The toolkit's default minimum window is 32 points high. A 14-point row with 6 points of
  // padding above and below needs only 26, so the minimum is lowered to let the badge fit its
  // content.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, theme::to_toolkit(kFill));
  ImGui::PushStyleColor(ImGuiCol_Border, theme::to_toolkit(kOutline));
  ImGui::Begin("##pedal_badge", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  const std::string text = "Page " + std::to_string(page + 1);
  const Vec2 text_size = theme::measure_text(text, 13);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float h = std::max(14.0f, text_size.y);
  // An auto-sized window measures its items, not the shapes painted into its draw list. This dummy
  // therefore reserves the room: 10 points for the chevron, 6 for the gap, then the text. Without
  // it the badge would shrink around nothing.
  ImGui::Dummy(ImVec2(10 + 6 + text_size.x, h));
  const Vec2 c{at.x + 5, at.y + h / 2};
  // The sign turns the chevron round. Going forward its arms start 2 points from the row's left
  // edge and the tip is at 8; going back the two swap. The text starts at 16, after the 10 + 6
  // reserved above.
  const float dx = forward ? 3 : -3;
  theme::Shapes sh;
  sh.push_back(theme::PathShape{
      {{c.x - dx, c.y - 5}, {c.x + dx, c.y}, {c.x - dx, c.y + 5}}, false, theme::kTransparent, {2, kChevron}});
  sh.push_back(theme::TextShape{{at.x + 16, c.y}, {0, 0.5f}, text, 13, theme::Family::Proportional, kText});
  theme::paint(ImGui::GetWindowDrawList(), sh);
  ImGui::End();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(5);
}

namespace hands_free {
// One invisible button takes the input and the shapes are painted over it, which lets the mark and
// the label have different colours. Only the top left corner of `area` is used; the size comes
// from the text.
theme::Response pill(Rect area, bool paused) {
  const HandsFreeColors& c = kHandsFreeColors;
  // Each mark is three UTF-8 bytes and a space, so four bytes are cut from the front of the label.
  // The label must begin with its mark, or the cut would fall in other text.
  const std::string mark = paused ? "\u25CB " : "\u26AB ";
  // The label after its status mark, drawn in its own colour.
  const std::string text = hands_free_pill_label(paused).substr(mark.size());
  const Vec2 mark_size = theme::measure_text(mark, 12);
  const Vec2 text_size = theme::measure_text(text, 12);
  // Laid out as the program's buttons are: their padding on each side of the two runs.
  const Vec2 pad = theme::ButtonSpec{}.padding;
  const ImVec2 p(area.min.x, area.min.y);
  ImGui::SetCursorScreenPos(p);
  // With a mark 14 points wide, a label of 80 and a side padding of 8, the width is 14 + 80 + 16 =
  // 110. The taller of the two runs sets the height.
  const ImVec2 size(mark_size.x + text_size.x + 2 * pad.x, std::max(mark_size.y, text_size.y) + 2 * pad.y);
  const bool clicked = ImGui::InvisibleButton("hands_free_pill", size);
  const Rect r{{p.x, p.y}, {p.x + size.x, p.y + size.y}};
  theme::Shapes sh;
  sh.push_back(theme::RectShape{r, 6, c.fill, {1, paused ? c.border : c.green}});
  sh.push_back(theme::TextShape{
      {r.min.x + pad.x, r.center().y}, {0, 0.5f}, mark, 12, theme::Family::Proportional, paused ? c.muted : c.green});
  sh.push_back(theme::TextShape{{r.min.x + pad.x + mark_size.x, r.center().y},
                                {0, 0.5f},
                                text,
                                12,
                                theme::Family::Proportional,
                                paused ? c.muted : c.text});
  theme::paint(ImGui::GetWindowDrawList(), sh);
  theme::Response resp;
  // These queries describe the last item submitted, which is still the invisible button because
  // painting shapes submits none. A widget added between the two would be reported instead.
  resp.id = ImGui::GetItemID();
  resp.rect = r;
  resp.hovered = ImGui::IsItemHovered();
  resp.held = ImGui::IsItemActive();
  resp.clicked = clicked;
  resp.fancy_tooltip(hands_free_pill_tooltip(paused));
  return resp;
}
}  // namespace hands_free

// Reports the click and leaves `paused` to the caller. The window's top right corner is held 16
// points in from the screen's top right.
bool show_hands_free_toggle(ImGuiContext* gui, bool paused, Vec2 screen) {
  const HandsFreeColors& c = kHandsFreeColors;
  const Color32 ink = paused ? c.muted : c.green;
  const std::string text(hands_free_toggle_label(paused));
  ImGui::SetNextWindowPos(ImVec2(screen.x - 16, 16), ImGuiCond_Always, ImVec2(1, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("##hands_free_toggle", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBackground);
  theme::ButtonSpec b;
  b.label = {text, 12, ink};
  // Colours are premultiplied, so red, green and blue are scaled together with alpha. At 0.8 alpha
  // becomes 204 and a channel of 100 becomes 80; scaling alpha alone would make the fill too
  // bright. The outline does the same at 0.6.
  b.fill = {theme::round_channel(c.fill.r * 0.8f), theme::round_channel(c.fill.g * 0.8f),
            theme::round_channel(c.fill.b * 0.8f), theme::round_channel(255 * 0.8f)};
  b.outline = {theme::round_channel(ink.r * 0.6f), theme::round_channel(ink.g * 0.6f),
               theme::round_channel(ink.b * 0.6f), theme::round_channel(255 * 0.6f)};
  b.rounding = 10;
  theme::Response r = theme::add(b);
  r.fancy_tooltip(kHandsFreeToggleTooltip);
  note_rect(gui, "hands_free_toggle", r.rect);
  ImGui::End();
  ImGui::PopStyleVar();
  return r.clicked;
}

namespace sound_check {
void line(std::string_view text, Color32 ink, float size) { theme::label({std::string(text), size, ink}); }
}  // namespace sound_check

// Holds no state: `instrument` and `running` come from the caller, which has to act on the
// results. The return value is the index of the chip clicked in this frame, if there was one, and
// `start_stop` is set anew on each call, so a click is reported once.
std::optional<uint8_t> sound_check_panel(ImGuiContext* gui, uint8_t instrument, bool running,
                                         const std::optional<SoundCheckReading>& reading, bool& start_stop,
                                         AppTheme th) {
  std::optional<uint8_t> chosen;
  start_stop = false;
  const theme::Tokens tk = theme::tokens_for(th);
  const OverlayPalette p = overlay_palette(th);
  theme::extra_gap(8);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
  note_rect(gui, "sound_check:label", preferences::chip_row_label("Sound Check").rect);
  for (uint8_t i = 0; i < 3; ++i) {
    if (i > 0) ImGui::SameLine();
    const theme::Response chip = theme::toggle_chip(kSoundCheckInstruments[i], instrument == i);
    note_rect(gui, fmt::format("sound_check:{}", kSoundCheckInstruments[i]), chip.rect);
    // A click on the chip that is already selected is reported too, so the caller may receive the
    // current index again.
    if (chip.clicked) chosen = i;
  }
  ImGui::SameLine();
  const theme::Response start = theme::toggle_chip(running ? "Stop" : "Start", running);
  note_rect(gui, running ? "sound_check:Stop" : "sound_check:Start", start.rect);
  if (start.clicked) start_stop = true;
  // A stopped check passes no reading, so the last values do not linger in the panel after Stop.
  for (const PanelLine& line : sound_check_lines(running ? reading : std::nullopt)) {
    // An ink other than the three tested here falls through to the muted text colour.
    const Color32 ink = line.ink == PanelLine::Ink::Green       ? p.green
                        : line.ink == PanelLine::Ink::Red       ? p.red
                        : line.ink == PanelLine::Ink::Secondary ? tk.text
                                                                : tk.text_muted;
    sound_check::line(line.text, ink, line.size);
  }
  ImGui::PopStyleVar();
  // Twenty frames a second follow the sound while the check runs.
  if (running) theme::request_repaint_after(0.05);
  return chosen;
}

// The foreground list is drawn over all windows of its viewport and takes no input, so the badge
// needs no window and cannot block a click.
void acoustic_turn::paint_count_badge(std::string_view text, Vec2 center, float fraction, AppTheme th) {
  const OverlayPalette p = overlay_palette(th);
  theme::paint(ImGui::GetForegroundDrawList(),
               count_badge_shapes({std::string(text), fraction}, center, p.green, p.raised, p.border));
}

}  // namespace client::ui::chrome

namespace client::ui::chrome {

// Returns true on the frame in which the button is clicked; leaving the past is up to the caller.
// The outline comes after the island because it needs the card's recorded rectangle.
bool render_timeline_banner(ImGuiContext* gui, const RehearsalTimelineIndex& index, std::optional<uint64_t> position,
                            Rect fa, AppTheme th) {
  const std::string title = timeline_bar::banner_title(index, position);
  const Color32 banner = timeline_colors(th).banner;
  bool clicked = false;
  show_island(gui, "timeline_banner", Pivot::CenterTop, {fa.center().x, fa.min.y + 12}, 1, th, [&] {
    // Every item of the row is centred on the middle of the 30-point icon cell.
    constexpr float kRow = 30, kButton = 27;
    const float top = ImGui::GetCursorPosY();
    ImGuiWindow* row_window = ImGui::GetCurrentWindow();
    // Both values must be read before the first item of the row, since each item moves the cursor
    // and its maximum. They are used to set the maximum back at the end of the row.
    const float row_top = row_window->DC.CursorPos.y, max_before = row_window->DC.CursorMaxPos.y;
    ImGui::Dummy(ImVec2(6, kRow));
    ImGui::SameLine(0, 8);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(16, kRow));
    theme::Shapes icon;
    // The 16-point icon is centred in the 30-point row: (30 - 16) / 2 = 7, so it runs from 7 to
    // 23.
    theme::icon_history(icon, Rect{{p.x, p.y + (kRow - 16) / 2}, {p.x + 16, p.y + (kRow + 16) / 2}}, banner);
    theme::paint(ImGui::GetWindowDrawList(), icon);
    ImGui::SameLine(0, 8);
    const theme::StyledText text{title, 13, banner};
    ImGui::SetCursorPosY(top + (kRow - theme::text_size(text).y) / 2);
    theme::label(text).fancy_tooltip(
        "The score as it stood then. Nothing is erased, and nothing can be drawn until you return.");
    ImGui::SameLine(0, 8);
    // `SameLine` returns the cursor to the row's own height, so each item sets its offset from
    // `top` again. For the button that is (30 - 27) / 2 = 1.5 points.
    ImGui::SetCursorPosY(top + (kRow - kButton) / 2);
    const theme::Response button = theme::primary_small("Return to Present");
    note_rect(gui, "timeline_return", button.rect);
    clicked = button.clicked;
    // The row's spacing, then its closing 2-point gap.
    ImGui::SameLine(0, 8);
    ImGui::Dummy(ImVec2(2, 1));
    // The items set down inside the row reach no lower than its 30 points: the toolkit would
    // count the row's height again from each of them, and the card would grow below the row.
    row_window->DC.CursorMaxPos.y = std::max(max_before, row_top + kRow);
  });
  // The coloured edge lies on the islands' layer in an area of its own, right over the banner's
  // card (a dialog opened over the banner covers both).
  if (const auto r = rect_of(gui, "timeline_banner"))
    paint_on_island_layer("timeline_banner_outline", {{r->min.x - 2, r->min.y - 2}, {r->max.x + 2, r->max.y + 2}},
                          [&](ImDrawList& list) {
                            // The fill is transparent to keep the card readable beneath. The area
                            // is 2 points larger than the card on each side, so a 1.5-point stroke
                            // along its edge is not clipped.
                            theme::paint(&list, theme::RectShape{*r, kIslandRadius, theme::kTransparent, {1.5f, banner}});
                          });
  return clicked;
}

// Names typed or pasted on other devices can carry no-break or ideographic spaces at their ends.
std::string room_key_label(std::string_view name) {
  // A name made only of such spaces trims to nothing and reads "Room". Spaces inside a name stay.
  const std::string_view trimmed = base::trim_unicode_space(name);
  if (trimmed.empty()) return "Room";
  return std::string(trimmed);
}

// With no age, or an age for which `room_pulse` gives no value, the result is one resting dot of
// radius 3.5. During a pulse it is the dot and then its ring, in painting order.
theme::Shapes room_dot_shapes(Vec2 c, std::optional<double> pulse_age, Color32 green) {
  theme::Shapes sh;
  const auto pulse = pulse_age ? shared::room_roster::room_pulse(*pulse_age) : std::nullopt;
  if (!pulse) {
    sh.push_back(theme::CircleShape{c, 3.5f, green, {}});
    return sh;
  }
  sh.push_back(theme::CircleShape{c, pulse->dot_radius, green, {}});
  // The marker's colour at the ring's alpha, premultiplied: the ring fades out rather than adding light.
  const Color32 ring = theme::from_unmultiplied(green.r, green.g, green.b, pulse->ring_alpha);
  sh.push_back(theme::CircleShape{c, pulse->ring_radius, theme::kTransparent, {1.5f, ring}});
  return sh;
}

// The dot is painted inside the island's callback and after the key, because it needs the key's
// rectangle and has to lie on top of it.
RoomKeyResult show_room_key(ImGuiContext* gui, std::string_view room_name, bool window_open, Pivot pivot, Vec2 at,
                            float size, std::optional<double> pulse_age, AppTheme th) {
  RoomKeyResult out;
  island_at(gui, "room_key", pivot, [&] {
    const KeyResult k = Key::show(Key{{"", theme::icon_music_room},
                                      "room_info",
                                      room_key_label(room_name),
                                      "",
                                      "Who is in the room with you, and how to bring others in.",
                                      size,
                                      window_open,
                                      true},
                                  gui);
    out.clicked = k.clicked;
    // The same test decides whether the dot is drawn with a ring, so the flag agrees with what is
    // on screen.
    out.pulsing = pulse_age && shared::room_roster::room_pulse(*pulse_age).has_value();
    // A resting dot of radius 3.5 centred 6.5 points in leaves 3 points to the key's right and top
    // edges.
    theme::paint(ImGui::GetWindowDrawList(),
                 room_dot_shapes({k.rect.max.x - 6.5f, k.rect.min.y + 6.5f}, pulse_age, participant_colors(th).dot));
  }, at.x, at.y, th);
  return out;
}

}  // namespace client::ui::chrome
