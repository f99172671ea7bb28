#pragma once
// Playing one voice alone: the highlights of the picked voice, and which played notes lie under
// them. Distances are measured in points of the page, so a highlight's stroke width counts the
// same on every page size.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "score_reader/src/hidden/hidden.hpp"

namespace shared::voice_playback {

// One highlight of the picked voice: its stroke normalised to the unrotated page.
struct VoiceMark {
  std::vector<std::array<float, 2>> points;
  std::uint64_t page = 0;
  std::array<float, 2> page_pts{612.0f, 792.0f};  // width and height in points
  float size_pts = 0;                              // stroke width
  std::uint8_t voice = 1;                          // as stored
  bool operator==(const VoiceMark&) const = default;
};

struct VoiceSolo {
  std::vector<VoiceMark> marks;  // sorted by `sort_marks`
  std::uint8_t voice = 1;        // 1 melody, 2 inner, 3 bass
  bool operator==(const VoiceSolo&) const = default;
};

// 1, 2 or 3; anything else is the melody.
std::uint8_t voice_or_melody(std::uint8_t voice);
// By page, then the points pair by pair (a prefix first), then the stroke width: one set of marks
// always gives one order.
void sort_marks(std::vector<VoiceMark>& marks);
// Whether (x, y) on `page` lies within the stroke width plus 3 points of the mark's stroke.
bool under_mark(const VoiceMark& mark, std::uint64_t page, float x, float y);
// The notes under a mark of the solo's voice, in order; none when no note is (play them all).
std::optional<std::vector<score_reader::hidden::HiddenNote>> keep_soloed(
    const std::vector<score_reader::hidden::HiddenNote>& notes, const VoiceSolo& solo);
// The whole solo as text: any change of the pick or of a mark changes it.
std::string solo_stamp(const std::optional<VoiceSolo>& solo);

}  // namespace shared::voice_playback
