/*
 * Turns plain inputs (zoom, room, document, reading and presenter state) into values that say what
 * the strip shows or does. The functions keep no state between calls and draw nothing, so the
 * caller passes fresh inputs each time. Some feed one another: the zoom steps go through one
 * clamp, the result of ear_state selects the face in ear_face, and zoom_badge and match_span share
 * one test of the presenter's span.
 */
#include "client/src/ui/toolbar/strip.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "base/src/utf8.hpp"

namespace client::ui::toolbar {

StripPalette strip_palette(std::optional<AppTheme> theme) {
  using theme::rgb;
  // Rows are picked by theme_index, so their order must follow the theme numbering; a row out of
  // place gives a theme another's colours.
  static constexpr std::array<StripPalette, theme::kThemeCount> kTable = {{
      {rgb(0x96, 0x8e, 0x84), rgb(0xa7, 0xc8, 0x78), rgb(0xd6, 0x6a, 0x54)},  // DarkRosewood
      {rgb(0x58, 0x58, 0x5d), rgb(0x3d, 0x78, 0x28), rgb(0xc0, 0x32, 0x22)},  // IvoryWhite
      {rgb(0x63, 0x55, 0x46), rgb(0x38, 0x75, 0x22), rgb(0xb8, 0x2e, 0x1e)},  // SonataGold
      {rgb(0x63, 0x55, 0x46), rgb(0x38, 0x75, 0x22), rgb(0xb8, 0x2e, 0x1e)},  // Spruce
      {rgb(0x4a, 0x5e, 0x76), rgb(0x20, 0x84, 0x4c), rgb(0xcc, 0x34, 0x34)},  // Nocturn
  }};
  return kTable[theme::theme_index(theme.value_or(theme::kDefaultTheme))];
}

float clamp_strip_zoom(float zoom) {
  // std::clamp would hand a NaN back unchanged, so non-finite values are settled first: plus
  // infinity gives 5.0, while minus infinity and NaN give 1.0.
  if (!std::isfinite(zoom)) return zoom > 0 ? kMaxZoom : 1.0f;
  return std::clamp(zoom, kMinZoom, kMaxZoom);
}
float zoom_in_step(float zoom) { return clamp_strip_zoom(zoom * 1.2f); }
// Not the inverse of a step in: from 1.0, in gives 1.2 and out then gives 0.96.
float zoom_out_step(float zoom) { return clamp_strip_zoom(zoom * 0.8f); }
// The product in double precision, where it is exact enough that a zoom just below a half percent
// stays below it: in single precision 1.005 (stored as 1.00499999) times 100 rounds up to 100.5.
long zoom_field_value(float zoom) { return std::lround(static_cast<double>(zoom) * 100.0); }
float zoom_from_field(long percent) { return static_cast<float>(percent) / 100.0f; }

std::optional<std::string> strip_title(bool in_room, const std::optional<std::string>& room_name,
                                       const std::optional<std::string>& pdf_path) {
  // A room without a name falls through to the PDF's stem.
  if (in_room && room_name) return *room_name;
  if (!pdf_path) return std::nullopt;
  const std::string stem = std::filesystem::path(*pdf_path).stem().string();
  if (stem.empty()) return std::nullopt;
  return base::utf8_lossy(stem);
}

TitlePlace title_place(float menu_right, float cluster_left, std::string_view text) {
  TitlePlace p;
  // 32 points of the gap stay free, so a title needs a gap of at least 92. With edges at 300 and
  // 500, w is 168 and the centre 400.
  const float w = cluster_left - menu_right - 32;
  if (!(w >= 60) || text.empty()) return p;
  p.drawn = true;
  p.max_width = std::min(w, 360.0f);
  p.center_x = (menu_right + cluster_left) / 2;
  return p;
}

CloseStep close_step(const CloseContext& ctx, const std::function<uint32_t()>& lesson_activity) {
  const bool in_room = ctx.room_code.has_value();
  // Tested before role and sign-in, so neither matters for a guest lesson. The codes must match:
  // one kept from a different room does not count.
  if (in_room && ctx.guest_lesson_room && *ctx.guest_lesson_room == *ctx.room_code) return CloseStep::EndGuestLesson;
  if (!in_room || ctx.room_role != 1 || ctx.close_prompt_offered || !ctx.signed_in) return CloseStep::CloseToDashboard;
  // An empty callback counts as no activity. This is the only call, reached just for a signed-in
  // host not yet offered the prompt.
  return lesson_activity && lesson_activity() >= 1 ? CloseStep::OfferRecap : CloseStep::CloseToDashboard;
}

EarState ear_state(const EarContext& c) {
  // Comes before the pause test, so a score that can't be followed shows as such even while
  // paused. Unknown passes on to the later tests.
  if (c.reading_present && c.reading_is_examined && c.followable == Followable::No) return EarState::CannotFollow;
  if (c.hub_paused) return EarState::Paused;
  if (c.estimate_present && c.confidence >= c.min_confidence) return EarState::Following;
  return EarState::Listening;
}

EarFace ear_face(EarState state, const StripPalette& p) {
  switch (state) {
    case EarState::CannotFollow:
      return {p.alert_red, true,
              "Acoustic page turn cannot follow this score: it needs printed notation the app can read, and this "
              "document has none (a scan, or no music). The microphone stays off.",
              false};
    case EarState::Paused: return {p.muted_ink, true, "Acoustic page turn is paused. Click to resume.", true};
    case EarState::Following:
      return {p.live_green, false, "Acoustic page turn is following the music. Click to pause.", true};
    case EarState::Listening: break;
  }
  auto half = [](uint8_t a, uint8_t b) { return theme::round_channel((double(a) + double(b)) / 2.0); };
  // Listening lies halfway between live and muted: channels of 61 and 88 average 74.5 before
  // rounding.
  const Color32 mid{half(p.live_green.r, p.muted_ink.r), half(p.live_green.g, p.muted_ink.g),
                    half(p.live_green.b, p.muted_ink.b), 255};
  return {mid, false, "Acoustic page turn is listening for the page's last lines. Click to pause.", true};
}

EyeFace eye_face(bool paused) {
  // Fixed colours, equal to the DarkRosewood row of strip_palette; they do not change with the
  // theme.
  return paused ? EyeFace{theme::rgb(0x96, 0x8e, 0x84), true} : EyeFace{theme::rgb(0xa7, 0xc8, 0x78), false};
}

bool playback_keys_shown(float free_width, bool reading_job_running, bool pdf_loaded, uint8_t reading_playable) {
  return free_width > 60 && (reading_job_running || (pdf_loaded && reading_playable == 1));
}

bool playback_menu_offered(float free_width, bool pdf_loaded, uint8_t reading_playable, bool hidden_bars_playing) {
  return free_width > 60 && ((pdf_loaded && reading_playable == 1) || hidden_bars_playing);
}

namespace {
// isnormal rejects zero, subnormals, infinities and NaN; the sign test then rejects negatives.
bool positive_normal(std::optional<float> v) { return v && std::isnormal(*v) && *v > 0; }
}  // namespace

BadgeFace zoom_badge(float free_width, bool presenter_active, std::optional<float> own_span,
                     std::optional<float> presenter_span) {
  BadgeFace b;
  if (!(free_width > 150) || !presenter_active || !own_span) return b;
  b.shown = true;
  // The tolerance is one percent of the presenter's span: against 2.0, an own span of 2.01 counts
  // as equal and 2.05 offers Match. An unusable presenter span gets the plain badge.
  if (positive_normal(presenter_span) && std::fabs(*own_span - *presenter_span) > 0.01f * *presenter_span) {
    b.text = "Your zoom · Match";
    b.emphasised = true;
  } else {
    b.text = "Your zoom";
  }
  return b;
}

std::optional<float> match_span(std::optional<float> presenter_span) {
  // The same test as in zoom_badge, so a badge that offers Match has a span to adopt.
  if (!positive_normal(presenter_span)) return std::nullopt;
  return presenter_span;
}

}  // namespace client::ui::toolbar
