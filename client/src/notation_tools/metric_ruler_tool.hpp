#pragma once
// Metric rulers on the page: placing one, writing it with its custom rhythm, applying the armed
// settings to the ruler being edited, the rhythm editor's target and edits (each accepted edit
// one undo step), the stored rhythm and beams, and the ruler's hit test.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "client/src/notation_tools/rhythm_edits.hpp"
#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/selected_item.hpp"
#include "client/src/geometry/geometry.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/metric_ruler/metric_ruler.hpp"
#include "shared/src/ruler_audio/ruler_audio.hpp"

namespace client::notation_tools {

inline constexpr std::string_view kRhythmsMap = "metric_ruler_rhythms_map";
inline constexpr std::string_view kBeamsMap = "metric_ruler_beams_map";

// The ruler settings the options row arms.
struct RulerArming {
  mr::MetricRulerConfig config;
  std::array<std::uint8_t, 4> color = {212, 175, 55, 255};
  float size = 12.0f;
  std::uint16_t tempo = 100;
  bool custom = false;  // new and edited rulers carry a custom rhythm
  shared::ruler_audio::RailMix mix = shared::ruler_audio::RailMix::BothRails;
};

struct RulerContext {
  platform::crdt::Doc& doc;
  sidecar::SidecarState& state;
  std::string local_user;
  RulerArming& armed;
  std::optional<std::string>& last_placed;
  std::optional<std::string>& closed_editor;  // the ruler whose rhythm editor the user closed
  const std::optional<tools::SelectedItem>* selection = nullptr;
  bool timeline_locked = false;
  std::function<void()> close_undo_step;
  std::function<void(const RulerArming&)> save_settings;  // last_metric_ruler_config, _color, _size
  std::function<std::string()> new_id;                    // unset: a time-ordered UUID
  // The application's own operations, where it binds them: a ruler written with what becomes of
  // its rhythm, and the rhythm target, alone and with the ruler's configuration. Unset: this
  // module's functions of the same names.
  std::function<void(mr::MetricRulerData, RhythmUpdate)> write_with_rhythm;
  std::function<std::optional<std::pair<std::string, mr::CustomRhythm>>()> rhythm_target;
  std::function<std::optional<std::tuple<std::string, mr::CustomRhythm, mr::MetricRulerConfig>>()> rhythm_target_config;

  void undo_boundary() const {
    if (close_undo_step) close_undo_step();
  }
};

// Whether the selection names a ruler (the whole ruler or one of its ends).
bool is_ruler_selection(const tools::SelectedItem& s);
// The selected ruler, else the last placed one.
std::optional<std::string> target_ruler(const RulerContext& c);
// Ruler `id` as the document holds it, in the view frame: a ruler read from the file or laid by a
// room peer is restyled, edited and played as one laid in this session. None when it is gone.
std::optional<mr::MetricRulerData> stored_ruler(const RulerContext& c, std::string_view id);
// The ruler the rhythm editor stands beside: the selected ruler, else the one placed last unless
// its editor was closed.
std::optional<std::string> rhythm_editor_ruler(const std::optional<tools::SelectedItem>& selection,
                                               const std::optional<std::string>& last_placed,
                                               const std::optional<std::string>& closed_editor);

// The configuration a new ruler takes from the armed tool: sanitized, without a polyrhythm when
// the ruler carries a custom rhythm.
mr::MetricRulerConfig armed_config(const RulerArming& a);

void place_metric_ruler(RulerContext& c, std::uint16_t page, std::optional<mr::RulerPoint> end, mr::RulerPoint start,
                        float page_width);
void write_metric_ruler_with_rhythm(RulerContext& c, mr::MetricRulerData ruler, RhythmUpdate update);
bool apply_metric_ruler_arming(RulerContext& c);

std::optional<std::pair<std::string, mr::CustomRhythm>> metric_ruler_rhythm_target(const RulerContext& c);
std::optional<std::pair<std::string, mr::CustomRhythm>> metric_ruler_rhythm_editor_target(const RulerContext& c);
std::optional<std::tuple<std::string, mr::CustomRhythm, mr::MetricRulerConfig>> metric_ruler_rhythm_target_config(
    const RulerContext& c);
void close_metric_ruler_rhythm_editor(RulerContext& c);
bool edit_metric_ruler_rhythm(RulerContext& c, mr::Rail rail, const RhythmEdit& edit);

// A click at `point` (page fractions of the view) on page `page`, W × H page points: between two
// beamable notes of the ruler whose rhythm editor is open, joins or splits their beam and stores
// the overrides (the entry goes when none is left). True when something was written.
bool toggle_metric_ruler_beam_at(RulerContext& c, std::uint16_t page, mr::RulerPoint point, float W, float H);

// A ruler's custom rhythm and its beam overrides as the caller's read or write transaction holds
// them; none without a decodable entry.
std::optional<mr::CustomRhythm> rhythm_in(const platform::crdt::ReadTxn& txn, std::string_view id);
std::optional<mr::BeamOverrides> beams_in(const platform::crdt::ReadTxn& txn, std::string_view id);

// A ruler is laid out level, its two ends at one height, along one frame of its page: the page
// as shown where its ends are level there (a ruler laid on the page as it is turned now, or half
// a turn away); else the unturned page where they are level there (one laid before the page was
// turned a quarter); else the page a quarter turn back from the one shown. `ruler`: the ruler in
// that frame; `to_shown`: the turn that takes that frame to the page as shown.
struct LevelRuler {
  mr::MetricRulerData ruler;
  geometry::Rotation to_shown;
};
// `shown`: the ruler on the page as shown; `page_turn`: the turn of the page as shown.
LevelRuler level_ruler(const mr::MetricRulerData& shown, geometry::Rotation page_turn);

// 0 start handle, 1 end handle, 2 body.
std::optional<std::uint8_t> hit_ruler(const mr::MetricRulerData& ruler, const std::optional<mr::CustomRhythm>& rhythm,
                                      mr::RulerPoint point, float screen_w, float screen_h, float zoom);

}  // namespace client::notation_tools
