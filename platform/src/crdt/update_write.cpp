// The version-1 update format written: state vectors, and the store's structs grouped per client
// with its delete set. Reading and integrating updates is in update.cpp.
#include <algorithm>

#include "platform/src/crdt/lib0.hpp"
#include "platform/src/crdt/store.hpp"

namespace platform::crdt {

std::vector<uint8_t> encode_state_vector(const StateVector& sv) {
  lib0::Writer w;
  w.var_uint(sv.clocks.size());
  for (auto it = sv.clocks.rbegin(); it != sv.clocks.rend(); ++it) {
    w.var_uint(it->first);
    w.var_uint(it->second);
  }
  return std::move(w.buf);
}

}  // namespace platform::crdt

namespace platform::crdt::detail {

namespace {

void write_content(lib0::Writer& w, const Store& s, const Item& it, uint32_t offset) {
  switch (it.kind) {
    case CKind::Deleted: w.var_uint(it.length - offset); break;
    case CKind::Json: {
      const auto& strs = it.extra->strs;
      w.var_uint(strs.size() - offset);
      for (size_t i = offset; i < strs.size(); ++i) w.var_string(strs[i]);
      break;
    }
    case CKind::Binary: w.var_bytes(it.value.as_bytes()); break;
    case CKind::String: {
      std::string_view text = it.value.as_string();
      if (offset == 0) {
        w.var_string(text);
      } else {
        // Cut at a UTF-16 offset, as the peers count. A cut inside a surrogate pair leaves its
        // second half, which the peers write as a replacement character: one unit, so the
        // clocks of what follows stay as they are.
        bool mid = false;
        size_t char_start = 0;
        size_t cut = utf8_cut(text, offset, mid, char_start);
        if (mid)
          w.var_string(std::string(kReplacementChar) + std::string(text.substr(cut)));
        else
          w.var_string(text.substr(cut));
      }
      break;
    }
    case CKind::Embed: w.var_string(it.value.as_string()); break;
    case CKind::Format:
      w.var_string(it.extra->strs[0]);
      w.var_string(it.extra->strs[1]);
      break;
    case CKind::Type: {
      uint8_t ref = it.extra->type != NONE ? s.types[it.extra->type]->type_ref : it.extra->type_ref;
      w.var_uint(ref);
      if (ref == 3 || ref == 5) w.var_string(it.extra->strs.empty() ? std::string() : it.extra->strs[0]);
      break;
    }
    case CKind::Any: {
      if (it.extra) {
        const auto& a = it.extra->anys;
        w.var_uint(a.size() - offset);
        for (size_t i = offset; i < a.size(); ++i) w.any(a[i]);
      } else {
        w.var_uint(1 - offset);
        if (offset == 0) w.any(it.value);
      }
      break;
    }
    case CKind::Doc:
      w.var_string(it.extra->strs[0]);
      w.any(it.extra->doc_opts);
      break;
    default: break;
  }
}

void write_struct(lib0::Writer& w, const Store& s, const Item& it, uint32_t offset) {
  if (it.is_gc()) {
    w.byte(0);
    w.var_uint(it.length - offset);
    return;
  }
  bool has_origin = offset > 0 || it.has_origin();
  Id origin = offset > 0 ? Id{it.id.client, it.id.clock + offset - 1} : it.origin;
  bool has_ro = it.has_right_origin();
  uint8_t info = static_cast<uint8_t>((static_cast<uint8_t>(it.kind) & 31) | (has_origin ? 0x80 : 0) |
                                      (has_ro ? 0x40 : 0) | (it.parent_sub ? 0x20 : 0));
  w.byte(info);
  if (has_origin) {
    w.var_uint(s.clients[origin.client].id);
    w.var_uint(origin.clock);
  }
  if (has_ro) {
    w.var_uint(s.clients[it.right_origin.client].id);
    w.var_uint(it.right_origin.clock);
  }
  if (!has_origin && !has_ro) {
    const TypeData& parent = *s.types[it.parent];
    if (parent.item == NONE) {
      w.var_uint(1);
      w.var_string(parent.name);
    } else {
      const Item& pi = s.items[parent.item];
      w.var_uint(0);
      w.var_uint(s.clients[pi.id.client].id);
      w.var_uint(pi.id.clock);
    }
    if (it.parent_sub) w.var_string(it.parent_sub->first);
  }
  write_content(w, s, it, offset);
}

}  // namespace

}  // namespace platform::crdt::detail

namespace platform::crdt {

uint64_t Clocks::get(uint64_t client) const {
  if (held_ && held_->first == client) return held_->second;
  auto store = store_.lock();
  if (!store) return 0;
  auto c = store->find_client(client);
  return c && *c < clocks_.size() ? clocks_[*c] : 0;
}

void Clocks::hold(uint64_t client, uint64_t clock) { held_ = {client, clock}; }

void Clocks::follow(const Doc& doc) {
  const detail::Store& s = *doc.store();
  const bool one_since = s.txn_serial == serial_ + 1 && s.last_grown_serial == s.txn_serial;
  if (!s.owns(*this) || s.txn.open || (s.txn_serial != serial_ && !one_since)) {
    *this = s.clocks();
    return;
  }
  held_.reset();
  const size_t known = clocks_.size();
  clocks_.resize(s.next_clocks.size());
  for (size_t c = known; c < clocks_.size(); ++c) clocks_[c] = s.next_clocks[c];
  if (one_since)
    for (uint32_t c : s.last_grown) clocks_[c] = s.next_clocks[c];
  serial_ = s.txn_serial;
}

StateVector Clocks::state_vector() const {
  StateVector sv;
  if (auto store = store_.lock())
    for (size_t c = 0; c < clocks_.size() && c < store->clients.size(); ++c)
      if (clocks_[c]) sv.clocks[store->clients[c].id] = clocks_[c];
  if (held_) {
    if (held_->second)
      sv.clocks[held_->first] = held_->second;
    else
      sv.clocks.erase(held_->first);
  }
  return sv;
}

}  // namespace platform::crdt

namespace platform::crdt::detail {

StateVector Store::state_vector() const {
  StateVector sv;
  const auto& order = client_order.sorted();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (uint32_t clock = next_clocks[it->second]) sv.clocks.emplace_hint(sv.clocks.end(), it->first, clock);
  return sv;
}

std::vector<uint8_t> Store::encode_state_vector() const {
  // Written in place: a vector of ten thousand clients goes out at every sync.
  const auto& order = client_order.sorted();
  std::vector<uint8_t> out(10 + clients_with_structs * 15);  // a count, then an id and a clock each
  uint8_t* p = out.data();
  auto put = [&p](uint64_t v) {
    while (v > 0x7F) {
      *p++ = static_cast<uint8_t>(0x80 | (v & 0x7F));
      v >>= 7;
    }
    *p++ = static_cast<uint8_t>(v);
  };
  put(clients_with_structs);
  for (const auto& [raw, c] : order)
    if (uint32_t clock = next_clocks[c]) {
      put(raw);
      put(clock);
    }
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

Clocks Store::clocks() const {
  Clocks c;
  c.store_ = weak_from_this();
  c.clocks_ = next_clocks;
  // Taken inside a write transaction, they hold only part of it.
  c.serial_ = txn.open ? txn_serial - 1 : txn_serial;
  return c;
}

bool Store::owns(const Clocks& c) const {
  return !c.store_.owner_before(weak_from_this()) && !weak_from_this().owner_before(c.store_) && c.store_.lock();
}

std::vector<uint8_t> Store::encode_update(const Clocks& sv) const {
  if (!owns(sv)) return encode_update(StateVector{});
  if (!pending_structs.empty() || !pending_ds.empty()) return encode_update(sv.state_vector());
  // The clocks are by client index: each client's is read where it is, with no search.
  std::optional<uint32_t> held;
  if (sv.held_) held = find_client(sv.held_->first);
  const auto& order = client_order.sorted();
  std::vector<Written> sm;
  for (size_t k = 0; k < order.size(); ++k) {
    const uint32_t c = order[k].second;
    const uint32_t state = next_clocks[c];
    if (state == 0) continue;
    uint64_t from = held && *held == c ? sv.held_->second : c < sv.clocks_.size() ? sv.clocks_[c] : 0;
    if (state > from) sm.push_back({k, static_cast<uint32_t>(from)});
  }
  return encode_integrated(sm);
}

std::vector<uint8_t> Store::encode_update(const StateVector& sv) const {
  std::vector<uint8_t> state = encode_integrated(sv);
  if (pending_structs.empty() && pending_ds.empty()) return state;
  // What waits goes along, as the peers send it: the deletions that wait, and the waiting
  // structs the holder of `sv` lacks, merged with the integrated state.
  std::vector<FlatUpdate> parts;
  auto integrated = read_flat_update(state);
  if (!integrated) return state;
  parts.push_back(std::move(*integrated));
  if (!pending_ds.empty()) {
    FlatUpdate d;
    d.deletes = pending_ds;
    parts.push_back(std::move(d));
  }
  if (!pending_structs.empty()) {
    auto waiting = read_flat_update(pending_structs);
    if (waiting) parts.push_back(diff_update(std::move(*waiting), sv));
  }
  return write_flat_update(merge_updates(std::move(parts)));
}

namespace {

// Asks the processor to fetch, while the struct at `i` is written, what those a few places on
// read: their items, the map entries of their keys, and the keys themselves. A client's items lie
// all over the arena once peers' updates have interleaved.
void prefetch_ahead(const Store& s, const std::vector<uint32_t>& structs, size_t i) {
  if (i + 4 < structs.size()) __builtin_prefetch(&s.items[structs[i + 4]].kind);
  if (i + 2 < structs.size())
    if (const MapSlot* slot = s.items[structs[i + 2]].parent_sub) __builtin_prefetch(slot);
  if (i + 1 < structs.size())
    if (const MapSlot* slot = s.items[structs[i + 1]].parent_sub) __builtin_prefetch(slot->first.data());
}

// Adds one struct to its client's deleted ranges: a run of deleted structs makes one range.
void add_deleted(const Item& it, bool& in_run, std::vector<Range>& ranges) {
  if (!it.deleted()) {
    in_run = false;
  } else if (in_run) {
    ranges.back().len += it.length;
  } else {
    ranges.push_back({it.id.clock, it.length});
    in_run = true;
  }
}

}  // namespace

std::vector<uint8_t> Store::encode_integrated(const StateVector& sv) const {
  // Clients highest first, each from the clock the holder of `sv` has reached; `sv` is walked
  // beside them, both in that order.
  const auto& order = client_order.sorted();
  std::vector<Written> sm;
  auto known = sv.clocks.rbegin();
  for (size_t k = 0; k < order.size(); ++k) {
    const auto [raw, c] = order[k];
    uint32_t state = next_clocks[c];
    if (state == 0) continue;
    while (known != sv.clocks.rend() && known->first > raw) ++known;
    uint64_t from = known != sv.clocks.rend() && known->first == raw ? known->second : 0;
    if (state > from) sm.push_back({k, static_cast<uint32_t>(from)});
  }
  return encode_integrated(sm);
}

std::vector<uint8_t> Store::encode_integrated(const std::vector<Written>& sm) const {
  lib0::Writer w;
  const auto& order = client_order.sorted();
  // The delete set of the whole store, every client's ranges in one list. A client written whole
  // has its ranges found as its structs are written, so that its items are visited once.
  std::vector<Range> ranges;
  constexpr uint32_t kNotYet = NONE;
  std::vector<std::pair<uint32_t, uint32_t>> spans(order.size(), {kNotYet, kNotYet});  // into `ranges`
  w.var_uint(sm.size());
  for (const auto& [at, from] : sm) {
    const uint32_t c = order[at].second;
    const auto& structs = clients[c].structs;
    uint32_t clock = std::max(from, items[structs[0]].id.clock);
    size_t start = find_index(c, clock);
    w.var_uint(structs.size() - start);
    w.var_uint(clients[c].id);
    w.var_uint(clock);
    const bool whole = start == 0;
    bool in_run = false;
    if (whole) spans[at].first = static_cast<uint32_t>(ranges.size());
    for (size_t i = start; i < structs.size(); ++i) {
      prefetch_ahead(*this, structs, i);
      const Item& it = items[structs[i]];
      write_struct(w, *this, it, i == start ? clock - it.id.clock : 0);
      if (whole) add_deleted(it, in_run, ranges);
    }
    if (whole) spans[at].second = static_cast<uint32_t>(ranges.size());
  }
  size_t with_ranges = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    auto& span = spans[k];
    if (span.first == kNotYet) {
      const auto& structs = clients[order[k].second].structs;
      bool in_run = false;
      span.first = static_cast<uint32_t>(ranges.size());
      for (size_t i = 0; i < structs.size(); ++i) {
        if (i + 4 < structs.size()) __builtin_prefetch(&items[structs[i + 4]].kind);
        add_deleted(items[structs[i]], in_run, ranges);
      }
      span.second = static_cast<uint32_t>(ranges.size());
    }
    if (span.second > span.first) ++with_ranges;
  }
  w.var_uint(with_ranges);
  for (size_t k = 0; k < order.size(); ++k) {
    const auto [first, last] = spans[k];
    if (last == first) continue;
    w.var_uint(order[k].first);
    w.var_uint(last - first);
    for (uint32_t r = first; r < last; ++r) {
      w.var_uint(ranges[r].clock);
      w.var_uint(ranges[r].len);
    }
  }
  return std::move(w.buf);
}

}  // namespace platform::crdt::detail
