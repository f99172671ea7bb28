#pragma once
// The notation tools bench's board: a document holding the tools' marks with the tools' contexts
// over it, built in a file of its own (notation_tools_scene.cpp), and the reference's records of
// it, decoded once and laid out (notation_tools_reference.cpp).
#include <cstdint>
#include <optional>
#include <string>

#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/src/tools/staff.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "shared/src/staff_bar/staff_bar.hpp"

namespace notation_tools_bench {

namespace nt = client::notation_tools;
namespace tst = client::tools::staff;
namespace mt = shared::masking_tape;
namespace crdt = platform::crdt;

struct Board {
  crdt::Doc doc;
  client::sidecar::SidecarState state;
  mt::FlashTracker tracker;
  nt::TapeContext tapes{doc, state, tracker, "ana"};
  nt::RulerArming armed;
  std::optional<std::string> last, closed;
  nt::RulerContext rulers{doc, state, "ana", armed, last, closed};
  tst::StaffState staff;
  std::optional<client::tools::SelectedItem> selection;
  tst::StaffContext staves{doc, state, "ana", staff, selection};
  std::uint64_t clock = 0;
  int ids = 0;

  // 50 tapes (one flashing), 20 rulers with custom rhythms and 30 staff bars of six notes.
  Board();
};

// The reference's records, decoded once before the runs.
struct Decoded {
  std::vector<mt::MaskingTapeData> tapes;
  std::vector<mt::MaskStateData> states;
  std::vector<std::pair<shared::metric_ruler::MetricRulerData, shared::metric_ruler::CustomRhythm>> rulers;
  std::vector<shared::staff_bar::StaffBarData> bars;
};
Decoded decode_once(Board& b);
// The same frame's layouts from the records decoded once, summed so the work cannot be dropped.
double frame_from_records(Board& b, const Decoded& d);

}  // namespace notation_tools_bench
