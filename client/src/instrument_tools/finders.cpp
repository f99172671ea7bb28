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

namespace {

// Both forms of a finder whose lookup `at` is written once for either transaction: the hit test's
// write transaction and the read transaction of the searches that hold only that.
template <class At>
tools::HitFinders::TxnFinder in_either_transaction(At at) {
  return {[at](const crdt::Doc&, const crdt::TransactionMut& txn, uint16_t page, const tools::HitPoint& p) {
            return at(txn, page, p);
          },
          [at](const crdt::Doc&, const crdt::ReadTxn& txn, uint16_t page, const tools::HitPoint& p) {
            return at(txn, page, p);
          }};
}

}  // namespace

void fill_hit_finders(tools::HitFinders& f) {
  f.piano_stamps_at = [](const crdt::Doc&, const crdt::ReadTxn& txn, uint16_t page, const tools::HitPoint& p) {
    std::vector<tools::StampCandidate> out;
    for (auto& r : tools::piano_stamp::piano_stamps_at(txn, page, tools::piano_stamp::PianoKindFilter::Any, {p.x, p.y},
                                                        p.W, p.H, p.scale))
      out.push_back({tools::selected::PianoStamp{r.id}, r.author, {r.pos[0] * p.W, r.pos[1] * p.H}});
    return out;
  };
  f.violin_stamps_at = [](const crdt::Doc&, const crdt::ReadTxn& txn, uint16_t page, const tools::HitPoint& p) {
    std::vector<tools::StampCandidate> out;
    for (auto& r : tools::violin_stamp::violin_stamps_at(txn, page, tools::violin_stamp::kAnyFamily, {p.x, p.y}, p.W,
                                                          p.H, p.scale))
      out.push_back({tools::selected::ViolinStamp{r.id}, r.author, {r.pos[0] * p.W, r.pos[1] * p.H}});
    return out;
  };
  f.piano_marks_at = [](const crdt::Doc&, const crdt::ReadTxn& txn, uint16_t page, const tools::HitPoint& p) {
    std::vector<tools::StampCandidate> out;
    for (auto& r : tools::piano_interactive::piano_marks_at(txn, page, {p.x, p.y}, p.W, p.H, p.scale))
      out.push_back({tools::selected::PianoMark{r.id}, r.author, {r.pos[0] * p.W, r.pos[1] * p.H}});
    return out;
  };
  f.piano_guide_at = in_either_transaction([](const auto& txn, uint16_t page, const tools::HitPoint& p) {
    return piano_guide_at(txn, page, {p.x, p.y}, p.W, p.H, p.scale);
  });
  f.violin_guide_at = in_either_transaction([](const auto& txn, uint16_t page, const tools::HitPoint& p) {
    return violin_guide_at(txn, page, {p.x, p.y}, p.W, p.H, p.scale);
  });
  f.piano_keyboard_at = in_either_transaction([](const auto& txn, uint16_t page, const tools::HitPoint& p) {
    return piano_keyboard_at(txn, page, {p.x, p.y}, p.W, p.H, p.scale);
  });
  f.violin_fingerboard_at = in_either_transaction([](const auto& txn, uint16_t page, const tools::HitPoint& p) {
    return violin_fingerboard_at(txn, page, {p.x, p.y}, p.W, p.H, p.scale);
  });
  f.violin_harmonic_at = [](const crdt::Doc&, const crdt::ReadTxn& txn, uint16_t page, const tools::HitPoint& p) {
    return violin_harmonic_at(txn, page, {p.x, p.y}, p.W, p.H, p.scale);
  };
  f.hairpin_guide_at = in_either_transaction([](const auto& txn, uint16_t page, const tools::HitPoint& p) {
    return hairpin_guide_at(txn, page, {p.x, p.y}, p.W, p.H, p.scale);
  });
}

MoveOther instrument_move_other(crdt::Doc& doc, sidecar::SidecarState& state, uint16_t page_count, MoveOther others) {
  return
      [&doc, &state, page_count, others = std::move(others)](crdt::TransactionMut& txn, const tools::SelectedItem& item,
                                                             float du, float dv, const tools::PageToolInput& in) {
        using tools::SelKind;
        switch (item.kind()) {
          case SelKind::PianoStamp:
            tools::piano_stamp::move_in(txn, state.piano_stamps, item.id(), du, dv, page_count);
            return;
          case SelKind::PianoGuideStart:
          case SelKind::PianoGuideEnd:
          case SelKind::PianoGuideNotch:
          case SelKind::PianoGuide: {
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
            const auto p = in.response.interact_pos ? in.response.interact_pos : in.response.hover_pos;
            if (!p) return;
            const float s = std::max(in.scale, 0.01f);
            hairpin_guide::open_in(txn, state.hairpin_guides, item.id(), in.normalise(*p), in.page_rect.w / s, in.page_rect.h / s);
            return;
          }
          default:
            if (others) others(txn, item, du, dv, in);
        }
      };
}

}  // namespace client::instrument_tools
