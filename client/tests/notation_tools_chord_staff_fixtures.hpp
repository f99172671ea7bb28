/*
 * Sets up real tool contexts over an in-memory document, so tests call the chord and staff
 * functions directly and read back what was stored. Each context is wired to its fixture's own
 * members, and the callbacks capture the fixture's address, so a fixture must stay where it was
 * built. The router sits on top of the staff fixture and feeds it one page response per frame.
 */
#pragma once
// The chord and staff tools' test fixtures: a document with the tool's context over it, and the
// stamp router driven with page responses.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/instrument_tools/page_stamp_dials.hpp"
#include "client/src/tools/chords.hpp"
#include "client/src/tools/staff_frame.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace chord_staff_testing {

namespace ch = client::tools::chords;
namespace tst = client::tools::staff;
namespace cs = shared::chord_symbol;
namespace sb = shared::staff_bar;
namespace tl = client::tools;
namespace crdt = platform::crdt;

struct Chords {
  crdt::Doc doc;
  client::sidecar::SidecarState state;
  ch::ChordArming armed;
  std::optional<tl::SelectedItem> selection;
  std::optional<std::string> last, edited;
  std::string text;
  bool open = false;
  int ids = 0;
  std::vector<cs::layout::StaffBox> boxes;
  ch::ChordContext c{doc, state, "ana", armed, selection, last, edited};
  Chords() {
    c.editor_text = &text;
    c.editor_open = &open;
    c.new_id = [this] { return std::to_string(++ids); };
    // The same boxes answer for every page index; left empty, a click finds no staff to lift onto.
    c.staff_boxes = [this](std::uint16_t) { return boxes; };
    // Expected heights follow from this size: a staff top at 400 puts a lifted symbol at 400 - 0.9
    // × 20 = 382.
    armed.size = 20;
  }
};

struct Staff {
  crdt::Doc doc;
  client::sidecar::SidecarState state;
  tst::StaffState staff;
  std::optional<tl::SelectedItem> selection;
  int ids = 0, saves = 0;
  tst::StaffContext c{doc, state, "ana", staff, selection};
  Staff() {
    c.output_mode = 1;
    c.new_id = [this] { return std::to_string(++ids); };
    c.save_settings = [this](const sb::StaffArmed&) { ++saves; };
  }
  std::string bar_with(std::vector<std::int8_t> steps) {
    const auto id = tst::place_staff(c, 0, std::nullopt, 100, 200, 600, 800);
    auto bar = *tst::stored_staff(c, id);
    // Events come from the current arming, so a test that needs another note value must arm it
    // before this call.
    for (auto s : steps) bar.events.push_back(staff.armed.event(s));
    tst::write_staff(c, bar);
    return id;
  }
  std::vector<std::int8_t> steps(const std::string& id) {
    std::vector<std::int8_t> out;
    const auto bar = tst::stored_staff(c, id);
    // Only the first head of a chord is reported, and -99 marks an event without heads. The id
    // must name a stored bar.
    for (const auto& e : bar->events) out.push_back(e.heads.empty() ? -99 : e.heads[0].step);
    return out;
  }
};

struct Router {
  Staff f;
  client::instrument_tools::StampDials dials;
  client::instrument_tools::StampTarget target{f.doc, f.state, "ana"};
  client::instrument_tools::StampOps ops;
  tl::PageToolInput in;
  Router() {
    target.selection = &f.selection;
    ops.staff = &f.c;
    // At scale 1 on this 600 × 800 page, a pointer at (300, 200) is (0.5, 0.25) in page fractions.
    in.page_rect = {0, 0, 600, 800};
    in.visible_rect = in.page_rect;
    in.scale = 1;
  }
  bool frame(tl::ToolType tool, const tl::PageResponse& r) {
    in.response = r;
    return client::instrument_tools::page_stamp_dials(tool, in, {}, {}, false, dials, target, ops);
  }
  // Press, move and release take a frame each, with the drag's state kept in the staff fixture
  // between them. Only the release frame's result is returned.
  bool drag(tl::Vec2 from, tl::Vec2 to) {
    tl::PageResponse start;
    start.drag_started = true;
    start.press_origin = from;
    start.interact_pos = from;
    frame(tl::ToolType::Staff, start);
    tl::PageResponse move;
    move.dragged = true;
    move.interact_pos = to;
    frame(tl::ToolType::Staff, move);
    tl::PageResponse stop;
    stop.drag_stopped = true;
    stop.interact_pos = to;
    return frame(tl::ToolType::Staff, stop);
  }
};

}  // namespace chord_staff_testing
