#pragma once
// The top strip's decisions as values: the toolbar palette, the zoom keys and field, the title
// between the menus and the keys, the Close key's choice, the ear key's state, when the playback
// keys and the presenter-zoom badge have room, and the badge's Match action. The drawing in
// toolbox_gui.cpp only places what these functions decide.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/controls.hpp"

namespace client::ui::toolbar {

using theme::AppTheme;
using theme::Color32;

// Colours of the strip that follow the theme (no theme set counts as SonataGold).
struct StripPalette {
  Color32 muted_ink, live_green, alert_red;
};
StripPalette strip_palette(std::optional<AppTheme> theme);

// Every key of the strip is this many points square.
inline constexpr float kStripKeySize = 24;
inline constexpr float kClusterSpacing = 4;

// Zoom keys: in by 1.2, out by 0.8, each kept within 0.25..5.0.
inline constexpr float kMinZoom = 0.25f;
inline constexpr float kMaxZoom = 5.0f;
float clamp_strip_zoom(float zoom);
float zoom_in_step(float zoom);
float zoom_out_step(float zoom);
// The field shows the zoom as a whole percentage.
long zoom_field_value(float zoom);
// An edited percentage as a zoom: the percentage over 100 (the field keeps it within 20..500).
float zoom_from_field(long percent);

// The title: the room's name inside a room that has one (an empty name is an empty title, drawn as
// nothing), else the file stem of the PDF path (its bytes decoded, invalid sequences replaced);
// none without a stem.
std::optional<std::string> strip_title(bool in_room, const std::optional<std::string>& room_name,
                                       const std::optional<std::string>& pdf_path);

// Where the title goes between the menu bar's right edge and the cluster's left edge.
struct TitlePlace {
  bool drawn = false;
  float max_width = 0;  // the width the text is shortened to
  float center_x = 0;
};
inline constexpr float kTitleSize = 13.5f;
TitlePlace title_place(float menu_right, float cluster_left, std::string_view text);

// The title shortened with an ellipsis to fit (the theme's cut, between code points).
using theme::elide_to_width;

// What the Close key does.
enum class CloseStep : uint8_t { EndGuestLesson, CloseToDashboard, OfferRecap };
struct CloseContext {
  std::optional<std::string> room_code;         // while in a room
  std::optional<std::string> guest_lesson_room;  // the room code of a lesson joined as a guest
  uint8_t room_role = 0;                         // 1 = host
  bool close_prompt_offered = false;
  bool signed_in = false;  // an account signed in
};
// `lesson_activity` is asked only when the answer depends on it.
CloseStep close_step(const CloseContext& ctx, const std::function<uint32_t()>& lesson_activity);

// The ear key.
enum class EarState : uint8_t { CannotFollow, Paused, Following, Listening };
enum class Followable : uint8_t { No, Yes, Unknown };
struct EarContext {
  bool reading_present = false;
  bool reading_is_examined = false;  // the reading is the one the page turner last examined
  Followable followable = Followable::Unknown;
  bool hub_paused = false;
  bool estimate_present = false;  // the hub's status is not "none" and an estimate is held
  float confidence = 0;
  float min_confidence = 0.82f;
};
EarState ear_state(const EarContext& ctx);
struct EarFace {
  Color32 color;
  bool struck = false;
  std::string_view hover;
  bool clickable = true;
};
EarFace ear_face(EarState state, const StripPalette& palette);

// The eye key: paused greys and strikes the eye, running shows it green.
struct EyeFace {
  Color32 color;
  bool struck = false;
};
EyeFace eye_face(bool paused);

// The playback keys need more than 60 points between the menu bar and the zoom-out key, and
// either a reading for playback running or a loaded PDF whose reading is playable (1).
bool playback_keys_shown(float free_width, bool reading_job_running, bool pdf_loaded, uint8_t reading_playable);
// The playback options key needs the same room, and either a loaded PDF whose reading is playable
// or the notes under a masking tape playing.
bool playback_menu_offered(float free_width, bool pdf_loaded, uint8_t reading_playable, bool hidden_bars_playing);

// The presenter-zoom badge.
struct BadgeFace {
  bool shown = false;
  std::string text;
  bool emphasised = false;
};
inline constexpr std::string_view kBadgeHover =
    "This zoom is yours — the presenter cannot change it. Click to snap to their current zoom.";
BadgeFace zoom_badge(float free_width, bool presenter_active, std::optional<float> own_span,
                     std::optional<float> presenter_span);
// The span a Match click adopts: the presenter's, when it is a positive normal number.
std::optional<float> match_span(std::optional<float> presenter_span);

}  // namespace client::ui::toolbar
