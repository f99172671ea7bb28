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

StateVector Store::state_vector() const {
  StateVector sv;
  const auto& order = client_order.sorted();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (uint32_t clock = next_clocks[it->second]) sv.clocks.emplace_hint(sv.clocks.end(), it->first, clock);
  return sv;
}

std::vector<uint8_t> Store::encode_state_vector() const {
  const auto& order = client_order.sorted();
  lib0::Writer w;
  w.buf.reserve(10 + clients_with_structs * 15);
  w.var_uint(clients_with_structs);
  for (const auto& [raw, c] : order)
    if (uint32_t clock = next_clocks[c]) {
      w.var_uint(raw);
      w.var_uint(clock);
    }
  return std::move(w.buf);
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

std::vector<uint8_t> Store::encode_integrated(const StateVector& sv) const {
  lib0::Writer w;
  // Clients highest first, each from the clock the holder of `sv` has reached; `sv` is walked
  // beside them, both in that order.
  const auto& order = client_order.sorted();
  std::vector<std::pair<uint32_t, uint32_t>> sm;  // client index, start clock
  auto known = sv.clocks.rbegin();
  for (const auto& [raw, c] : order) {
    uint32_t state = next_clocks[c];
    if (state == 0) continue;
    while (known != sv.clocks.rend() && known->first > raw) ++known;
    uint64_t from = known != sv.clocks.rend() && known->first == raw ? known->second : 0;
    if (state > from) sm.emplace_back(c, static_cast<uint32_t>(from));
  }
  w.var_uint(sm.size());
  for (const auto& [c, from] : sm) {
    const auto& structs = clients[c].structs;
    uint32_t clock = std::max(from, items[structs[0]].id.clock);
    size_t start = find_index(c, clock);
    w.var_uint(structs.size() - start);
    w.var_uint(clients[c].id);
    w.var_uint(clock);
    const Item& first = items[structs[start]];
    write_struct(w, *this, first, clock - first.id.clock);
    for (size_t i = start + 1; i < structs.size(); ++i) write_struct(w, *this, items[structs[i]], 0);
  }
  // The delete set of the whole store.
  std::vector<std::pair<uint64_t, std::vector<Range>>> ds;
  for (const auto& [raw, c] : order) {
    const ClientStructs& cs = clients[c];
    std::vector<Range> ranges;
    const auto& structs = cs.structs;
    for (size_t i = 0; i < structs.size(); ++i) {
      const Item& it = items[structs[i]];
      if (!it.deleted()) continue;
      uint32_t clock = it.id.clock;
      uint32_t len = it.length;
      while (i + 1 < structs.size() && items[structs[i + 1]].deleted()) len += items[structs[++i]].length;
      ranges.push_back({clock, len});
    }
    if (!ranges.empty()) ds.emplace_back(cs.id, std::move(ranges));
  }
  w.var_uint(ds.size());
  for (const auto& [raw, ranges] : ds) {
    w.var_uint(raw);
    w.var_uint(ranges.size());
    for (const auto& r : ranges) {
      w.var_uint(r.clock);
      w.var_uint(r.len);
    }
  }
  return std::move(w.buf);
}

}  // namespace platform::crdt::detail
