// Write transactions: what changed, and the commit that hands the changes to undo managers,
// collects deleted content and merges neighbouring structs again, as the peers do, so that
// both sides encode the same document to the same bytes.
#include <algorithm>
#include <cassert>

#include "platform/src/crdt/store.hpp"

namespace platform::crdt::detail {

// Opens a write transaction, gathers the types it changes and settles the result at commit.
// Opening resets the shared `txn` state; commit returns an empty summary when none is open. The
// order in commit is fixed: undo hooks see the deleted items first and may mark them as kept,
// unkept ones are then collected, and neighbours are merged last, since collecting can make two
// structs alike. The state is reset before the `after` hooks run, so they start with no
// transaction open.
void Store::begin(TxnOrigin origin) {
  txn = TxnState{};
  txn.open = true;
  txn.origin = std::move(origin);
  ++txn_serial;
}

// Records a root type, or a nested one whose item is older than the transaction and not deleted.
// If the client stood at clock 10 before, an item at clock 9 counts and one at clock 10 is skipped
// as new.
void Store::add_changed(uint32_t type, const std::string* sub) {
  uint32_t item = types[type]->item;
  if (item == NONE || (items[item].id.clock < before(items[item].id.client) && !items[item].deleted())) {
    if (txn.last_changed_type != type) {
      txn.last_changed = &txn.changed[type];
      txn.last_changed_type = type;
    }
    txn.last_changed->push_back(sub);
  }
}

// Reads the open transaction's change list, so it must run before commit resets it. A null key
// adds no name, though its root still gets an entry.
ChangeSummary Store::summary() const {
  ChangeSummary s;
  for (const auto& [type, keys] : txn.changed) {
    const TypeData& t = *types[type];
    if (t.item != NONE) {
      s.nested = true;
      continue;
    }
    auto& set = s.maps[t.name];
    for (const std::string* k : keys)
      if (k) set.insert(*k);
  }
  return s;
}

// Folds the struct at `pos` into its left neighbour, then that one into the next, until a pair
// refuses. Returns how many were folded: with `pos` 5 and two merges, places 4 and 5 go and the
// survivor is at 3.
size_t Store::try_merge_with_lefts(uint32_t client, size_t pos) {
  if (!clients[client].may_merge) return 0;
  auto& structs = clients[client].structs;
  size_t i = pos;
  while (i > 0) {
    uint32_t right = structs[i];
    uint32_t left = structs[i - 1];
    const Item& l = items[left];
    const Item& r = items[right];
    if (l.deleted() == r.deleted() && l.is_gc() == r.is_gc() && merge_with(left, right)) {
      const Item& rr = items[right];
      if (!rr.is_gc() && rr.parent_sub && rr.parent != NONE) {
        // The key's slot may name the struct just folded away; it must move to the survivor before
        // that struct is freed.
        if (rr.parent_sub->second == right) rr.parent_sub->second = left;
      }
      --i;
      continue;
    }
    break;
  }
  size_t merged = pos - i;
  if (merged) {
    for (size_t k = pos + 1 - merged; k <= pos; ++k) free_item(structs[k]);
    structs.erase(structs.begin() + static_cast<std::ptrdiff_t>(pos + 1 - merged),
                  structs.begin() + static_cast<std::ptrdiff_t>(pos + 1));
    auto& clocks = clients[client].clocks;
    clocks.erase(clocks.begin() + static_cast<std::ptrdiff_t>(pos + 1 - merged),
                 clocks.begin() + static_cast<std::ptrdiff_t>(pos + 1));
  }
  return merged;
}

// The checks come before the first change, so a refusal leaves both structs as they were. Items
// join when the right one carries straight on: if the left has clock 5 and length 3, the right
// must start at clock 8 with clock 7 as its origin.
bool Store::merge_with(uint32_t left, uint32_t right) {
  Item& l = items[left];
  Item& r = items[right];
  if (l.is_gc()) {
    if (!r.is_gc()) return false;
    l.length += r.length;
    return true;
  }
  if (!r.has_origin() || !(r.origin == l.last_id())) return false;
  if (l.right != right) return false;
  if (l.has_right_origin() != r.has_right_origin()) return false;
  if (l.has_right_origin() && !(l.right_origin == r.right_origin)) return false;
  if (l.id.client != r.id.client || l.id.clock + l.length != r.id.clock) return false;
  if (l.deleted() != r.deleted() || l.has_redone() || r.has_redone()) return false;
  if (l.kind != r.kind || !mergeable_kind(l.kind)) return false;
  merge_content(l, r);
  // One kept half keeps the whole, or collection could take content an undo step needs.
  if (r.keep()) l.flags |= F_KEEP;
  l.right = r.right;
  if (l.right != NONE) items[l.right].left = left;
  l.length += r.length;
  return true;
}

ChangeSummary Store::commit(bool want_summary) {
  ChangeSummary summary_out;
  if (!txn.open) return summary_out;
  txn.ds.sort_and_merge();
  TxnView view;
  view.txn = &txn;
  std::sort(txn.grown.begin(), txn.grown.end());
  view.grown.reserve(txn.grown.size());
  for (uint32_t c : txn.grown) view.grown.push_back({c, clients[c].clock_before, next_clocks[c]});
  // The types changed are for undo managers alone.
  bool undo = false;
  for (const auto& h : hooks)
    if (h.before_gc) undo = true;
  // Adds the ancestors of a changed type too, so that a manager scoped to a root map notices an
  // edit deep inside it.
  for (const auto& [type, keys] : txn.changed) {
    if (!undo) break;
    uint32_t t = type;
    uint32_t ti = types[t]->item;
    if (ti != NONE && items[ti].deleted()) continue;
    while (true) {
      view.changed_parent_types.insert(t);
      uint32_t it = types[t]->item;
      if (it == NONE || items[it].parent == NONE) break;
      t = items[it].parent;
    }
  }
  bool observed = false;
  for (const auto& h : hooks)
    if (h.after) observed = true;
  if ((want_summary || observed) && !txn.changed.empty()) summary_out = summary();
  // Must run before collection: an undo manager marks the items it may bring back, and the loop
  // below passes over kept ones.
  for (size_t h = 0; h < hooks.size(); ++h)
    if (hooks[h].before_gc) hooks[h].before_gc(view);

  DeleteSet& ds = txn.ds;
  if (gc) {
    // The deleted items lie all over memory (a whole state deletes tens of thousands): they are
    // listed first, from the clients' lists, and each is fetched a few places before it is
    // looked at. Collecting changes no client's list.
    std::vector<uint32_t> deleted;
    for (auto& [client, dels] : ds.clients) {
      for (size_t di = dels.size(); di-- > 0;) {
        const Range d = dels[di];
        uint64_t end = static_cast<uint64_t>(d.clock) + d.len;
        const auto& structs = clients[client].structs;
        const auto& clocks = clients[client].clocks;
        // The clocks list tells where the range ends, so the item after it is not read.
        for (size_t si = find_index(client, d.clock); si < structs.size() && clocks[si] < end; ++si)
          deleted.push_back(structs[si]);
      }
    }
    for (size_t k = 0; k < deleted.size(); ++k) {
      if (constexpr size_t ahead = 8; k + ahead < deleted.size()) {
        __builtin_prefetch(&items[deleted[k + ahead]].kind);
        __builtin_prefetch(&items[deleted[k + ahead]].flags);
      }
      Item& it = items[deleted[k]];
      if (!it.is_gc() && it.deleted() && !it.keep()) gc_item(deleted[k], false);
    }
  }
  for (auto& [client, dels] : ds.clients) {
    if (!clients[client].may_merge) continue;
    for (size_t di = dels.size(); di-- > 0;) {
      const Range d = dels[di];
      auto& structs = clients[client].structs;
      // Starts one struct past the range, as that neighbour may now join the last deleted one. For
      // clock 10 and length 5, that is the place after the struct holding clock 14, if there is
      // one.
      size_t most_right = std::min(structs.size() - 1, 1 + find_index(client, d.clock + d.len - 1));
      const auto& clocks = clients[client].clocks;
      for (size_t si = most_right; si > 0 && clocks[si] >= d.clock;) {
        // After `m` merges the survivor is at `si - m`, and the next try is one place before it:
        // from 6 with two merges, on to 3. The check stops the unsigned index from wrapping at the
        // list's start.
        size_t m = try_merge_with_lefts(client, si);
        if (si < 1 + m) break;
        si -= 1 + m;
      }
    }
  }
  for (const auto& g : view.grown) {
    if (!clients[g.client].may_merge) continue;
    auto& structs = clients[g.client].structs;
    // The first new struct may join the one before it, so the walk includes it; place 0 has no
    // left neighbour.
    size_t first = std::max<size_t>(find_index(g.client, g.before), 1);
    for (size_t i = structs.size() - 1; i >= first;) {
      size_t m = try_merge_with_lefts(g.client, i);
      if (i < first + 1 + m) break;
      i -= 1 + m;
    }
  }
  for (size_t i = txn.merge_structs.size(); i-- > 0;) {
    Id id = txn.merge_structs[i];
    auto& structs = clients[id.client].structs;
    size_t pos = find_index(id.client, id.clock);
    if (pos + 1 < structs.size()) {
      // More than one merge means the struct at `pos` was itself folded into its left, so no
      // second try is needed.
      if (try_merge_with_lefts(id.client, pos + 1) > 1) continue;
    }
    if (pos > 0) try_merge_with_lefts(id.client, pos);
  }
  // A peer wrote structs under this document's own client id: two writers share it, so this
  // one moves to a fresh id before its next edit.
  if (txn.remote) {
    auto own = find_client(client_id);
    if (own && std::any_of(view.grown.begin(), view.grown.end(), [&](const auto& g) { return g.client == *own; }))
      client_id = random_client_id();
  }
  std::optional<std::string> origin = txn.origin.text;
  last_grown.swap(txn.grown);
  last_grown_serial = txn_serial;
  txn = TxnState{};
  if (!summary_out.empty()) {
    for (size_t h = 0; h < hooks.size(); ++h)
      if (hooks[h].after) hooks[h].after(summary_out, origin);
  }
  return summary_out;
}

}  // namespace platform::crdt::detail
