/*
 * Places masking tapes in the shared document and changes whether they cover what lies beneath. A
 * tape's record and its mask state live in two maps under the same id, so a state can change
 * without rewriting the tape. Writers store the new state first and then, for flashes and peeks,
 * start the local tracker; mask_cover later combines the stored state with that tracker's timing.
 * Functions set in the context, such as find, flash and write_state, replace the direct document
 * access where they are present.
 */
#include "client/src/notation_tools/masking_tape_tool.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <numeric>

#include "base/src/uuid.hpp"
#include "client/src/notation_tools/passage_pages.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/hidden_bars/score_pages.hpp"

namespace client::notation_tools {

namespace crdt = platform::crdt;
namespace vf = canvas::view_frame;

namespace {

std::int64_t system_unix_ms() {
  const auto d = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  // A clock set before 1970 gives 0 instead of a negative time.
  return ms < 0 ? 0 : ms;
}

}  // namespace

// A missing map, a missing entry, a value that is not bytes and bytes that fail to decode all give
// the default state, so callers cannot tell these cases apart.
mt::MaskStateData read_state(const crdt::ReadTxn& txn, std::string_view id) {
  const auto map = txn.get_map(kMaskStatesMap);
  if (!map) return {};
  const crdt::Value* v = map->get(txn, id);
  if (!v || !v->is_bytes()) return {};
  return vf::decode_mask_state(v->as_bytes()).value_or(mt::MaskStateData{});
}

mt::Cover mask_cover(const crdt::ReadTxn& txn, mt::FlashTracker& tracker, std::string_view id,
                     std::uint64_t now_ms) {
  const mt::MaskStateData s = read_state(txn, id);
  const std::string key(id);
  // The tracker sees the state just read before it is asked for flash and unveil, all for the same
  // moment; asking first would answer from what it knew before this state.
  tracker.observe(key, s, now_ms);
  return mt::cover(s, tracker.flash(key, now_ms), tracker.unveil(key, now_ms));
}

std::optional<mt::MaskingTapeData> masking_tape(const TapeContext& c, std::string_view id) {
  auto txn = c.doc.transact();
  return tools::read_record<mt::MaskingTapeData>(c.doc, *txn, tools::kinds::tape.map, id);
}

bool has_masking_tapes(const crdt::Doc& doc) {
  const auto map = doc.get_map(tools::kinds::tape.map);
  if (!map) return false;
  auto txn = doc.transact();
  return map->len(*txn) > 0;
}

bool place_masking_tape(TapeContext& c, std::uint16_t page, std::optional<Vec2> end, Vec2 start, float w, float h) {
  if (c.timeline_locked) return false;
  // Without an end point the start serves as both, and the placement works from that with w and h.
  const auto rect = mt::placement(c.armed.shape, start, end.value_or(start), w, h);
  mt::MaskingTapeData t;
  t.id = c.new_id ? c.new_id() : base::uuid_v7();
  t.author = c.local_user;
  t.page_index = page;
  t.shape = c.armed.shape;
  t.start = {rect[0], rect[1]};
  t.end = {rect[2], rect[3]};
  t.style = c.armed.style;
  if (const auto ms = mt::clamp_flash_ms(c.armed.flash_ms)) t.flash_ms = ms;
  t.created_at = c.unix_ms ? c.unix_ms() : system_unix_ms();
  // The id has to be copied out before the tape is moved into the write below.
  if (c.last_placed) *c.last_placed = t.id;
  write_masking_tape(c, std::move(t));
  return true;
}

void write_masking_tape(TapeContext& c, mt::MaskingTapeData tape) {
  auto txn = c.doc.transact_mut();
  if (!txn) std::abort();
  tools::write_record(*txn, c.state, tools::kinds::tape, tape.id, tape);
}

void write_mask_state(TapeContext& c, std::string_view id, const mt::MaskStateData& s) {
  auto txn = c.doc.transact_mut();
  if (!txn) std::abort();
  auto map = txn->get_or_insert_map(kMaskStatesMap);
  // The whole state is replaced under the id, so callers start from the current state and change
  // only what they mean to.
  map.insert(*txn, id, crdt::Value::bytes(vf::encode_mask_state(s)));
}

bool flash_masking_tape(TapeContext& c, std::string_view id, std::uint32_t length_ms) {
  if (!c.may_change_all()) return false;
  if (!masking_tape(c, id)) return false;
  mt::MaskStateData current;
  {
    auto txn = c.doc.transact();
    current = read_state(*txn, id);
  }
  const auto next = current.flashed(length_ms);
  if (next == current) return false;
  write_mask_state(c, id, next);
  c.tracker.start(std::string(id), next, c.now());
  return true;
}

namespace {

// Applies the rule to each tape within one write transaction. A rule leaves a tape alone by
// returning its state unchanged, which also keeps it out of the result. The trackers start only
// after the transaction has closed, and the return value tells whether at least one state was
// written.
template <class Rule>
bool set_all_masks(TapeContext& c, Rule rule, bool start_tracker) {
  if (!c.may_change_all()) return false;
  std::vector<std::pair<std::string, mt::MaskStateData>> changed;
  {
    auto txn = c.doc.transact_mut();
    if (!txn) std::abort();
    auto tapes = txn->get_or_insert_map(tools::kinds::tape.map);
    auto states = txn->get_or_insert_map(kMaskStatesMap);
    for (const auto& id : tapes.keys(*txn)) {
      const auto current = read_state(*txn, id);
      const auto next = rule(current);
      if (next == current) continue;
      states.insert(*txn, id, crdt::Value::bytes(vf::encode_mask_state(next)));
      changed.emplace_back(id, next);
    }
  }
  if (start_tracker)
    for (const auto& [id, s] : changed) c.tracker.start(id, s, c.now());
  return !changed.empty();
}

}  // namespace

bool mask_all_masks(TapeContext& c) {
  return set_all_masks(
      c,
      [](mt::MaskStateData s) {
        // The flash sequence and length stay as they were, and no tracker is started, since
        // covering has no timed part here.
        s.state = mt::MaskState::Down;
        return s;
      },
      false);
}

bool peek_all_masks(TapeContext& c, bool instant) {
  return set_all_masks(
      c,
      [instant](mt::MaskStateData s) {
        // From Down with sequence 4, a gradual peek stores Open, 5 and kUnveilMs. An instant peek
        // after it stores Open, 6 and 0, replacing the gradual unveil; another instant peek then
        // changes nothing.
        if (!instant) {
          if (s.state == mt::MaskState::Open) return s;
          return mt::MaskStateData{mt::MaskState::Open, s.flash_seq + 1, mt::kUnveilMs};
        }
        if (s.state == mt::MaskState::Open && s.flash_ms != mt::kUnveilMs) return s;
        return mt::MaskStateData{mt::MaskState::Open, s.flash_seq + 1, 0};
      },
      true);
}

TapOutcome tap_masking_tape(TapeContext& c, std::string_view id) {
  if (c.timeline_locked) return TapOutcome::Nothing;
  const auto tape = c.find ? c.find(id) : masking_tape(c, id);
  if (!tape) return TapOutcome::Nothing;
  // Outside a room 0, the room's host 1, a guest 2: a guest's tap never flashes.
  const std::uint8_t standing = !c.in_room ? 0 : c.is_host ? 1 : 2;
  const auto action = mt::tap_action(tape->flash_ms, standing);
  if (const auto* flash = std::get_if<mt::tap_actions::Flash>(&action)) {
    const bool flashed = c.flash ? c.flash(id, flash->length_ms) : flash_masking_tape(c, id, flash->length_ms);
    return flashed ? TapOutcome::Flashed : TapOutcome::Nothing;
  }
  mt::MaskStateData s;
  {
    auto txn = c.doc.transact();
    s = read_state(*txn, id);
  }
  // Down becomes Lifted and every other state becomes Down, so tapping a tape opened by a peek
  // covers it again.
  s.state = s.state == mt::MaskState::Down ? mt::MaskState::Lifted : mt::MaskState::Down;
  if (c.write_state)
    c.write_state(id, s);
  else
    write_mask_state(c, id, s);
  return TapOutcome::Toggled;
}

std::vector<shared::score_audio::ScoreNote> hidden_notes_under(const passage::Pages* reading,
                                                                const mt::MaskingTapeData& tape,
                                                                std::uint8_t instrument) {
  if (!reading) return {};
  // The reading is borrowed for the query, not shared: an empty deleter.
  const auto pages = shared::hidden_bars::ScorePages::from_pages(
      std::shared_ptr<const passage::Pages>(reading, [](const passage::Pages*) {}));
  // A query without an answer gives an empty list, the same as a tape with no notes under it.
  return pages.notes_under(tape, instrument).value_or(std::vector<shared::score_audio::ScoreNote>{});
}

}  // namespace client::notation_tools
