/*
 * Builds the callback that moves a selected instrument mark by a page offset. A call reads the
 * kind of the selected item and hands its id, the caller's open transaction and the matching map
 * of the sidecar state to the move function of that tool, so the move joins whatever the caller is
 * already writing. For guides and hairpins the kind also picks the part that moves. Kinds without
 * a case here go to the fallback given when the callback was built.
 */
#include "client/src/instrument_tools/finders.hpp"

#include <algorithm>

#include "client/src/instrument_tools/fingerboard_tool.hpp"
#include "client/src/instrument_tools/hairpin_tool.hpp"
#include "client/src/instrument_tools/harmonic_tool.hpp"
#include "client/src/instrument_tools/keyboard_tool.hpp"
#include "client/src/instrument_tools/piano_guide_tool.hpp"
#include "client/src/instrument_tools/piano_mark_tool.hpp"
#include "client/src/instrument_tools/piano_stamp_tool.hpp"
#include "client/src/instrument_tools/violin_guide_tool.hpp"
#include "client/src/instrument_tools/violin_stamp_tool.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/piano_interactive.hpp"
#include "client/src/tools/violin_stamp.hpp"

namespace client::instrument_tools {

namespace crdt = platform::crdt;

// The callback keeps references to the document and the sidecar state, so both must outlive it.
// The page count is copied: a callback built before the number of pages changes still works with
// the old one.
MoveOther instrument_move_other(crdt::Doc& doc, sidecar::SidecarState& state, uint16_t page_count, MoveOther others) {
  return
      [&doc, &state, page_count, others = std::move(others)](crdt::TransactionMut& txn, const tools::SelectedItem& item,
                                                             float du, float dv, const tools::PageToolInput& in) {
        using tools::SelKind;
        // Handled kinds return from their case, so the fallback does not see them, even when the
        // move finds nothing to change.
        switch (item.kind()) {
          case SelKind::PianoStamp:
            tools::piano_stamp::move_in(txn, state.piano_stamps, item.id(), du, dv, page_count);
            return;
          case SelKind::PianoGuideStart:
          case SelKind::PianoGuideEnd:
          case SelKind::PianoGuideNotch:
          case SelKind::PianoGuide: {
            // The four piano guide kinds share one call: the helper splits the selection into id,
            // part and notch. When it yields none, nothing moves.
            const auto sel = selected_piano_guide(item);
            if (sel) {
              const auto& [id, part, notch] = *sel;
              piano_guide::move_in(txn, state.piano_guides, id, part, notch, du, dv);
            }
            return;
          }
          case SelKind::ViolinGuideStart:
            violin_guide::move_in(txn, state.violin_guides, item.id(), vg::ViolinGuideGrab::Start, du, dv);
            return;
          case SelKind::ViolinGuideEnd:
            violin_guide::move_in(txn, state.violin_guides, item.id(), vg::ViolinGuideGrab::End, du, dv);
            return;
          case SelKind::ViolinGuide:
            violin_guide::move_in(txn, state.violin_guides, item.id(), vg::ViolinGuideGrab::Whole, du, dv);
            return;
          case SelKind::PianoKeyboard: piano_keyboard::move_in(txn, state.piano_keyboards, item.id(), du, dv); return;
          case SelKind::ViolinFingerboard: violin_fingerboard::move_in(txn, state.violin_fingerboards, item.id(), du, dv); return;
          case SelKind::ViolinHarmonic: violin_harmonic::move_in(txn, state.violin_harmonics, item.id(), du, dv); return;
          case SelKind::PianoMark: tools::piano_interactive::move_in(txn, state.piano_marks, item.id(), du, dv, page_count); return;
          case SelKind::ViolinStamp:
            tools::violin_stamp::move_in(txn, state.violin_stamps, item.id(), du, dv, page_count);
            return;
          case SelKind::HairpinGuideStart:
            hairpin_guide::move_in(txn, state.hairpin_guides, item.id(), hg::HairpinPart::Start, du, dv);
            return;
          case SelKind::HairpinGuideEnd:
            hairpin_guide::move_in(txn, state.hairpin_guides, item.id(), hg::HairpinPart::End, du, dv);
            return;
          case SelKind::HairpinGuide:
            hairpin_guide::move_in(txn, state.hairpin_guides, item.id(), hg::HairpinPart::Body, du, dv);
            return;
          case SelKind::HairpinGuideAperture: {
            // The aperture follows the pointer itself, so du and dv are ignored here. The press
            // position wins over the hover position; with neither, the hairpin stays as it is.
            const auto p = in.response.interact_pos ? in.response.interact_pos : in.response.hover_pos;
            if (!p) return;
            // The floor keeps the divisions below away from zero. They turn the page's screen size
            // into page points: 1200 wide at scale 2 gives 600.
            const float s = std::max(in.scale, 0.01f);
            hairpin_guide::open_in(txn, state.hairpin_guides, item.id(), in.normalise(*p), in.page_rect.w / s, in.page_rect.h / s);
            return;
          }
          default:
            // The fallback may be empty, as it is by default; calling an empty std::function would
            // throw.
            if (others) others(txn, item, du, dv, in);
        }
      };
}

}  // namespace client::instrument_tools
