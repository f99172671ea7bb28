/*
 * Turns an edit of one rail into a new rhythm, words the space left in a measure, and decides what
 * becomes of a stored rhythm when settings change. The functions share no state and write nothing;
 * the caller stores what they return. Lengths are integer ticks, so fractions of a beat stay
 * exact.
 */
#include "client/src/notation_tools/rhythm_edits.hpp"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "shared/src/metric_ruler/metric_ruler.hpp"

namespace client::notation_tools {

namespace {

std::uint32_t beat_of(const mr::MetricRulerConfig& config) {
  return config.subdivision == mr::RulerSubdivision::Compound ? 5040u : 3360u;
}

bool offered(const mr::MetricRulerConfig& config, const std::vector<mr::RhythmNote>& notes, const mr::RhythmNote& v) {
  for (const auto& [group, values] : mr::rail_options(config, notes, v.rest))
    if (std::find(values.begin(), values.end(), v) != values.end()) return true;
  return false;
}

}  // namespace

std::optional<mr::CustomRhythm> apply_edit(const mr::MetricRulerConfig& config, const mr::CustomRhythm& rhythm,
                                           mr::Rail rail, const RhythmEdit& edit) {
  auto notes = mr::rail(rhythm, config, rail);
  if (const auto* place = std::get_if<rhythm_edit::Place>(&edit)) {
    if (!offered(config, notes, place->note)) return std::nullopt;
    notes.push_back(place->note);
  } else if (std::holds_alternative<rhythm_edit::RemoveLast>(edit)) {
    if (notes.empty()) return std::nullopt;
    notes.pop_back();
  } else {
    if (notes.empty()) return std::nullopt;
    notes.clear();
  }
  // Both rails are cut to what fits the config before the edited one is replaced, so the untouched
  // rail can come back shorter too.
  auto out = mr::fitting_prefix(config, rhythm);
  if (rail == mr::Rail::Top)
    out.notes = std::move(notes);
  else
    out.bottom = std::move(notes);
  return out;
}

std::string beats_text(std::uint32_t t, std::uint32_t b) {
  if (b == 0) return "0 beats";
  const std::uint32_t w = t / b, f = t % b;
  // 5040 ticks over a beat of 3360 give w = 1 and f = 1680; the gcd 1680 reduces that to 1/2,
  // hence "1 1/2 beats".
  const std::uint32_t g = f == 0 ? 1 : std::gcd(f, b);
  const std::string fraction = fmt::format("{}/{}", f / g, b / g);
  std::string amount;
  if (f == 0)
    amount = fmt::format("{}", w);
  else if (t < b)
    amount = fraction;
  else
    amount = fmt::format("{} {}", w, fraction);
  const bool one = t < b || (f == 0 && w == 1);
  return amount + (one ? " beat" : " beats");
}

std::string status_text(const mr::MetricRulerConfig& config, const std::vector<mr::RhythmNote>& notes) {
  const std::uint32_t r = mr::rail_remaining(config, notes);
  if (r == 0) return "Measure full";
  const std::uint32_t n = mr::clamp_beats(config.num_beats);
  const std::uint32_t b = beat_of(config);
  // With 4 beats of 3360 and 5040 left, used is 8400, which reads as beat 3 of 4. The comparison
  // keeps the unsigned subtraction from wrapping.
  const std::uint32_t used = b * n > r ? b * n - r : 0;
  return fmt::format("Beat {} of {} \u00b7 {} left", used / b + 1, n, beats_text(r, b));
}

RhythmUpdate config_change(bool custom, const mr::MetricRulerConfig& config,
                           const std::optional<mr::CustomRhythm>& rhythm) {
  if (!custom) {
    if (rhythm) return rhythm_update::Clear{};
    return rhythm_update::Keep{};
  }
  if (!rhythm) return rhythm_update::Set{mr::CustomRhythm{}};
  auto cut = mr::fitting_prefix(config, *rhythm);
  // An unchanged prefix gives Keep, so applying the same settings again asks for no write.
  if (cut == *rhythm) return rhythm_update::Keep{};
  return rhythm_update::Set{std::move(cut)};
}

}  // namespace client::notation_tools
