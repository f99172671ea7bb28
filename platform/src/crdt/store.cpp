// The struct store and the integration rules. These follow the Yjs algorithms closely (item
// integration with its conflict resolution, splitting, deletion, garbage collection and the
// merging of neighbouring structs after each transaction), because peers must converge to
// the same document and encode it to the same bytes.
#include <algorithm>
#include <cassert>

#include "platform/src/crdt/store.hpp"

namespace platform::crdt::detail {

// Counts UTF-16 units by looking at lead bytes only: a continuation byte adds nothing, a four-byte
// lead adds two for its surrogate pair, and other bytes add one. For "a", a two-byte letter and
// one emoji, that is 1 + 1 + 2 = 4 units from 7 bytes.
uint32_t utf16_length(std::string_view s) {
  uint32_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<uint8_t>(s[i]);
    if ((c & 0xC0) != 0x80) n += (c >= 0xF0) ? 2 : 1;
  }
  return n;
}

namespace {

// Byte position in UTF-8 text after `units` UTF-16 units; sets `mid` when the cut falls
// inside a surrogate pair (a four-byte character).
size_t utf8_cut(std::string_view s, uint32_t units, bool& mid, size_t& char_start) {
  uint32_t n = 0;
  size_t i = 0;
  mid = false;
  while (i < s.size() && n < units) {
    auto c = static_cast<uint8_t>(s[i]);
    size_t w = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t u = w == 4 ? 2 : 1;
    // The next character would overshoot the cut. For one emoji and `units` = 1, `n` is 0 and `u`
    // is 2, so `char_start` becomes 0 and the result is 4, the two ends of the character that is
    // cut. `char_start` is written only in this case.
    if (n + u > units) {
      mid = true;
      char_start = i;
      return std::min(i + w, s.size());
    }
    n += u;
    i += w;
    while (i < s.size() && (static_cast<uint8_t>(s[i]) & 0xC0) == 0x80 && w == 1) ++i;  // stray continuation bytes
  }
  return std::min(i, s.size());
}



// Moves units [diff, length) of `l`'s content into `r` (whose content is empty).
void splice_content(Item& l, uint32_t diff, Item& r) {
  r.kind = l.kind;
  switch (l.kind) {
    case CKind::Deleted: break;
    // A run of one value sits in `value` with `extra` null, and longer runs sit in `extra->anys`.
    // Both halves are put back into that form: three values cut at 1 leave one in `l.value` and
    // two in `r.extra`. merge_content reads a null `extra` as the single-value form.
    case CKind::Any: {
      std::vector<Value> all;
      if (l.extra) all = std::move(l.extra->anys);
      else all.push_back(std::move(l.value));
      std::vector<Value> right(std::make_move_iterator(all.begin() + diff), std::make_move_iterator(all.end()));
      all.resize(diff);
      if (all.size() == 1) { l.value = std::move(all[0]); l.extra.reset(); }
      else { if (!l.extra) l.extra = std::make_unique<Extra>(); l.extra->anys = std::move(all); }
      if (right.size() == 1) r.value = std::move(right[0]);
      else { r.extra = std::make_unique<Extra>(); r.extra->anys = std::move(right); }
      break;
    }
    // Strings of this kind stay in `extra->strs` even when there is only one, so `extra` is read
    // without a null test here and in merge_content.
    case CKind::Json: {
      r.extra = std::make_unique<Extra>();
      auto& s = l.extra->strs;
      r.extra->strs.assign(std::make_move_iterator(s.begin() + diff), std::make_move_iterator(s.end()));
      s.resize(diff);
      break;
    }
    case CKind::String: {
      // A copy is taken because `l.value` is replaced before the right half is cut from the same
      // text.
      std::string text(l.value.as_string());
      bool mid = false;
      size_t cs = 0;
      size_t cut = utf8_cut(text, diff, mid, cs);
      static const std::string kReplacement = "\xEF\xBF\xBD";
      // A cut through a surrogate pair puts U+FFFD on both sides, so each half keeps its unit
      // count. "a", emoji, "b" has 4 units; cut at 2 it gives "a" plus U+FFFD and U+FFFD plus "b",
      // 2 units each.
      if (mid) {
        l.value = Value(text.substr(0, cs) + kReplacement);
        r.value = Value(kReplacement + text.substr(cut));
      } else {
        l.value = Value(std::string_view(text).substr(0, cut));
        r.value = Value(std::string_view(text).substr(cut));
      }
      break;
    }
    default: break;  // content of length one is never split
  }
}

// Appends the content of `r` to `l` and touches nothing else; merge_with updates the length, flags
// and links. The content of `r` may be moved from, so `r` must be discarded after a true result.
bool merge_content(Item& l, Item& r) {
  switch (l.kind) {
    case CKind::Deleted: return true;
    case CKind::Any: {
      // The single value moves into the list form first, so that it stays ahead of what is
      // appended.
      if (!l.extra) {
        l.extra = std::make_unique<Extra>();
        l.extra->anys.push_back(std::move(l.value));
        l.value = Value();
      }
      if (r.extra) for (auto& v : r.extra->anys) l.extra->anys.push_back(std::move(v));
      else l.extra->anys.push_back(std::move(r.value));
      return true;
    }
    case CKind::Json:
      for (auto& s : r.extra->strs) l.extra->strs.push_back(std::move(s));
      return true;
    case CKind::String: {
      std::string t(l.value.as_string());
      t += r.value.as_string();
      l.value = Value(t);
      return true;
    }
    default: return false;
  }
}

// The kinds whose content can be joined, which must match the cases of merge_content: merge_with
// asks here first and then ignores the result of the merge.
bool mergeable_kind(CKind k) { return k == CKind::Deleted || k == CKind::Any || k == CKind::Json || k == CKind::String; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Delete sets

void DeleteSet::sort_and_merge() {
  // Compacts each client's ranges in place: `j` counts the ranges kept, and dels[j - 1] is the one
  // still growing. Touching ranges join too: {5, 3} and {8, 2} give {5, 5}, since 5 + 3 reaches 8.
  // The ends are added in 64 bits so that the sum cannot wrap.
  for (auto& [client, dels] : clients) {
    std::sort(dels.begin(), dels.end(), [](const Range& a, const Range& b) { return a.clock < b.clock; });
    size_t j = 1;
    for (size_t i = 1; i < dels.size(); ++i) {
      Range& left = dels[j - 1];
      const Range& right = dels[i];
      if (static_cast<uint64_t>(left.clock) + left.len >= right.clock) {
        uint64_t end = std::max<uint64_t>(static_cast<uint64_t>(left.clock) + left.len, static_cast<uint64_t>(right.clock) + right.len);
        left.len = static_cast<uint32_t>(end - left.clock);
      } else {
        dels[j++] = right;
      }
    }
    // `j` starts at 1, so resizing an empty list would invent a range.
    if (!dels.empty()) dels.resize(j);
  }
}

// Needs ranges that are sorted and disjoint, as sort_and_merge leaves them, because only the last
// range starting at or before the clock is looked at. The end is exclusive: {5, 3} holds 7 but not
// 8.
bool DeleteSet::contains(Id id) const {
  const auto* found = find(id.client);
  if (!found) return false;
  const auto& dels = *found;
  auto pos = std::upper_bound(dels.begin(), dels.end(), id.clock, [](uint32_t c, const Range& r) { return c < r.clock; });
  if (pos == dels.begin()) return false;
  --pos;
  return id.clock < static_cast<uint64_t>(pos->clock) + pos->len;
}

DeleteSet merge_delete_sets(const DeleteSet& a, const DeleteSet& b) {
  DeleteSet m = a;
  for (const auto& [client, dels] : b.clients) {
    auto& t = m.of(client);
    t.insert(t.end(), dels.begin(), dels.end());
  }
  m.sort_and_merge();
  return m;
}

// ---------------------------------------------------------------------------------------------
// Structure

uint32_t Store::intern_client(uint64_t id) {
  // The index handed out is the position the new entry is about to take in `clients`, so the size
  // is read before the push. A known id gets its earlier index back.
  auto [it, inserted] = client_index.try_emplace(id, static_cast<uint32_t>(clients.size()));
  if (inserted) clients.push_back(ClientStructs{id, {}});
  return it->second;
}

std::optional<uint32_t> Store::find_client(uint64_t id) const {
  auto it = client_index.find(id);
  if (it == client_index.end()) return std::nullopt;
  return it->second;
}

// The next clock expected from this client, which is the end of its last struct, or 0 when it has
// none. A last struct at clock 10 with length 5 gives 15.
uint32_t Store::get_state(uint32_t client) const {
  const auto& s = clients[client].structs;
  if (s.empty()) return 0;
  const Item& last = items[s.back()];
  return last.id.clock + last.length;
}

uint64_t Store::get_state_raw(uint64_t client) const {
  auto c = find_client(client);
  return c ? get_state(*c) : 0;
}

uint32_t Store::root_type(std::string_view name) {
  auto it = roots.find(std::string(name));
  if (it != roots.end()) return it->second;
  auto t = std::make_unique<TypeData>();
  t->name = std::string(name);
  uint32_t idx = static_cast<uint32_t>(types.size());
  types.push_back(std::move(t));
  roots.emplace(std::string(name), idx);
  return idx;
}

// Takes a freed slot before growing `items`, and resets it so that no flag or link of its former
// use remains. Growth may move elements in some containers, so callers should take references to
// items after this call, as split_item does.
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

// The slot can be handed out again by the very next new_item, so links, map entries and struct
// lists that name it have to be redirected or dropped around this call.
void Store::free_item(uint32_t idx) {
  Item& it = items[idx];
  it.value = Value();
  it.extra.reset();
  it.flags = F_DEAD;
  free_items.push_back(idx);
}

// Position of the struct that covers `clock`, found by binary search in `clocks`, which holds the
// start clock of each entry of `structs` at the same position. With starts 0, 4 and 9, clock 6
// gives position 1. The clock must be below the client's state.
size_t Store::find_index(uint32_t client, uint32_t clock) const {
  const auto& c = clients[client].clocks;
  auto it = std::upper_bound(c.begin(), c.end(), clock);
  assert(it != c.begin() && clock < get_state(client) && "clock outside the store");
  return it == c.begin() ? 0 : static_cast<size_t>(it - c.begin()) - 1;
}

// Cuts an item in two and returns the new right part, while `left` keeps its index. `diff` must
// lie strictly between 0 and the length. An item at clock 10 with length 5, cut at 2, becomes
// 10..11 and 12..14, and the right part gets clock 11 as its origin, which is what merge_with
// looks for when it rejoins them.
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
  // A redone copy is matched unit by unit, so the right part points `diff` units further in: a
  // copy at clock 40 with a cut at 2 gives 42.
  if (L.has_redone()) {
    R.flags |= F_REDONE;
    R.redone = Id{L.redone.client, L.redone.clock + diff};
  }
  splice_content(L, diff, R);
  L.length = diff;
  L.right = r;
  if (R.right != NONE) items[R.right].left = r;
  // Lets commit try to join the halves again if nothing came between them.
  txn.merge_structs.push_back(R.id);
  // A map entry names the rightmost item of its key, and that is now the right part.
  if (R.parent_sub && R.right == NONE && R.parent != NONE) types[R.parent]->map[*R.parent_sub] = r;
  auto& s = clients[L.id.client].structs;
  size_t pos = find_index(L.id.client, L.id.clock);
  // `structs` and `clocks` take their insertions at the same position; find_index would return
  // wrong structs if they drifted apart.
  s.insert(s.begin() + static_cast<std::ptrdiff_t>(pos + 1), r);
  auto& clocks = clients[L.id.client].clocks;
  clocks.insert(clocks.begin() + static_cast<std::ptrdiff_t>(pos + 1), R.id.clock);
  return r;
}

// Makes a struct begin exactly at `clock`, splitting if needed, and returns its position.
// Collected structs are not split, so the one returned may begin earlier.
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

// The counterpart for ends: the returned item has `id` as its last unit. For an item at 10 with
// length 5 and clock 12, the cut is at 12 - 10 + 1 = 3, and the left part 10..12 is returned. A
// collected struct is returned whole.
uint32_t Store::get_item_clean_end(Id id) {
  size_t index = find_index(id.client, id.clock);
  uint32_t idx = clients[id.client].structs[index];
  const Item& it = items[idx];
  if (id.clock != it.id.clock + it.length - 1 && !it.is_gc()) split_item(idx, id.clock - it.id.clock + 1);
  return idx;
}

// Climbs from the item to its parent type, then to the item holding that type, until `type` is
// met. A root type has no item, which ends the climb with false.
bool Store::is_parent_of(uint32_t type, uint32_t item) const {
  while (item != NONE) {
    const Item& it = items[item];
    if (it.parent == type) return true;
    if (it.parent == NONE) return false;
    item = types[it.parent]->item;
  }
  return false;
}

// Sets or clears the flag on the item and on the items that contain it. The climb stops at the
// first one already in the wanted state, so nothing above that is visited.
void Store::keep_item(uint32_t item, bool keep) {
  while (item != NONE && items[item].keep() != keep) {
    Item& it = items[item];
    if (keep) it.flags |= F_KEEP;
    else it.flags &= static_cast<uint8_t>(~F_KEEP);
    if (it.parent == NONE) break;
    item = types[it.parent]->item;
  }
}

void Store::iterate_structs(uint32_t client, uint32_t clock, uint32_t len, const std::function<void(uint32_t)>& f) {
  if (len == 0) return;
  uint64_t end = static_cast<uint64_t>(clock) + len;
  size_t index = find_index_clean_start(client, clock);
  while (true) {
    uint32_t idx = clients[client].structs[index++];
    if (end < static_cast<uint64_t>(items[idx].id.clock) + items[idx].length) find_index_clean_start(client, static_cast<uint32_t>(end));
    f(idx);
    // Read again in each round, because the split above and `f` itself can insert structs.
    const auto& s = clients[client].structs;
    if (!(index < s.size() && items[s[index]].id.clock < end)) break;
  }
}

void Store::iterate_deleted_structs(const DeleteSet& ds, const std::function<void(uint32_t)>& f) {
  for (const auto& [client, dels] : ds.clients) {
    if (client >= clients.size() || clients[client].structs.empty()) continue;
    uint32_t state = get_state(client);
    for (const auto& d : dels) {
      // Stopping here relies on sorted ranges. A range that runs past the known state is clipped:
      // clock 8 with length 10 at state 12 visits 4 units.
      if (d.clock >= state) break;
      uint32_t len = static_cast<uint32_t>(std::min<uint64_t>(d.len, state - d.clock));
      iterate_structs(client, d.clock, len, f);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Transactions

void Store::begin(TxnOrigin origin) {
  // The state of each client is recorded before any change; commit compares against it to find
  // what this transaction added.
  txn = TxnState{};
  txn.open = true;
  txn.origin = std::move(origin);
  txn.before_state.resize(clients.size());
  for (uint32_t c = 0; c < clients.size(); ++c) txn.before_state[c] = get_state(c);
}

// Records a change only for a root type, or for a type whose item existed before the transaction
// and is not deleted. Changes inside a type created in this transaction are therefore left out. A
// null `sub` stands for a change without a key.
void Store::add_changed(uint32_t type, const std::string* sub) {
  uint32_t item = types[type]->item;
  if (item == NONE || (items[item].id.clock < txn.before(items[item].id.client) && !items[item].deleted())) {
    txn.changed[type].push_back(sub);
  }
}

ChangeSummary Store::summary() const {
  ChangeSummary s;
  for (const auto& [type, keys] : txn.changed) {
    const TypeData& t = *types[type];
    // Changes below the root level only set the flag, without names or keys. A root type gets an
    // entry even if it has no changed keys, since the lookup below creates it.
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
// does not fit. Returns how many structs disappeared, which callers need to correct their
// position. From 5, joining into 4 and then 3 returns 2 and removes positions 4 and 5.
size_t Store::try_merge_with_lefts(uint32_t client, size_t pos) {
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
        // The key's entry must move to the surviving item before the right slot is freed, or it
        // would name a reusable slot.
        auto& map = types[rr.parent]->map;
        auto it = map.find(*rr.parent_sub);
        if (it != map.end() && it->second == right) it->second = left;
      }
      --i;
      continue;
    }
    break;
  }
  size_t merged = pos - i;
  if (merged) {
    // Freeing and erasing wait until the loop is done, so positions hold while it runs and the
    // vectors shift once.
    for (size_t k = pos + 1 - merged; k <= pos; ++k) free_item(structs[k]);
    structs.erase(structs.begin() + static_cast<std::ptrdiff_t>(pos + 1 - merged), structs.begin() + static_cast<std::ptrdiff_t>(pos + 1));
    auto& clocks = clients[client].clocks;
    clocks.erase(clocks.begin() + static_cast<std::ptrdiff_t>(pos + 1 - merged), clocks.begin() + static_cast<std::ptrdiff_t>(pos + 1));
  }
  return merged;
}

// Joins `right` into `left` if the two look like halves of one item. The tests come before any
// change, so false leaves both as they were. Neighbouring collected structs join on kind alone;
// the caller has to pass adjacent structs of one client.
bool Store::merge_with(uint32_t left, uint32_t right) {
  Item& l = items[left];
  Item& r = items[right];
  if (l.is_gc()) {
    if (!r.is_gc()) return false;
    l.length += r.length;
    return true;
  }
  if (!r.has_origin() || !(r.origin == l.last_id())) return false;
  // Being next to each other in clock order is not enough: an item inserted between them in the
  // list would be jumped over.
  if (l.right != right) return false;
  if (l.has_right_origin() != r.has_right_origin()) return false;
  if (l.has_right_origin() && !(l.right_origin == r.right_origin)) return false;
  if (l.id.client != r.id.client || l.id.clock + l.length != r.id.clock) return false;
  if (l.deleted() != r.deleted() || l.has_redone() || r.has_redone()) return false;
  if (l.kind != r.kind || !mergeable_kind(l.kind)) return false;
  merge_content(l, r);
  // The joined item is kept if either part was, otherwise commit could collect content that was
  // meant to stay.
  if (r.keep()) l.flags |= F_KEEP;
  l.right = r.right;
  if (l.right != NONE) items[l.right].left = left;
  l.length += r.length;
  return true;
}

// Closes the transaction in a fixed order: record the end state, run the early hooks, collect
// deleted content, join structs, reset `txn`, run the late hooks. Without an open transaction it
// returns an empty summary.
ChangeSummary Store::commit(bool want_summary) {
  ChangeSummary summary_out;
  if (!txn.open) return summary_out;
  // The passes below, and lookups in this set by hooks, need sorted and disjoint ranges.
  txn.ds.sort_and_merge();
  TxnView view;
  view.txn = &txn;
  view.after_state.resize(clients.size());
  for (uint32_t c = 0; c < clients.size(); ++c) view.after_state[c] = get_state(c);
  for (const auto& [type, keys] : txn.changed) {
    uint32_t t = type;
    uint32_t ti = types[t]->item;
    if (ti != NONE && items[ti].deleted()) continue;
    // Each changed type also marks the types around it, up to the root.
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
  // These hooks run while deleted content is still present, so an item they mark as kept escapes
  // the collection below.
  for (size_t h = 0; h < hooks.size(); ++h)
    if (hooks[h].before_gc) hooks[h].before_gc(view);

  DeleteSet& ds = txn.ds;
  if (gc) {
    for (auto& [client, dels] : ds.clients) {
      for (size_t di = dels.size(); di-- > 0;) {
        const Range d = dels[di];
        uint64_t end = static_cast<uint64_t>(d.clock) + d.len;
        auto& structs = clients[client].structs;
        // The range may begin inside a struct, and find_index gives the one covering its first
        // clock.
        for (size_t si = find_index(client, d.clock); si < structs.size() && items[structs[si]].id.clock < end; ++si) {
          uint32_t idx = structs[si];
          Item& it = items[idx];
          if (!it.is_gc() && it.deleted() && !it.keep()) gc_item(idx, false);
        }
      }
    }
  }
  for (auto& [client, dels] : ds.clients) {
    for (size_t di = dels.size(); di-- > 0;) {
      const Range d = dels[di];
      auto& structs = clients[client].structs;
      // Starts one struct to the right of the range, since that neighbour may now join with the
      // range's last struct; the minimum stops this at the end of the list.
      size_t most_right = std::min(structs.size() - 1, 1 + find_index(client, d.clock + d.len - 1));
      for (size_t si = most_right; si > 0 && items[structs[si]].id.clock >= d.clock;) {
        size_t m = try_merge_with_lefts(client, si);
        // After `m` joins the surviving struct is at si - m and already failed against its left
        // neighbour, so the next candidate is one further: from 5 with 2 joins, on to 2. The test
        // keeps the unsigned position from wrapping.
        if (si < 1 + m) break;
        si -= 1 + m;
      }
    }
  }
  for (uint32_t c = 0; c < view.after_state.size(); ++c) {
    uint32_t before = txn.before(c);
    if (before != view.after_state[c]) {
      auto& structs = clients[c].structs;
      // Begins at the struct covering the first new clock, so new structs can also join the last
      // old one. Position 0 has no left neighbour, hence the minimum of 1.
      size_t first = std::max<size_t>(find_index(c, before), 1);
      for (size_t i = structs.size() - 1; i >= first;) {
        size_t m = try_merge_with_lefts(c, i);
        if (i < first + 1 + m) break;
        i -= 1 + m;
      }
    }
  }
  // Ids are stored instead of indices because the passes above may have freed the item; find_index
  // then finds whatever struct covers that clock now.
  for (size_t i = txn.merge_structs.size(); i-- > 0;) {
    Id id = txn.merge_structs[i];
    auto& structs = clients[id.client].structs;
    size_t pos = find_index(id.client, id.clock);
    if (pos + 1 < structs.size()) {
      // More than one join means the right neighbour went into this struct and this struct into
      // its own left, so there is nothing more to try.
      if (try_merge_with_lefts(id.client, pos + 1) > 1) continue;
    }
    if (pos > 0) try_merge_with_lefts(id.client, pos);
  }
  // A peer wrote structs under this document's own client id: two writers share it, so this
  // one moves to a fresh id before its next edit.
  if (txn.remote) {
    auto own = find_client(client_id);
    if (own && view.after_state.size() > *own && view.after_state[*own] != txn.before(*own)) client_id = random_client_id();
  }
  // The origin is copied out and `txn` is reset before the late hooks run, so they see a closed
  // transaction and can begin another.
  std::optional<std::string> origin = txn.origin.text;
  txn = TxnState{};
  if (!summary_out.empty()) {
    for (size_t h = 0; h < hooks.size(); ++h)
      if (hooks[h].after) hooks[h].after(summary_out, origin);
  }
  return summary_out;
}

// ---------------------------------------------------------------------------------------------
// Integration

void Store::integrate(uint32_t idx, uint32_t offset) {
  // The first `offset` units are already in the store and are cut off. An item at 10 with length 5
  // and offset 2 becomes 12 with length 3, attached after the unit at clock 11.
  if (offset > 0) {
    Item& it = items[idx];
    it.id.clock += offset;
    uint32_t left = get_item_clean_end(Id{it.id.client, it.id.clock - 1});
    // Fetched again because get_item_clean_end may have split an item and grown `items`.
    Item& it2 = items[idx];
    it2.left = left;
    it2.origin = items[left].last_id();
    it2.flags |= F_ORIGIN;
    Item tmp;
    splice_content(it2, offset, tmp);
    it2.kind = tmp.kind;
    it2.value = std::move(tmp.value);
    it2.extra = std::move(tmp.extra);
    it2.length -= offset;
    // A collected left neighbour has no place in a list, so this item has none either and is
    // collected below.
    if (items[left].is_gc()) it2.parent = NONE;
  }
  Item* self = &items[idx];
  // Without a parent the item cannot be placed, but it still occupies its clock range as a
  // collected struct, so the client's clocks stay without gaps.
  if (self->parent == NONE) {
    self->kind = CKind::GC;
    self->value = Value();
    self->extra.reset();
    self->parent_sub = nullptr;
    self->left = self->right = NONE;
    self->flags = 0;
    push_struct(idx);
    return;
  }
  TypeData& parent = *types[self->parent];
  uint32_t left = self->left;
  uint32_t right = self->right;
  // The map holds the rightmost item of a key, so the head of that key's chain is found by walking
  // left.
  auto leftmost_of_key = [&](const std::string* sub) -> uint32_t {
    auto it = parent.map.find(*sub);
    uint32_t o = it == parent.map.end() ? NONE : it->second;
    while (o != NONE && items[o].left != NONE) o = items[o].left;
    return o;
  };
  // A scan is needed only when other items may stand between the intended neighbours. If left and
  // right are still adjacent, the position is already decided.
  if ((left == NONE && (right == NONE || items[right].left != NONE)) || (left != NONE && items[left].right != right)) {
    uint32_t o;
    if (left != NONE) o = items[left].right;
    else if (self->parent_sub) o = leftmost_of_key(self->parent_sub);
    else o = parent.start;
    // The sets are reused between calls to save allocations, which is why they are cleared first.
    // `before_origin` holds all items passed in this scan, `conflicting` only those passed since
    // `left` last moved.
    static thread_local std::unordered_set<uint32_t> conflicting, before_origin;
    conflicting.clear();
    before_origin.clear();
    const bool has_origin = self->has_origin();
    const bool has_rorigin = self->has_right_origin();
    while (o != NONE && o != right) {
      before_origin.insert(o);
      conflicting.insert(o);
      const Item& oi = items[o];
      bool same_origin = has_origin == oi.has_origin() && (!has_origin || self->origin == oi.origin);
      if (same_origin) {
        // Items with the same origin are ordered by real client id, not by the local index, which
        // depends on arrival order. With ids 3 and 7 and equal right origins, 7 arriving second
        // moves past 3, and 3 arriving second stops before 7: both orders give 3, 7.
        if (clients[oi.id.client].id < clients[self->id.client].id) {
          left = o;
          conflicting.clear();
        } else if (has_rorigin == oi.has_right_origin() && (!has_rorigin || self->right_origin == oi.right_origin)) {
          break;
        }
      } else if (oi.has_origin() && before_origin.count(find(oi.origin))) {
        // This item hangs on one that was passed. If that one is already left of the chosen
        // position, the new item goes after this one as well; if it is still in conflict, the
        // decision stays open.
        if (!conflicting.count(find(oi.origin))) {
          left = o;
          conflicting.clear();
        }
      } else {
        // This item's origin lies before the scanned stretch, so nothing from here on can belong
        // to the left of the new item.
        break;
      }
      o = items[o].right;
    }
    self->left = left;
  }
  if (self->left != NONE) {
    // The right link is taken from the list as it is now, not from what the caller set, since the
    // scan may have moved `left`.
    uint32_t r = items[self->left].right;
    self->right = r;
    items[self->left].right = idx;
  } else {
    uint32_t r;
    if (self->parent_sub) {
      r = leftmost_of_key(self->parent_sub);
    } else {
      r = parent.start;
      parent.start = idx;
    }
    self->right = r;
  }
  if (self->right != NONE) {
    items[self->right].left = idx;
  } else if (self->parent_sub) {
    // With nothing to its right the item becomes the value of its key, and the value it replaces
    // is deleted.
    parent.map[*self->parent_sub] = idx;
    if (self->left != NONE) delete_item(self->left);
  }
  push_struct(idx);
  // Fetched again after delete_item and push_struct.
  self = &items[idx];
  // Content that arrives already deleted goes straight into the delete set, and the flag makes the
  // delete_item call at the end return at once.
  if (self->kind == CKind::Deleted) {
    txn.ds.add(self->id.client, self->id.clock, self->length);
    self->flags |= F_DELETED;
  } else if (self->kind == CKind::Type && self->extra && self->extra->type == NONE) {
    auto t = std::make_unique<TypeData>();
    t->item = idx;
    t->type_ref = self->extra->type_ref;
    t->depth = static_cast<uint16_t>(types[self->parent]->depth + 1);
    self->extra->type = static_cast<uint32_t>(types.size());
    types.push_back(std::move(t));
  }
  add_changed(self->parent, self->parent_sub);
  uint32_t pitem = types[self->parent]->item;
  // An item under a deleted parent is deleted too, and so is a keyed item that did not end up
  // rightmost. This leaves one winner when several peers set the same key.
  if ((pitem != NONE && items[pitem].deleted()) || (self->parent_sub && self->right != NONE)) delete_item(idx);
}

// Marks the item and records its range, while its content stays until commit collects it. Calling
// it on a deleted item does nothing. The flag is set before the children are visited, so
// add_changed ignores their changes.
void Store::delete_item(uint32_t idx) {
  Item& it = items[idx];
  if (it.deleted()) return;
  it.flags |= F_DELETED;
  txn.ds.add(it.id.client, it.id.clock, it.length);
  add_changed(it.parent, it.parent_sub);
  if (it.kind == CKind::Type && it.extra && it.extra->type != NONE) {
    uint32_t t = it.extra->type;
    auto visit = [&](uint32_t x) {
      // Children deleted in an earlier transaction are not in this delete set, so they are queued
      // by id for commit to try joining them.
      if (!items[x].deleted()) delete_item(x);
      else if (items[x].id.clock < txn.before(items[x].id.client)) txn.merge_structs.push_back(items[x].id);
    };
    for (uint32_t x = types[t]->start; x != NONE; x = items[x].right) visit(x);
    std::vector<uint32_t> latest;
    for (const auto& [k, v] : types[t]->map)
      if (v != NONE) latest.push_back(v);
    for (uint32_t x : latest) visit(x);
    // The type is gone, so its own changes are dropped; the change is reported on its parent,
    // recorded above.
    txn.changed.erase(t);
  }
}

// Drops the content of a deleted item. With `parent_gcd` false it becomes a Deleted placeholder of
// the same length, still linked in its parent's list; with true it becomes a collected struct
// without a parent, as the list around it is going as well. Children are handled first, always
// with true.
void Store::gc_item(uint32_t idx, bool parent_gcd) {
  if (!items[idx].deleted() || items[idx].is_gc()) return;
  if (items[idx].kind == CKind::Type && items[idx].extra && items[idx].extra->type != NONE) {
    uint32_t t = items[idx].extra->type;
    for (uint32_t x = types[t]->start; x != NONE;) {
      uint32_t next = items[x].right;
      gc_item(x, true);
      x = next;
    }
    types[t]->start = NONE;
    std::vector<uint32_t> latest;
    for (const auto& [k, v] : types[t]->map)
      if (v != NONE) latest.push_back(v);
    for (uint32_t x : latest) {
      // Older values of a key hang to the left of the latest one and are reached only through this
      // chain.
      while (x != NONE) {
        uint32_t l = items[x].left;
        gc_item(x, true);
        x = l;
      }
    }
    // The keys stay with NONE as their value, which map_set and map_delete treat as having no
    // item.
    for (auto& [k, v] : types[t]->map) v = NONE;
  }
  Item& it = items[idx];
  it.value = Value();
  it.extra.reset();
  if (parent_gcd) {
    it.kind = CKind::GC;
    it.parent = NONE;
    it.parent_sub = nullptr;
  } else {
    it.kind = CKind::Deleted;
  }
}

// ---------------------------------------------------------------------------------------------
// Maps

void Store::map_set(uint32_t type, std::string_view key, Value value) {
  TypeData& t = *types[type];
  // The entry is created first because the item's `parent_sub` points at the key stored in the
  // map. The current value becomes the left neighbour, so integrate puts the new item after it and
  // deletes the old one.
  auto [mit, inserted] = t.map.try_emplace(std::string(key), NONE);
  uint32_t left = mit->second;
  uint32_t own = intern_client(client_id);
  uint32_t clock = get_state(own);
  uint32_t idx = new_item();
  Item& it = items[idx];
  it.id = Id{own, clock};
  it.length = 1;
  it.left = left;
  if (left != NONE) {
    it.origin = items[left].last_id();
    it.flags |= F_ORIGIN;
  }
  it.parent = type;
  it.parent_sub = &mit->first;
  // The kind is decided before the value is moved away. Binary content does not join with its
  // neighbours, while Any content may.
  it.kind = value.is_bytes() ? CKind::Binary : CKind::Any;
  it.flags |= F_COUNTABLE;
  it.value = std::move(value);
  integrate(idx, 0);
}

// Returns true only if a live value was removed. The deleted item stays as the key's entry, so a
// second call returns false and a later map_set still attaches to it.
bool Store::map_delete(uint32_t type, std::string_view key) {
  TypeData& t = *types[type];
  auto it = t.map.find(std::string(key));
  if (it == t.map.end() || it->second == NONE) return false;
  uint32_t idx = it->second;
  bool live = !items[idx].deleted();
  delete_item(idx);
  return live;
}

uint32_t Store::redo_item(uint32_t item, const std::unordered_set<uint32_t>& redo_items, const DeleteSet& items_to_delete,
                          const void* manager, const std::function<bool(Id)>& deleted_by_stacks) {
  (void)manager;
  // An item is redone once; later calls return the existing copy.
  if (items[item].has_redone()) return get_item_clean_start(items[item].redone);
  uint32_t parent_type = items[item].parent;
  uint32_t parent_item = types[parent_type]->item;
  if (parent_item != NONE && items[parent_item].deleted()) {
    // A deleted parent has to come back first, which is possible only if it was redone already or
    // is itself in `redo_items`. Otherwise the item has nowhere to go and NONE is returned.
    if (!items[parent_item].has_redone() &&
        (!redo_items.count(parent_item) || redo_item(parent_item, redo_items, items_to_delete, manager, deleted_by_stacks) == NONE))
      return NONE;
    while (items[parent_item].has_redone()) parent_item = get_item_clean_start(items[parent_item].redone);
  }
  if (parent_item != NONE) {
    const Item& pi = items[parent_item];
    if (pi.kind != CKind::Type || !pi.extra || pi.extra->type == NONE) return NONE;
    parent_type = pi.extra->type;
  }
  uint32_t left = NONE, right = NONE;
  const std::string* sub = items[item].parent_sub;
  auto parent_of = [&](uint32_t x) { return items[x].parent == NONE ? NONE : types[items[x].parent]->item; };
  if (!sub) {
    // The copy goes between the old left neighbour and the deleted original. Each side is traced
    // through its redone copies to one that lives in the current parent, and if there is none the
    // search moves one item outwards.
    left = items[item].left;
    right = item;
    while (left != NONE) {
      uint32_t trace = left;
      while (trace != NONE && parent_of(trace) != parent_item)
        trace = items[trace].has_redone() ? get_item_clean_start(items[trace].redone) : NONE;
      if (trace != NONE && parent_of(trace) == parent_item) {
        left = trace;
        break;
      }
      left = items[left].left;
    }
    while (right != NONE) {
      uint32_t trace = right;
      while (trace != NONE && parent_of(trace) != parent_item)
        trace = items[trace].has_redone() ? get_item_clean_start(items[trace].redone) : NONE;
      if (trace != NONE && parent_of(trace) == parent_item) {
        right = trace;
        break;
      }
      right = items[right].right;
    }
  } else {
    auto latest = [&]() -> uint32_t {
      auto& map = types[parent_type]->map;
      auto it = map.find(*sub);
      return it == map.end() ? NONE : it->second;
    };
    if (items[item].right != NONE) {
      left = item;
      while (left != NONE && items[left].right != NONE) {
        uint32_t r = items[left].right;
        // Newer values of the key may be passed if they were redone or are covered by the two
        // delete checks. Any other one blocks the way, and the redo gives up with NONE below
        // instead of overriding it.
        if (!(items[r].has_redone() || items_to_delete.contains(items[r].id) || deleted_by_stacks(items[r].id))) break;
        left = r;
        while (items[left].has_redone()) left = get_item_clean_start(items[left].redone);
      }
      if (left != NONE && items[left].right != NONE) return NONE;
    } else {
      left = latest();
    }
    if (left != NONE && parent_of(left) != parent_item) left = latest();
  }
  uint32_t own = intern_client(client_id);
  // Read only now, because redoing the parent above may have used clocks of this client.
  Id next{own, get_state(own)};
  uint32_t idx = new_item();
  Item& src = items[item];
  Item& it = items[idx];
  it.id = next;
  it.length = src.length;
  place_between(it, left, right);
  it.parent = parent_type;
  if (sub) {
    // The parent may be a different type than before, so the key pointer is taken from its map and
    // not from the original item.
    auto [mit, ins] = types[parent_type]->map.try_emplace(*sub, NONE);
    it.parent_sub = &mit->first;
  }
  it.kind = src.kind;
  if (countable(src.kind)) it.flags |= F_COUNTABLE;
  if (src.kind == CKind::Type) {
    // A copy of a shared type starts empty, as a fresh type of the same kind.
    it.extra = std::make_unique<Extra>();
    it.extra->type_ref = src.extra ? (src.extra->type != NONE ? types[src.extra->type]->type_ref : src.extra->type_ref) : 1;
    if (src.extra && !src.extra->strs.empty()) it.extra->strs = src.extra->strs;
  } else {
    it.value = src.value;
    if (src.extra) it.extra = std::make_unique<Extra>(*src.extra);
  }
  // Links the original to its copy, so later calls and the tracing above can follow it.
  items[item].redone = next;
  items[item].flags |= F_REDONE;
  // Needs the parent set above, since the flag also climbs to the items that contain the copy.
  keep_item(idx, true);
  integrate(idx, 0);
  return idx;
}

// Sets only the new item's side; integrate links the neighbours. The origin is the last unit of
// `left` and the right origin the first unit of `right`: a left item at 4 with length 3 gives
// clock 6, and a right item at 9 gives 9.
void Store::place_between(Item& it, uint32_t left, uint32_t right) const {
  it.left = left;
  it.right = right;
  if (left != NONE) {
    it.origin = items[left].last_id();
    it.flags |= F_ORIGIN;
  }
  if (right != NONE) {
    it.right_origin = items[right].id;
    it.flags |= F_RORIGIN;
  }
}

}  // namespace platform::crdt::detail
