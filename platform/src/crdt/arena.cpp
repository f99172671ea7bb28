// The item arena and the per-client index over it: every client's structs sorted by clock,
// found by binary search, split so that an id starts or ends a struct.
#include <algorithm>
#include <cassert>

#include "platform/src/crdt/store.hpp"

namespace platform::crdt::detail {

// The table starts at 16 slots and doubles, so its size stays a power of two, which mask_ and
// shift_ rely on. With 16 slots mask_ is 15 and shift_ is 60, which leaves the top four bits of a
// 64-bit number. The old entries go back in through try_emplace, as their places depend on the
// table size.
void ClientIndex::grow() {
  std::vector<std::pair<uint64_t, uint32_t>> old = std::move(slots_);
  size_t n = old.empty() ? 16 : old.size() * 2;
  slots_.assign(n, {kEmpty, 0});
  mask_ = n - 1;
  shift_ = 64 - std::countr_zero(n);
  size_ = 0;
  for (const auto& [id, idx] : old)
    if (id != kEmpty) try_emplace(id, idx);
}

// The index given to a client is its place in clients, and next_clocks grows in the same step, so
// one index serves both.
uint32_t Store::intern_client(uint64_t id) {
  auto [idx, inserted] = client_index.try_emplace(id, static_cast<uint32_t>(clients.size()));
  if (inserted) {
    clients.push_back(ClientStructs{id, {}, {}});
    next_clocks.push_back(0);
    client_order.add(id, idx);
  }
  return idx;
}

std::optional<uint32_t> Store::find_client(uint64_t id) const { return client_index.find(id); }

uint64_t Store::get_state_raw(uint64_t client) const {
  auto c = find_client(client);
  return c ? get_state(*c) : 0;
}

uint32_t Store::root_type(std::string_view name) {
  auto it = roots.find(name);
  if (it != roots.end()) return it->second;
  auto t = std::make_unique<TypeData>();
  t->name = std::string(name);
  uint32_t idx = static_cast<uint32_t>(types.size());
  types.push_back(std::move(t));
  roots.emplace(std::string(name), idx);
  return idx;
}

uint32_t Store::new_item() {
  if (!free_items.empty()) {
    uint32_t i = free_items.back();
    free_items.pop_back();
    items[i] = Item{};
    return i;
  }
  items.emplace_back();
  return static_cast<uint32_t>(items.size() - 1);
}

// Drops the content at once instead of waiting for new_item to reuse the slot. The caller must
// have taken idx out of every list first, since the same index may soon name another item.
void Store::free_item(uint32_t idx) {
  Item& it = items[idx];
  it.value = Value();
  it.extra.reset();
  it.flags = F_DEAD;
  free_items.push_back(idx);
}

// Finds the last struct starting at or before clock. With starts 0, 5 and 9, clock 7 gives upper
// bound 2 and so index 1.
size_t Store::find_index(uint32_t client, uint32_t clock) const {
  const auto& c = clients[client].clocks;
  auto it = std::upper_bound(c.begin(), c.end(), clock);
  assert(it != c.begin() && clock < get_state(client) && "clock outside the store");
  return it == c.begin() ? 0 : static_cast<size_t>(it - c.begin()) - 1;
}

// Needs 0 < diff < length, so that neither half is empty. An item at clock 10 of length 5 cut at
// diff 2 leaves 10 to 11 on the left and makes 12 to 14 on the right, whose origin is clock 11.
uint32_t Store::split_item(uint32_t left, uint32_t diff) {
  uint32_t r = new_item();
  Item& L = items[left];
  Item& R = items[r];
  R.id = Id{L.id.client, L.id.clock + diff};
  R.length = L.length - diff;
  R.left = left;
  R.origin = Id{L.id.client, L.id.clock + diff - 1};
  R.flags = static_cast<uint8_t>(F_ORIGIN | (L.flags & (F_RORIGIN | F_DELETED | F_KEEP | F_COUNTABLE)));
  R.right = L.right;
  R.right_origin = L.right_origin;
  R.parent = L.parent;
  R.parent_sub = L.parent_sub;
  if (L.has_redone()) {
    R.flags |= F_REDONE;
    R.redone = Id{L.redone.client, L.redone.clock + diff};
  }
  splice_content(L, diff, R);
  L.length = diff;
  L.right = r;
  if (R.right != NONE) items[R.right].left = r;
  txn.merge_structs.push_back(R.id);
  // A map entry names the last item of its key's chain, so when the right half has become the last
  // one the entry must move on to it.
  if (R.parent_sub && R.right == NONE && R.parent != NONE) R.parent_sub->second = r;
  auto& s = clients[L.id.client].structs;
  size_t pos = find_index(L.id.client, L.id.clock);
  s.insert(s.begin() + static_cast<std::ptrdiff_t>(pos + 1), r);
  // clocks mirrors structs place by place: find_index searches the one and callers index the
  // other, so both take the new half at the same position.
  auto& clocks = clients[L.id.client].clocks;
  clocks.insert(clocks.begin() + static_cast<std::ptrdiff_t>(pos + 1), R.id.clock);
  return r;
}

// A struct that begins before clock is cut there and the right half's index returned. A
// garbage-collected struct is left whole, so the result can start earlier than clock.
size_t Store::find_index_clean_start(uint32_t client, uint32_t clock) {
  size_t index = find_index(client, clock);
  uint32_t idx = clients[client].structs[index];
  const Item& it = items[idx];
  if (it.id.clock < clock && !it.is_gc()) {
    split_item(idx, clock - it.id.clock);
    return index + 1;
  }
  return index;
}

uint32_t Store::get_item_clean_start(Id id) {
  return clients[id.client].structs[find_index_clean_start(id.client, id.clock)];
}

// The left half keeps its slot in a split, so idx still names the struct that ends at id.
uint32_t Store::get_item_clean_end(Id id) {
  size_t index = find_index(id.client, id.clock);
  uint32_t idx = clients[id.client].structs[index];
  const Item& it = items[idx];
  if (id.clock != it.id.clock + it.length - 1 && !it.is_gc()) split_item(idx, id.clock - it.id.clock + 1);
  return idx;
}

// Climbs from the item to the type holding it, then to the item holding that type. A root type has
// no such item, which ends the climb.
bool Store::is_parent_of(uint32_t type, uint32_t item) const {
  while (item != NONE) {
    const Item& it = items[item];
    if (it.parent == type) return true;
    if (it.parent == NONE) return false;
    item = types[it.parent]->item;
  }
  return false;
}

void Store::keep_item(uint32_t item, bool keep) {
  while (item != NONE && items[item].keep() != keep) {
    Item& it = items[item];
    if (keep)
      it.flags |= F_KEEP;
    else
      it.flags &= static_cast<uint8_t>(~F_KEEP);
    if (it.parent == NONE) break;
    item = types[it.parent]->item;
  }
}

void Store::iterate_structs(uint32_t client, uint32_t clock, uint32_t len, const std::function<void(uint32_t)>& f) {
  if (len == 0) return;
  // The sum is kept in 64 bits because clock + len can pass the 32-bit range.
  uint64_t end = static_cast<uint64_t>(clock) + len;
  size_t index = find_index_clean_start(client, clock);
  while (true) {
    uint32_t idx = clients[client].structs[index++];
    // A struct running past the end is cut before f sees it, so f gets only what lies inside the
    // range.
    if (end < static_cast<uint64_t>(items[idx].id.clock) + items[idx].length)
      find_index_clean_start(client, static_cast<uint32_t>(end));
    f(idx);
    const auto& s = clients[client].structs;
    if (!(index < s.size() && items[s[index]].id.clock < end)) break;
  }
}

void Store::iterate_deleted_structs(const DeleteSet& ds, const std::function<void(uint32_t)>& f) {
  for (const auto& [client, dels] : ds.clients) {
    if (client >= clients.size() || clients[client].structs.empty()) continue;
    uint32_t state = get_state(client);
    for (const auto& d : dels) {
      // Stopping here relies on each client's ranges being sorted by clock. A range that straddles
      // the state is clipped: with state 20, clock 15 and length 10 give 5.
      if (d.clock >= state) break;
      uint32_t len = static_cast<uint32_t>(std::min<uint64_t>(d.len, state - d.clock));
      iterate_structs(client, d.clock, len, f);
    }
  }
}

}  // namespace platform::crdt::detail
