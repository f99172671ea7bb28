#pragma once
// The Voice Highlighter: a tap marks a note, a drag traces a voice. Each mark is a smoothed
// contour with a voice (1 melody, 2 bass, 3 inner), a size and a colour.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/model/marks.hpp"
#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/page_input.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::tools {

uint8_t normalize_voice(uint8_t voice);
std::string_view voice_label(uint8_t voice);
bool voice_visible(uint8_t voice, bool filter_on, uint8_t filter_voice);

// The stored contour of a gesture: near-duplicate points dropped, at most 24 kept spread evenly
// by index, then two rounds of corner cutting (n points become 2n each round).
std::vector<model::Point> smooth_contour(const std::vector<model::Point>& points);

struct VoiceTarget {
  platform::crdt::Doc& doc;
  sidecar::SidecarState& state;
  std::string local_user;
  uint8_t voice = 1;
  float size = 10.0f;
  model::Color color = {255, 107, 107, 90};
  bool* doc_changed = nullptr;
  std::string (*new_id)() = nullptr;
  std::optional<std::string>* last_placed = nullptr;  // takes the id of each mark stored
};

// Stores a voice mark of the smoothed points; false for an empty contour.
bool place_voice_mark(VoiceTarget& target, uint16_t page, const std::vector<model::Point>& points);

// The mark being traced: (page, points).
using VoiceTrace = std::optional<std::pair<uint16_t, std::vector<model::Point>>>;

// The tap and the trace of one page for one frame. `free_click`: a primary click with nothing
// selected and not over a voice mark; `may_start`: a drag start with the same two conditions.
void page_voice(const PageToolInput& in, bool free_click, bool may_start, VoiceTrace& trace, VoiceTarget& target);

}  // namespace client::tools
