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
#include "client/src/tools/mark_edits.hpp"
#include "client/src/tools/markup_metrics.hpp"
#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/page_input.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::tools {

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
  const MarkEdits* edits = nullptr;                   // the application's road to `place_voice_mark`
  bool in_room = false;  // a room's marks are read into the sidecar state from its document
};

struct ToolStyles;
// The voice, size and colour the options row remembers, so a Bass mark is stored as the bass.
void arm_voice(VoiceTarget& target, const ToolStyles& styles);

// Stores a voice mark of the smoothed points; false for an empty contour.
bool place_voice_mark(VoiceTarget& target, uint16_t page, const std::vector<model::Point>& points);

// The mark being traced: (page, points).
using VoiceTrace = std::optional<std::pair<uint16_t, std::vector<model::Point>>>;

// The tap of one page for one frame. `free_click`: a primary click with nothing selected and not
// over a voice mark.
void page_voice_tap(const PageToolInput& in, bool free_click, VoiceTarget& target);
// The trace of one page for one frame. `may_start`: a drag start with nothing selected and not
// over a voice mark.
void page_voice_trace(const PageToolInput& in, bool may_start, VoiceTrace& trace, VoiceTarget& target);

}  // namespace client::tools
