#pragma once
// Installing a theme into the toolkit, the active-theme slot that every widget reads, and the
// toolkit facilities the widgets rely on that Dear ImGui does not have: per-id animation,
// temporary memory and a tooltip delay.
#include <any>
#include <cstdint>
#include <optional>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"

struct ImGuiContext;
struct ImGuiStyle;

namespace client::theme {

// The toolkit's default animation time (1/12 s); hovers of buttons, cards and wells use 0.12 s.
inline constexpr float kDefaultAnimationTime = 1.0f / 12.0f;
inline constexpr float kHoverAnimationTime = 0.12f;
inline constexpr float kTooltipDelay = 0.3f;
// The height of an ordinary row of labels and small controls (not a padded button's height).
inline constexpr float kInteractionHeight = 18;

// The stored theme; SonataGold when none (or when a saved value cannot be read back). The slot
// is the "theme" value of the toolkit memory the window saves between runs.
AppTheme active_theme(ImGuiContext* ctx = nullptr);
// The theme the user has chosen, as that slot holds it; none before one is stored or restored.
std::optional<AppTheme> chosen_theme(ImGuiContext* ctx = nullptr);
Tokens tokens(ImGuiContext* ctx = nullptr);
// Stores the theme in the active-theme slot, installs the fonts, text styles and base visuals.
void apply_style(ImGuiContext* ctx, AppTheme theme);

// The base visuals the toolkit has no slot for: a widget's outline and text in each of its
// states, the text of labels (which the toolkit shares with idle widgets), and the outline of a
// selected item. The widgets of theme/base_controls draw them over the toolkit's own.
enum class WidgetState : uint8_t { Idle, Hovered, Pressed };
struct StateLook {
  Color32 text;
  Color32 outline;
  float outline_width = 0;  // 0: no outline
  bool operator==(const StateLook&) const = default;
};
StateLook widget_look(AppTheme theme, WidgetState state);
// The fill of a widget in each state (Spruce's buttons take their own weak fills over it).
Color32 widget_fill(AppTheme theme, WidgetState state);
Color32 label_text(AppTheme theme);
// The fill of windows and popups in the base style: rgb(24, 21, 18) in the dark theme,
// rgb(250, 245, 236) in Spruce, `surface` in the other light themes.
Color32 window_fill(AppTheme theme);
// The fill of a panel, a screen that fills the window or its edge (the start page, the activity
// page, the menu bar): rgb(32, 28, 24) in the dark theme, `background` in the light ones.
Color32 panel_fill(AppTheme theme);
// The fill behind selected text and selected rows in the base style.
Color32 selection_fill(AppTheme theme);
// The background of a text field in the base style.
Color32 text_field_background(AppTheme theme);
// The outline of a selected item (its fill is the toolkit's header colour).
StateLook selection_look(AppTheme theme);

// The base visuals apply_style installed in the current context, whatever a window has pushed
// over them since; none before the first apply_style.
const ImGuiStyle* base_style();

// The shadow of a popup, menu or tooltip of the base visuals: offset (0, 6), blur 18, black at
// alpha 90 in the dark theme and 40 in the light ones.
ShadowShape popup_shadow(AppTheme theme, Rect popup, float rounding);
// The shadow of a window in the toolkit's own frame (its title bar and fill): offset (0, 8),
// blur 20, black at alpha 50 in the light themes; offset (10, 20), blur 15, alpha 96 in the dark.
ShadowShape window_shadow(AppTheme theme, Rect window, float rounding);
// After everything of the frame is drawn: lays the popup shadow under every popup, menu and
// tooltip framed by the toolkit, and the window shadow under every window in the toolkit's own
// frame (those that paint their own frame keep it).
void toolkit_shadows(ImGuiContext* ctx);
// Marks the window being drawn as one in the menu frame that is no popup (a floating card):
// toolkit_shadows lays the popup shadow under it too.
void frame_as_menu();

// Text styles installed by apply_style (sizes in points).
struct TextStyles {
  float heading = 32, body = 18, button = 20, small = 12, monospace = 16;
};
const TextStyles& text_styles();
// The body text size of the region being laid out: the innermost BodyTextStyle around the drawing
// (a panel or window whose body text is smaller than the program's), else text_styles().body.
float body_text_size();
// Sets the body text size of the region drawn while it lives.
class BodyTextStyle {
 public:
  explicit BodyTextStyle(float size);
  ~BodyTextStyle();
  BodyTextStyle(const BodyTextStyle&) = delete;
  BodyTextStyle& operator=(const BodyTextStyle&) = delete;

 private:
  float previous_;
};

// A value that moves linearly towards the target, covering 0..1 in `time` seconds; it starts at
// the target the first time an id is seen.
float animate_bool(uint32_t id, bool target, float time = kDefaultAnimationTime);
// Temporary (not saved) memory per id.
std::optional<double> temp_get(uint32_t id);
void temp_set(uint32_t id, double value);
void temp_remove(uint32_t id);
// Temporary memory of any value per id in a context (the current one when null): it survives
// from frame to frame, is never saved and ends with its context. The slot is empty until a value
// is put into it.
std::any& temp_slot(ImGuiContext* ctx, uint32_t id);
// The value under `id`, put there as T{} when the slot is empty or holds another type.
template <class T>
T& temp_value(ImGuiContext* ctx, uint32_t id) {
  std::any& slot = temp_slot(ctx, id);
  if (T* v = std::any_cast<T>(&slot)) return *v;
  return slot.emplace<T>();
}
// The value under `id`, or null when none of that type was put there.
template <class T>
const T* temp_peek(ImGuiContext* ctx, uint32_t id) {
  return std::any_cast<T>(&temp_slot(ctx, id));
}
// Hover help shows once the pointer has rested for the tooltip delay (a move or a held button
// starts the rest again).
bool hover_help_ready();
// Asks for another frame now, or within `seconds`; the frame that drew the widgets passes the
// requests on to the window.
void request_repaint();
void request_repaint_after(double seconds);
bool repaint_requested();
// The seconds until the earliest later frame asked for since the frame began, or none.
std::optional<double> repaint_after_due();
// Called once per frame after the toolkit's new frame, before any widget: notes a pointer move
// and forgets the last frame's requests.
void begin_frame_bookkeeping();

}  // namespace client::theme
