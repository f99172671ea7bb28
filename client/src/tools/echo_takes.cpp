/*
 * Reads and removes recorded takes, and the notes attached to them, inside a transaction the
 * caller already holds. Takes and notes live in two maps under the same take id, so every removal
 * goes through one function that clears both. The functions that work per pin compare the pin id
 * stored inside each take, since the map is keyed by take and has no index by pin. Removals hand
 * back the raw bytes they took out, and one overload uses the returned ids to bring the sidecar's
 * mirror into line.
 */
#include "client/src/tools/echo_takes.hpp"

#include <algorithm>

#include "client/src/sidecar/sidecar_state_core.hpp"

namespace client::tools::echo_takes {

namespace {

// Copies the bytes out, so the result stays valid after the entry it came from is removed. A null
// pointer or a value of another kind gives nothing.
std::optional<std::vector<std::uint8_t>> buffer_of(const crdt::Value* v) {
  if (!v || !v->is_bytes()) return std::nullopt;
  const auto b = v->as_bytes();
  return std::vector<std::uint8_t>(b.begin(), b.end());
}

}  // namespace

std::vector<std::pair<std::string, echo::EchoTake>> all_takes(const crdt::Doc& doc, const crdt::ReadTxn& txn) {
  std::vector<std::pair<std::string, echo::EchoTake>> out;
  const auto map = doc.get_map(kTakesMap);
  if (!map) return out;
  map->for_each(txn, [&](std::string_view key, const crdt::Value& value) {
    if (!value.is_bytes()) return;
    if (auto t = echo::EchoTake::decode(value.as_bytes())) out.emplace_back(std::string(key), std::move(*t));
  });
  return out;
}

std::optional<echo::EchoTake> take(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view take_id) {
  const auto map = doc.get_map(kTakesMap);
  if (!map) return std::nullopt;
  const crdt::Value* v = map->get(txn, take_id);
  if (!v || !v->is_bytes()) return std::nullopt;
  return echo::EchoTake::decode(v->as_bytes());
}

std::optional<echo::TakeNote> note_for(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view take_id) {
  const auto map = doc.get_map(kNotesMap);
  if (!map) return std::nullopt;
  const crdt::Value* v = map->get(txn, take_id);
  if (!v || !v->is_bytes()) return std::nullopt;
  return echo::TakeNote::decode(v->as_bytes());
}

// Nothing is returned both when the id is absent and when its value was not bytes; only in the
// second case has the document changed. The bytes are not decoded here, so a damaged take is still
// removed and returned as it was stored.
std::optional<echo::RemovedTake> remove_take(crdt::TransactionMut& txn, std::string_view take_id) {
  auto takes = txn.get_map(kTakesMap);
  if (!takes) return std::nullopt;
  const crdt::Value* v = takes->get(txn, take_id);
  if (!v) return std::nullopt;
  // Must come before the removal, because v points at the value held by the map.
  auto take_bytes = buffer_of(v);
  takes->remove(txn, take_id);
  // The note goes with its take even when the take's value was not readable: a note left behind
  // would wait for a take that can never come back.
  std::optional<std::vector<std::uint8_t>> note_bytes;
  if (auto notes = txn.get_map(kNotesMap)) {
    note_bytes = buffer_of(notes->get(txn, take_id));
    notes->remove(txn, take_id);
  }
  if (!take_bytes) return std::nullopt;
  return echo::RemovedTake{std::string(take_id), std::move(*take_bytes), std::move(note_bytes)};
}

// Matches on the pin id alone, without decoding the whole take.
std::vector<echo::RemovedTake> remove_takes_of_pin(crdt::TransactionMut& txn, std::string_view pin_id) {
  std::vector<echo::RemovedTake> out;
  const auto takes = txn.get_map(kTakesMap);
  if (!takes) return out;
  // The keys are gathered first and removed afterwards, so the map is not changed while for_each
  // walks it.
  std::vector<std::string> keys;
  takes->for_each(txn, [&](std::string_view key, const crdt::Value& value) {
    if (!value.is_bytes()) return;
    if (const auto parent = echo::decode_parent_id(value.as_bytes()); parent && *parent == pin_id)
      keys.emplace_back(key);
  });
  for (const auto& k : keys)
    if (auto r = remove_take(txn, k)) out.push_back(std::move(*r));
  return out;
}

// The mirror is cleared only for ids the document removal returned, which keeps the two in step.
void remove_takes_of_pin(crdt::TransactionMut& txn, sidecar::SidecarState& state, std::string_view pin_id) {
  for (const auto& r : remove_takes_of_pin(txn, pin_id)) {
    state.audio_takes.erase(r.id);
    state.audio_take_notes.erase(r.id);
  }
}

std::vector<echo::EchoTakeView> list_for_pin(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view pin_id,
                                             std::string_view pin_author, std::string_view user, echo::TakeRole role,
                                             std::int32_t utc_offset_minutes) {
  auto takes = all_takes(doc, txn);
  std::erase_if(takes, [&](const auto& t) { return t.second.parent_id != pin_id; });
  // Takes without a readable note have no entry here.
  std::map<std::string, echo::TakeNote> notes;
  for (const auto& [id, t] : takes)
    if (auto n = note_for(doc, txn, id)) notes.emplace(id, std::move(*n));
  return echo::views_for_pin(std::move(takes), notes, pin_author, user, role, utc_offset_minutes);
}

// Counts by pin id without a full decode, so a count can be higher than the number of takes
// list_for_pin shows. Two takes naming pin A and one naming B give A 2 and B 1; a pin without
// takes has no entry.
std::map<std::string, std::size_t> counts_by_pin(const crdt::Doc& doc, const crdt::ReadTxn& txn) {
  std::map<std::string, std::size_t> out;
  const auto takes = doc.get_map(kTakesMap);
  if (!takes) return out;
  takes->for_each(txn, [&](std::string_view, const crdt::Value& value) {
    if (!value.is_bytes()) return;
    if (const auto parent = echo::decode_parent_id(value.as_bytes())) ++out[*parent];
  });
  return out;
}

std::vector<std::string> pins_with_new_takes(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view user,
                                             echo::TakeRole role,
                                             const std::map<std::string, std::string>& pin_authors) {
  std::vector<std::string> out;
  for (const auto& [id, t] : all_takes(doc, txn)) {
    const auto author = pin_authors.find(t.parent_id);
    // A take whose pin is not among the given authors is passed over, as there is no author to
    // judge it against.
    if (author == pin_authors.end()) continue;
    if (echo::is_new_for(author->second, user, role, note_for(doc, txn, id))) out.push_back(t.parent_id);
  }
  // A pin is added once per waiting take, and unique drops only neighbours, so the sort has to
  // come first: p1, p1, p0 becomes p0, p1.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace client::tools::echo_takes
