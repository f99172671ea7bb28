// Operations on shared types: setting and removing map entries, and re-inserting an undone
// item next to where it was (redo).
#include <algorithm>
#include <cassert>

#include "platform/src/crdt/store.hpp"

namespace platform::crdt::detail {

// Earlier values of a key stay in its chain: the new item goes to the right of the current last
// one, and integrate then points the slot at it and deletes its predecessor.
void Store::map_set(uint32_t type, std::string_view key, Value value) {
  TypeData& t = *types[type];
  // An existing slot is left as it is; a new one starts at NONE, which means the key has no item
  // yet.
  auto [mit, inserted] = t.map.try_emplace(key, NONE);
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
  it.parent_sub = mit;
  // The kind has to be chosen before value is moved from below.
  it.kind = value.is_bytes() ? CKind::Binary : CKind::Any;
  it.flags |= F_COUNTABLE;
  it.value = std::move(value);
  integrate(idx, 0);
}

// Returns true only if a live entry was removed. The slot keeps pointing at the deleted item, so a
// later map_set still finds its left neighbour there.
bool Store::map_delete(uint32_t type, std::string_view key) {
  TypeData& t = *types[type];
  auto* it = t.map.find(key);
  if (!it || it->second == NONE) return false;
  uint32_t idx = it->second;
  // Read first, because delete_item sets the flag this tests.
  bool live = !items[idx].deleted();
  delete_item(idx);
  return live;
}

// Makes a new item with the content of an undone one and returns its index, or NONE when it can't
// be placed. The old item stays deleted and records the copy's id in redone.
uint32_t Store::redo_item(uint32_t item, const std::unordered_set<uint32_t>& redo_items,
                          const DeleteSet& items_to_delete, const void* manager,
                          const std::function<bool(Id)>& deleted_by_stacks) {
  (void)manager;
  // A second call for the same item finds the first copy instead of making another.
  if (items[item].has_redone()) return get_item_clean_start(items[item].redone);
  uint32_t parent_type = items[item].parent;
  uint32_t parent_item = types[parent_type]->item;
  // A copy can't live in a deleted parent, so the parent is redone first, which succeeds only if
  // it is in redo_items or already has a copy. The loop then follows the copies to the newest.
  if (parent_item != NONE && items[parent_item].deleted()) {
    if (!items[parent_item].has_redone() &&
        (!redo_items.count(parent_item) ||
         redo_item(parent_item, redo_items, items_to_delete, manager, deleted_by_stacks) == NONE))
      return NONE;
    while (items[parent_item].has_redone()) parent_item = get_item_clean_start(items[parent_item].redone);
  }
  // A parent without an item has no copy to switch to, so parent_type stays as it was.
  if (parent_item != NONE) {
    const Item& pi = items[parent_item];
    if (pi.kind != CKind::Type || !pi.extra || pi.extra->type == NONE) return NONE;
    parent_type = pi.extra->type;
  }
  uint32_t left = NONE, right = NONE;
  const std::string* sub = items[item].sub_key();
  auto parent_of = [&](uint32_t x) { return items[x].parent == NONE ? NONE : types[items[x].parent]->item; };
  if (!sub) {
    // The nearest neighbour on each side that lives in the parent now, following redone
    // copies of neighbours that were themselves undone and redone.
    auto nearest = [&](uint32_t from, uint32_t Item::*next) {
      while (from != NONE) {
        uint32_t trace = from;
        while (trace != NONE && parent_of(trace) != parent_item)
          trace = items[trace].has_redone() ? get_item_clean_start(items[trace].redone) : NONE;
        if (trace != NONE && parent_of(trace) == parent_item) return trace;
        from = items[from].*next;
      }
      return NONE;
    };
    left = nearest(items[item].left, &Item::left);
    // The search starts at the item itself, which is still in the list though deleted. With
    // siblings A, X, B and X undone, left is A and right is X, giving A, X', X, B.
    right = nearest(item, &Item::right);
  } else {
    auto latest = [&]() -> uint32_t {
      auto& map = types[parent_type]->map;
      auto* it = map.find(*sub);
      return it ? it->second : NONE;
    };
    // Something was written to this key after the item. The walk passes over successors that were
    // redone or are being undone, and stops at the first other one.
    if (items[item].right != NONE) {
      left = item;
      while (left != NONE && items[left].right != NONE) {
        uint32_t r = items[left].right;
        if (!(items[r].has_redone() || items_to_delete.contains(items[r].id) || deleted_by_stacks(items[r].id))) break;
        left = r;
        while (items[left].has_redone()) left = get_item_clean_start(items[left].redone);
      }
      // A later value that is not being undone still stands, so the redo gives way to it.
      if (left != NONE && items[left].right != NONE) return NONE;
    } else {
      left = latest();
    }
    // The walk may have ended in the old parent's chain; the copy must join the chain of the
    // present one.
    if (left != NONE && parent_of(left) != parent_item) left = latest();
  }
  uint32_t own = intern_client(client_id);
  // Taken after the parent's redo, since that copy uses up a clock of the same client.
  Id next{own, get_state(own)};
  uint32_t idx = new_item();
  Item& src = items[item];
  Item& it = items[idx];
  it.id = next;
  it.length = src.length;
  place_between(it, left, right);
  it.parent = parent_type;
  if (sub) {
    auto [mit, ins] = types[parent_type]->map.try_emplace(*sub, NONE);
    it.parent_sub = mit;
  }
  it.kind = src.kind;
  if (countable(src.kind)) it.flags |= F_COUNTABLE;
  if (src.kind == CKind::Type) {
    // A copy of a shared type starts empty, as a fresh type of the same kind.
    it.extra = std::make_unique<Extra>();
    // The type ref comes from the TypeData if there is one, else from the stored content.
    // integrate creates the copy's own TypeData.
    it.extra->type_ref =
        src.extra ? (src.extra->type != NONE ? types[src.extra->type]->type_ref : src.extra->type_ref) : 1;
    if (src.extra && !src.extra->strs.empty()) it.extra->strs = src.extra->strs;
  } else {
    it.value = src.value;
    if (src.extra) it.extra = std::make_unique<Extra>(*src.extra);
  }
  // The link is stored as an id, which is looked up again with get_item_clean_start whenever it is
  // followed.
  items[item].redone = next;
  items[item].flags |= F_REDONE;
  keep_item(idx, true);
  integrate(idx, 0);
  return idx;
}

// Sets the current neighbours and the lasting origins together. The origin is the last id of the
// left item, the right origin the first id of the right one: a left item at clock 4 with length 3
// gives origin clock 6.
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
