#pragma once
// What a refused bar keeps for the correction views: its items, a partial reading, the heads the
// partial reading left out and a reading by eye; and the harmonic and drum-head rewrites.
#include <functional>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/staff_reading/voices.hpp"

namespace score_reader::staff_reading {

std::vector<notation::ReadItem> read_items(std::span<const Item> items, const PitchMap& pitch);

// A partial reading of a bar that did not fill its length L, or nothing.
std::optional<notation::MeasureMusic> salvage(std::span<const Item> items, Frac L, const PitchMap& pitch, float u,
                                              const HeadPos& pos, const std::map<std::size_t, int32_t>& steps);

// Head positions of the bar's chords not placed by the partial reading; sets `beyond` when one
// lies right of every placed head by more than `tx`.
std::vector<notation::Point> left_out_heads(std::span<const Item> items, std::span<const Item> graces,
                                            const notation::MeasureMusic* partial, const HeadPos& pos, float tx,
                                            bool* beyond);

// A head of the bar that the partial reading left out, in page fractions.
struct LeftOutHead {
  uint8_t midi = 0;
  notation::Point head{};
  bool small = false;  // a cue-sized head
};
// Times the left-out heads against the placed notes of the partial reading: a head beside a
// placed note sounds with it, small heads before a note line up as thirty-seconds ending at it,
// other heads fill the gap up to the next placed note. `tx` is the horizontal tolerance.
std::vector<notation::LeftOutNote> left_out_notes(std::span<const LeftOutHead> heads,
                                                  const notation::MeasureMusic& partial, Frac L, float tx);

// Pitches of heads taken in x order with an accidental memory of their own.
struct EyePitch {
  std::function<std::optional<int32_t>(std::size_t)> step;
  std::function<int32_t(int32_t step, float x)> key;
  std::function<int32_t(float x)> ottava;
  const std::map<std::size_t, int32_t>* alterations = nullptr;
};
std::vector<std::pair<std::size_t, std::optional<uint8_t>>> in_x_order(std::vector<std::size_t> heads,
                                                                       std::span<const G> glyphs, const EyePitch& p);

// The bar's notes placed by eye, column by column, as fractions of the bar.
std::vector<notation::EyeNote> by_eye(std::span<const Item> items,
                                      const std::map<std::size_t, std::optional<uint8_t>>& pitch, float u,
                                      const HeadPos& pos);

notation::MeasureMusic from_eye(base::SlimList<notation::EyeNote> eye, Frac L);

// Drum heads turned into round heads at their staff positions, with their shapes recorded
// (centre x, y, shape).
std::vector<G> as_round_heads(std::span<const G> glyphs,
                              std::vector<std::tuple<float, float, symbols::Notehead>>& drums);

// Harmonic chords (stemmed, hollow diamond heads only, a half or longer) read at half their value.
bool qualifies_as_quarter(const Item& it, std::span<const G> glyphs);
std::vector<Item> as_quarters(std::span<const Item> items, std::span<const G> glyphs);

}  // namespace score_reader::staff_reading
