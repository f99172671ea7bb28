/*
 * Turns a stored rhythm into timed notes, ticks and a drawn ruler, and tells which values may be
 * written next. Rails are cut to the bar by fitting before ticks or glyphs are made from them, and
 * both take their positions from onsets, so they line up. The palette rows serve both as the
 * values on offer and as the source of the fillable tables, which are built on first use and kept.
 * In the layout, each step reads the extent left by the one before and pushes it outwards.
 */
#include "shared/src/metric_ruler/custom_rhythm.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>

namespace shared::metric_ruler {

namespace {

RhythmNote note(NoteValue v, bool dotted = false, Tuplet t = Tuplet::None) { return RhythmNote{v, dotted, t, false}; }

bool compound(const MetricRulerConfig& c) { return c.subdivision == RulerSubdivision::Compound; }

// build_fillable takes its durations from these rows, so adding or removing a value also changes
// which spans count as fillable.
std::vector<PaletteRow> palette_of(bool is_compound) {
  using V = NoteValue;
  using T = Tuplet;
  std::vector<PaletteRow> out = {
      {PaletteGroup::Plain,
       {note(V::Whole), note(V::Half), note(V::Quarter), note(V::Eighth), note(V::Sixteenth), note(V::ThirtySecond)}},
      {PaletteGroup::Dotted,
       {note(V::Whole, true), note(V::Half, true), note(V::Quarter, true), note(V::Eighth, true),
        note(V::Sixteenth, true)}},
      {PaletteGroup::Triplets,
       {note(V::Half, false, T::Triplet), note(V::Quarter, false, T::Triplet), note(V::Eighth, false, T::Triplet),
        note(V::Sixteenth, false, T::Triplet), note(V::ThirtySecond, false, T::Triplet)}},
      {PaletteGroup::Quintuplets,
       {note(V::Quarter, false, T::Quintuplet), note(V::Eighth, false, T::Quintuplet),
        note(V::Sixteenth, false, T::Quintuplet), note(V::ThirtySecond, false, T::Quintuplet)}},
      {PaletteGroup::Sextuplets, {note(V::Sixteenth, false, T::Sextuplet), note(V::ThirtySecond, false, T::Sextuplet)}},
      {PaletteGroup::Septuplets,
       {note(V::Quarter, false, T::Septuplet), note(V::Eighth, false, T::Septuplet),
        note(V::Sixteenth, false, T::Septuplet), note(V::ThirtySecond, false, T::Septuplet)}},
  };
  if (is_compound) {
    out.push_back({PaletteGroup::Duplets, {note(V::Quarter, false, T::Duplet), note(V::Eighth, false, T::Duplet)}});
    out.push_back(
        {PaletteGroup::Quadruplets, {note(V::Eighth, false, T::Quadruplet), note(V::Sixteenth, false, T::Quadruplet)}});
  }
  return out;
}

// Marks every span that is a sum of palette durations, each usable any number of times, working
// upwards from zero.
std::vector<bool> build_fillable(bool is_compound) {
  // The longest bar: 12 beats of 5040 or 3360 ticks. It must grow along with the limit in
  // clamp_beats, since fillable answers false beyond the table.
  const std::uint32_t largest = is_compound ? 60480 : 40320;
  std::vector<std::uint32_t> durations;
  for (const auto& [g, values] : palette_of(is_compound))
    for (const auto& v : values) durations.push_back(v.duration());
  std::sort(durations.begin(), durations.end());
  durations.erase(std::unique(durations.begin(), durations.end()), durations.end());
  std::vector<bool> table(largest + 1, false);
  // The empty span counts as filled; this is what allows a note that completes the bar exactly.
  table[0] = true;
  for (std::uint32_t t = 1; t <= largest; ++t) {
    for (std::uint32_t d : durations) {
      // Relies on the ascending sort: once one duration is too long, so are the rest.
      if (d > t) break;
      // Span 520 is reached through d = 240, because the remaining 280 is already marked.
      if (table[t - d]) {
        table[t] = true;
        break;
      }
    }
  }
  return table;
}

std::uint32_t total(const std::vector<RhythmNote>& notes) {
  std::uint64_t sum = 0;
  for (const auto& n : notes) sum += n.duration();
  return std::uint32_t(std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::uint32_t bar_ticks(const MetricRulerConfig& config) {
  return std::uint32_t(clamp_beats(config.num_beats)) * (compound(config) ? 5040u : 3360u);
}

// A note that ends exactly on the bar line is kept.
std::vector<RhythmNote> fitting(const std::vector<RhythmNote>& notes, std::uint32_t bar) {
  std::vector<RhythmNote> out;
  std::uint32_t sum = 0;
  for (const auto& n : notes) {
    const std::uint32_t d = n.duration();
    // The sum sticks at the maximum instead of wrapping, so an overlong list cannot appear to fit
    // again.
    const std::uint32_t next =
        d > std::numeric_limits<std::uint32_t>::max() - sum ? std::numeric_limits<std::uint32_t>::max() : sum + d;
    // Stops at the first note that does not fit, even if a later one would. An eighth, quarter and
    // eighth in a bar of 3360 keep just the first eighth, as 1680 + 3360 is too long.
    if (next > bar) break;
    sum = next;
    out.push_back(n);
  }
  return out;
}

std::vector<RhythmNote> rail(const CustomRhythm& rhythm, const MetricRulerConfig& config, Rail which) {
  const std::uint32_t bar = bar_ticks(config);
  if (which == Rail::Top) return fitting(rhythm.notes, bar);
  if (rhythm.bottom) return fitting(*rhythm.bottom, bar);
  // Used when the bottom rail is absent; one that is present but empty stays empty. In compound
  // time the beat is a dotted quarter of 5040 ticks, so these notes fill the bar exactly.
  return std::vector<RhythmNote>(clamp_beats(config.num_beats), note(NoteValue::Quarter, compound(config)));
}

CustomRhythm fitting_prefix(const MetricRulerConfig& config, const CustomRhythm& rhythm) {
  const std::uint32_t bar = bar_ticks(config);
  CustomRhythm out{fitting(rhythm.notes, bar), std::nullopt};
  // An absent bottom rail stays absent, so it goes on following the beat if the number of beats
  // changes.
  if (rhythm.bottom) out.bottom = fitting(*rhythm.bottom, bar);
  return out;
}

std::uint32_t rail_remaining(const MetricRulerConfig& config, const std::vector<RhythmNote>& notes) {
  const std::uint32_t bar = bar_ticks(config);
  // fitting never returns more than a bar, so the subtraction cannot wrap.
  return bar - total(fitting(notes, bar));
}

// Pairs each note with the sum of the durations before it: three eighth triplets start at 0, 1120
// and 2240. Rests are kept and take up time.
std::vector<std::pair<std::uint32_t, RhythmNote>> onsets(const std::vector<RhythmNote>& notes) {
  std::vector<std::pair<std::uint32_t, RhythmNote>> out;
  std::uint32_t at = 0;
  for (const auto& n : notes) {
    out.emplace_back(at, n);
    at += n.duration();
  }
  return out;
}

std::vector<PaletteRow> palette(const MetricRulerConfig& config) { return palette_of(compound(config)); }

bool fillable(bool is_compound, std::uint32_t ticks) {
  static std::once_flag once[2];
  static std::vector<bool> tables[2];
  const int k = is_compound ? 1 : 0;
  // Each table is built once even if several threads ask at the same moment; afterwards it is only
  // read.
  std::call_once(once[k], [&] { tables[k] = build_fillable(is_compound); });
  return ticks < tables[k].size() && tables[k][ticks];
}

std::vector<PaletteRow> rail_options(const MetricRulerConfig& config, const std::vector<RhythmNote>& notes, bool rest) {
  const std::uint32_t r = rail_remaining(config, notes);
  std::vector<PaletteRow> out;
  for (auto& [group, values] : palette(config)) {
    std::vector<RhythmNote> kept;
    for (RhythmNote v : values) {
      const std::uint32_t d = v.duration();
      // The d <= r test comes first so that r - d cannot wrap. With 1120 ticks left, a sixteenth
      // (840) is offered because 280 is a thirty-second triplet; a thirty-second septuplet (240)
      // is not, because no values add up to 880.
      if (d <= r && fillable(compound(config), r - d)) {
        v.rest = rest;
        kept.push_back(v);
      }
    }
    if (!kept.empty()) out.emplace_back(group, std::move(kept));
  }
  return out;
}

std::vector<RulerTickPoint> custom_ticks(const MetricRulerConfig& config, const CustomRhythm& rhythm) {
  const std::uint32_t bar = bar_ticks(config);
  // Rests produce no tick, although they still move the onsets after them.
  auto sounding = [](const std::vector<RhythmNote>& notes) {
    std::vector<std::uint32_t> out;
    for (const auto& [at, n] : onsets(notes))
      if (!n.rest) out.push_back(at);
    return out;
  };
  const auto top = sounding(fitting(rhythm.notes, bar));
  const auto bottom = sounding(rail(rhythm, config, Rail::Bottom));
  std::vector<RulerTickPoint> out;
  std::size_t i = 0, j = 0;
  // Merges two ascending lists, folding equal onsets into one shared tick. Top 0, 1680 and bottom
  // 0, 3360 give a shared tick at 0, a top one at 1680 and a bottom one at 3360.
  while (i < top.size() || j < bottom.size()) {
    if (j >= bottom.size() || (i < top.size() && top[i] < bottom[j])) {
      out.push_back({top[i++], bar, TickKind::TopRail});
    } else if (i >= top.size() || bottom[j] < top[i]) {
      out.push_back({bottom[j++], bar, TickKind::BottomRail});
    } else {
      out.push_back({top[i], bar, TickKind::BothRails});
      ++i, ++j;
    }
  }
  // The closing tick at the end of the bar is added even when both rails are empty.
  out.push_back({bar, bar, TickKind::BothRails});
  return out;
}

// dir is -1 to build upwards from y0 and 1 to build downwards, so one body serves both rails.
float rail_glyphs(RulerLayout& l, const MetricRulerConfig& config, const CustomRhythm& rhythm, Rail which, float y0,
                  float dir, float length, float s) {
  const LineTone tone = which == Rail::Top ? LineTone::Upper : LineTone::Lower;
  const float bar = float(bar_ticks(config));
  const float gy = y0 + 3 * dir * s;
  const auto notes = onsets(rail(rhythm, config, which));
  for (const auto& [at, n] : notes) {
    l.glyphs.push_back({n.glyph(), {length * float(at) / bar, gy}, 12 * s, dir > 0, tone});
  }
  // Neighbours of the same tuplet kind share one bracket, so two triplets in a row are drawn under
  // a single 3.
  for (std::size_t i = 0; i < notes.size();) {
    std::size_t j = i;
    while (j + 1 < notes.size() && notes[j + 1].second.tuplet == notes[i].second.tuplet) ++j;
    const Tuplet t = notes[i].second.tuplet;
    if (t != Tuplet::None) {
      const float start = float(notes[i].first), end = float(notes[j].first + notes[j].second.duration());
      const float by = gy + 16 * dir * s;
      // Pulled in by 2 * s at each end so that adjoining brackets do not touch.
      const float left = length * start / bar + 2 * s, right = length * end / bar - 2 * s;
      l.lines.push_back({{left, by}, {right, by}, s, tone});
      l.lines.push_back({{left, by}, {left, by - 4 * dir * s}, s, tone});
      l.lines.push_back({{right, by}, {right, by - 4 * dir * s}, s, tone});
      // Indexed by Tuplet, so the order must follow that enum.
      static constexpr std::array<const char*, 7> kNumber = {"", "3", "5", "6", "7", "2", "4"};
      const float ty = dir < 0 ? by - 8 * s : by + s;
      l.texts.push_back({kNumber[std::size_t(t)], {(left + right) / 2, ty}, 7 * s, false, false, tone});
    }
    i = j + 1;
  }
  // The room for brackets is reserved even without tuplets: 27 * s beyond y0 in total, which takes
  // the top from -30 to -57 at size 12.
  return gy + 24 * dir * s;
}

RulerLayout custom_layout(const MetricRulerConfig& config, const CustomRhythm& rhythm, float length, float size) {
  const MetricRulerConfig c = config.sanitized();
  const float s = clamp_size(size) / 12;
  const float L = std::isfinite(length) ? std::abs(length) : 0.0f;
  RulerLayout l;
  // Must come first, because it sets the top and bottom that the two rail_glyphs calls start from.
  // decorations goes last so that its marks land outside the glyphs.
  two_rails(l, custom_ticks(c, rhythm), L, s);
  l.top = rail_glyphs(l, c, rhythm, Rail::Top, l.top, -1, L, s);
  l.bottom = rail_glyphs(l, c, rhythm, Rail::Bottom, l.bottom, 1, L, s);
  decorations(l, c, L, s);
  return l;
}

bool hit(const MetricRulerConfig& config, const CustomRhythm& rhythm, float size, RulerPoint origin, float length,
         RulerPoint point) {
  // The layout is built anew for the test, so the area that responds includes brackets and badge,
  // with a margin of 8 around it.
  const RulerLayout l = custom_layout(config, rhythm, length, size);
  const float dx = point[0] - origin[0], dy = point[1] - origin[1];
  return dx >= -8 && dx <= length + 8 && dy >= l.top - 8 && dy <= l.bottom + 8;
}

}  // namespace shared::metric_ruler
