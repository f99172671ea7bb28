#pragma once
// The edits of a ruler's custom rhythm, the rhythm editor's status line, and what becomes of a
// stored rhythm when the ruler's settings are applied again.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shared/src/metric_ruler/custom_rhythm.hpp"

namespace client::notation_tools {

namespace mr = ::shared::metric_ruler;

namespace rhythm_edit {
struct Place {
  mr::RhythmNote note;
  bool operator==(const Place&) const = default;
};
struct RemoveLast {
  bool operator==(const RemoveLast&) const = default;
};
struct Clear {
  bool operator==(const Clear&) const = default;
};
}  // namespace rhythm_edit
using RhythmEdit = std::variant<rhythm_edit::Place, rhythm_edit::RemoveLast, rhythm_edit::Clear>;

namespace rhythm_update {
struct Keep {
  bool operator==(const Keep&) const = default;
};
struct Set {
  mr::CustomRhythm rhythm;
  bool operator==(const Set&) const = default;
};
struct Clear {
  bool operator==(const Clear&) const = default;
};
}  // namespace rhythm_update
// What a write does to a ruler's stored rhythm (Clear also drops its beam overrides).
using RhythmUpdate = std::variant<rhythm_update::Keep, rhythm_update::Set, rhythm_update::Clear>;

// The new rhythm, or none when the edit is refused (a value the rail cannot take, or removing
// from or clearing an empty rail).
std::optional<mr::CustomRhythm> apply_edit(const mr::MetricRulerConfig& config, const mr::CustomRhythm& rhythm,
                                           mr::Rail rail, const RhythmEdit& edit);
// "Measure full", or "Beat k of n · <what is left> left".
std::string status_text(const mr::MetricRulerConfig& config, const std::vector<mr::RhythmNote>& notes);
// "1 beat", "1/2 beat", "1 1/2 beats", "2 beats".
std::string beats_text(std::uint32_t ticks, std::uint32_t beat_ticks);
RhythmUpdate config_change(bool custom, const mr::MetricRulerConfig& config,
                           const std::optional<mr::CustomRhythm>& rhythm);

}  // namespace client::notation_tools
