// Integration of an item among its concurrent siblings, deletion, garbage collection and
// the delete sets that record deletions. The conflict rules are those of the peers, so that
// every replica puts concurrent inserts in the same order.
#include <algorithm>
#include <cassert>

#include "platform/src/crdt/store.hpp"

namespace platform::crdt::detail {

void DeleteSet::sort_and_merge() {
  for (auto& [client, dels] : clients) sort_and_join(dels, &Range::clock, &Range::len);
}

bool DeleteSet::contains(Id id) const {
  const auto* found = find(id.client);
  if (!found) return false;
  const auto& dels = *found;
  auto pos =
      std::upper_bound(dels.begin(), dels.end(), id.clock, [](uint32_t c, const Range& r) { return c < r.clock; });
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

void Store::integrate(uint32_t idx, uint32_t offset) {
  if (offset > 0) {
    Item& it = items[idx];
    it.id.clock += offset;
    uint32_t left = get_item_clean_end(Id{it.id.client, it.id.clock - 1});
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
    if (items[left].is_gc()) it2.parent = NONE;
  }
  Item* self = &items[idx];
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
  auto leftmost_of_key = [&](const MapSlot* sub) -> uint32_t {
    uint32_t o = sub->second;
    while (o != NONE && items[o].left != NONE) o = items[o].left;
    return o;
  };
  // Other items were inserted between the origins since this item was made (the left origin's
  // right neighbour is not the right origin any more): this item is concurrent with them and
  // must take the same place among them on every replica, whatever order they arrived in.
  if ((left == NONE && (right == NONE || items[right].left != NONE)) || (left != NONE && items[left].right != right)) {
    // Walk the items between the two origins, from left to right. `left` ends as the last item
    // this one must follow.
    uint32_t o;
    if (left != NONE)
      o = items[left].right;
    else if (self->parent_sub)
      o = leftmost_of_key(self->parent_sub);
    else
      o = parent.start;
    // `before_origin`: every item walked so far, all of which lie left of this item's possible
    // places. `conflicting`: the items walked since `left` last moved; one of them may still
    // turn out to precede this item.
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
        // Two items inserted at the same place: the lower client id goes first. Ties on both
        // origins end the walk (this item goes before `o`); a sibling with another right origin
        // reaches further, so the walk goes on past it without settling.
        if (clients[oi.id.client].id < clients[self->id.client].id) {
          left = o;
          conflicting.clear();
        } else if (has_rorigin == oi.has_right_origin() && (!has_rorigin || self->right_origin == oi.right_origin)) {
          break;
        }
      } else if (oi.has_origin() && before_origin.count(find(oi.origin))) {
        // `o` was inserted to the right of an item already walked, so it belongs to a run that
        // started inside this item's range. Unless its origin is among the items still in
        // doubt, the whole run up to `o` precedes this item.
        if (!conflicting.count(find(oi.origin))) {
          left = o;
          conflicting.clear();
        }
      } else {
        // `o`'s origin lies left of this item's origin: `o` and everything after it were
        // inserted outside the range this item was made in, so this item goes before them.
        break;
      }
      o = items[o].right;
    }
    self->left = left;
  }
  if (self->left != NONE) {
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
    self->parent_sub->second = idx;
    if (self->left != NONE) delete_item(self->left);
  }
  push_struct(idx);
  self = &items[idx];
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
  add_changed(self->parent, self->sub_key());
  uint32_t pitem = types[self->parent]->item;
  if ((pitem != NONE && items[pitem].deleted()) || (self->parent_sub && self->right != NONE)) delete_item(idx);
}

void Store::delete_item(uint32_t idx) {
  Item& it = items[idx];
  if (it.deleted()) return;
  it.flags |= F_DELETED;
  txn.ds.add(it.id.client, it.id.clock, it.length);
  add_changed(it.parent, it.sub_key());
  if (it.kind == CKind::Type && it.extra && it.extra->type != NONE) {
    uint32_t t = it.extra->type;
    auto visit = [&](uint32_t x) {
      if (!items[x].deleted())
        delete_item(x);
      else if (items[x].id.clock < before(items[x].id.client))
        txn.merge_structs.push_back(items[x].id);
    };
    for (uint32_t x = types[t]->start; x != NONE; x = items[x].right) visit(x);
    std::vector<uint32_t> latest;
    for (const auto& [k, v] : types[t]->map)
      if (v != NONE) latest.push_back(v);
    for (uint32_t x : latest) visit(x);
    txn.changed.erase(t);
    if (txn.last_changed_type == t) txn.last_changed_type = NONE;
  }
}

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
      while (x != NONE) {
        uint32_t l = items[x].left;
        gc_item(x, true);
        x = l;
      }
    }
    for (auto& [k, v] : types[t]->map) v = NONE;
  }
  Item& it = items[idx];
  it.value = Value();
  it.extra.reset();
  if (parent_gcd) {
    it.kind = CKind::GC;
    clients[it.id.client].may_merge = true;
    it.parent = NONE;
    it.parent_sub = nullptr;
  } else {
    it.kind = CKind::Deleted;
  }
}

}  // namespace platform::crdt::detail
