// Updates combined without a document: merging several into one and cutting one down to what
// a peer lacks (written back to bytes in flat_update_write.cpp). Structs that wait for their dependencies are kept in
// this form, and every encoding of the document appends them, so the steps follow the peers' own (the order of clients,
// where an overlap is cut, how a gap is bridged), which decides the bytes.
#include <algorithm>

#include "platform/src/crdt/store.hpp"

namespace platform::crdt::detail {

DecStruct DecStruct::clone() const {
  DecStruct c;
  c.kind = kind;
  c.client = client;
  c.clock = clock;
  c.length = length;
  c.has_origin = has_origin;
  c.has_right_origin = has_right_origin;
  c.origin = origin;
  c.right_origin = right_origin;
  c.parent_kind = parent_kind;
  c.parent_name = parent_name;
  c.parent_id = parent_id;
  c.has_sub = has_sub;
  if (has_sub) c.own_sub(sub);
  c.sub_hash = sub_hash;
  c.value = value;
  if (extra) c.extra = std::make_unique<Extra>(*extra);
  return c;
}

DecStruct DecStruct::slice(uint64_t diff) {
  DecStruct r;
  r.kind = kind;
  r.client = client;
  r.clock = clock + diff;
  r.length = length - diff;
  if (!is_item()) return r;
  // The right part starts right after the left one, and keeps where the left one ends.
  r.has_origin = true;
  r.origin = RawId{client, clock + diff - 1};
  r.has_right_origin = has_right_origin;
  r.right_origin = right_origin;
  r.parent_kind = parent_kind;
  r.parent_name = parent_name;
  r.parent_id = parent_id;
  r.has_sub = has_sub;
  if (has_sub) r.own_sub(sub);
  r.sub_hash = sub_hash;
  splice_content(kind, value, extra, static_cast<uint32_t>(diff), r.value, r.extra);
  length = diff;
  return r;
}

namespace {

// Deleted ranges joined per client: sorted, overlapping and touching ranges merged, clients
// highest first.
DeleteList join_deletes(const std::vector<const DeleteList*>& lists) {
  std::map<uint64_t, std::vector<std::pair<uint64_t, uint64_t>>, std::greater<>> by_client;
  for (const DeleteList* l : lists)
    for (const auto& [client, ranges] : *l) {
      auto& out = by_client[client];
      out.insert(out.end(), ranges.begin(), ranges.end());
    }
  DeleteList joined;
  for (auto& [client, ranges] : by_client) {
    sort_and_join(ranges, &std::pair<uint64_t, uint64_t>::first, &std::pair<uint64_t, uint64_t>::second);
    if (!ranges.empty()) joined.emplace_back(client, std::move(ranges));
  }
  return joined;
}

// The order of two updates' next structs when merging: higher clients first, then lower
// clocks. At one clock, an item and a collected struct each claim to go first (the peers'
// comparison says so both ways round), so which one is kept depends on the sort itself.
int compare_heads(const DecStruct& a, const DecStruct& b) {
  if (a.client != b.client) return a.client > b.client ? -1 : 1;
  if (a.clock != b.clock) return a.clock < b.clock ? -1 : 1;
  auto group = [](const DecStruct& s) { return s.kind == CKind::Skip ? 2 : s.kind == CKind::GC ? 1 : 0; };
  if (group(a) == group(b)) return 0;
  return a.kind == CKind::Skip ? 1 : -1;
}

// The sort of the JavaScript engine the peers run on, for arrays shorter than 64 (its shortest
// merged run): the leading run found, reversed when it descends, the rest put in by binary
// insertion. Given the comparison above, its result decides which of two structs at one clock
// an encoding keeps (the later update's, for two updates), so it is followed step by step.
// The merges here join at most three updates.
template <class T, class Compare>
void engine_sort(std::vector<T>& v, Compare cmp) {
  const size_t n = v.size();
  if (n < 2) return;
  size_t run = 2;
  const bool descending = cmp(v[1], v[0]) < 0;
  for (size_t i = 2; i < n; ++i) {
    int order = cmp(v[i], v[i - 1]);
    if (descending ? order >= 0 : order < 0) break;
    ++run;
  }
  if (descending) std::reverse(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(run));
  for (size_t start = run; start < n; ++start) {
    T pivot = v[start];
    size_t left = 0, right = start;
    while (left < right) {
      size_t mid = left + ((right - left) >> 1);
      if (cmp(pivot, v[mid]) < 0)
        right = mid;
      else
        left = mid + 1;
    }
    for (size_t p = start; p > left; --p) v[p] = v[p - 1];
    v[left] = pivot;
  }
}

}  // namespace

FlatUpdate merge_updates(std::vector<FlatUpdate> updates) {
  if (updates.size() == 1) return std::move(updates[0]);
  // One reader per update, past its skips.
  struct Reader {
    std::vector<DecStruct>* v;
    size_t i;
    DecStruct* curr() { return i < v->size() ? &(*v)[i] : nullptr; }
    DecStruct* next() {
      ++i;
      while (i < v->size() && (*v)[i].kind == CKind::Skip) ++i;
      return curr();
    }
  };
  std::vector<Reader> readers;
  for (auto& u : updates) {
    Reader r{&u.structs, 0};
    while (r.i < r.v->size() && (*r.v)[r.i].kind == CKind::Skip) ++r.i;
    readers.push_back(r);
  }
  FlatUpdate out;
  std::optional<DecStruct> cw;  // the struct about to be written, which may still grow
  auto end_of = [](const DecStruct& s) { return s.clock + s.length; };
  auto flush = [&]() { out.structs.push_back(std::move(*cw)); };
  // Adjacent collected ranges join; items never do here.
  auto merge_into = [](DecStruct& l, const DecStruct& r) {
    if (l.kind != r.kind || l.is_item()) return false;
    l.length += r.length;
    return true;
  };
  while (true) {
    // Higher clients first, then lower clocks.
    std::erase_if(readers, [](Reader& r) { return r.curr() == nullptr; });
    engine_sort(readers, [](const Reader& a, const Reader& b) { return compare_heads((*a.v)[a.i], (*b.v)[b.i]); });
    if (readers.empty()) break;
    Reader& rd = readers[0];
    const uint64_t first_client = rd.curr()->client;
    if (cw) {
      DecStruct* curr = rd.curr();
      bool iterated = false;
      // Skip what was written already (higher clients come first).
      while (curr && end_of(*curr) <= end_of(*cw) && curr->client >= cw->client) {
        curr = rd.next();
        iterated = true;
      }
      if (!curr || curr->client != first_client || (iterated && curr->clock > end_of(*cw))) continue;
      if (first_client != cw->client) {
        flush();
        cw = std::move(*curr);
        rd.next();
      } else if (end_of(*cw) < curr->clock) {
        // A gap: bridged by a skip, or a skip already written grows over it.
        if (cw->kind == CKind::Skip) {
          cw->length = end_of(*curr) - cw->clock;
        } else {
          uint64_t gap_start = end_of(*cw);
          flush();
          DecStruct skip;
          skip.kind = CKind::Skip;
          skip.client = first_client;
          skip.clock = gap_start;
          skip.length = curr->clock - gap_start;
          cw = std::move(skip);
        }
      } else {
        uint64_t diff = end_of(*cw) - curr->clock;
        std::optional<DecStruct> sliced;
        if (diff > 0) {
          if (cw->kind == CKind::Skip)
            cw->length -= diff;  // keep the struct that holds content
          else
            sliced = curr->slice(diff);
        }
        DecStruct& c = sliced ? *sliced : *curr;
        if (!merge_into(*cw, c)) {
          flush();
          cw = std::move(c);
          rd.next();
        }
      }
    } else {
      cw = std::move(*rd.curr());
      rd.next();
    }
    for (DecStruct* nx = rd.curr();
         nx && nx->client == first_client && nx->clock == end_of(*cw) && nx->kind != CKind::Skip; nx = rd.next()) {
      flush();
      cw = std::move(*nx);
    }
  }
  if (cw) flush();
  std::vector<const DeleteList*> lists;
  for (const auto& u : updates) lists.push_back(&u.deletes);
  out.deletes = join_deletes(lists);
  return out;
}

FlatUpdate diff_update(FlatUpdate u, const StateVector& sv) {
  FlatUpdate out;
  auto& s = u.structs;
  for (size_t i = 0; i < s.size();) {
    const uint64_t client = s[i].client;
    const uint64_t known = sv.get(client);
    if (s[i].kind == CKind::Skip) {  // never the first struct written
      ++i;
      continue;
    }
    if (s[i].clock + s[i].length > known) {
      uint64_t offset = known > s[i].clock ? known - s[i].clock : 0;
      out.structs.push_back(offset > 0 ? s[i].slice(offset) : std::move(s[i]));
      for (++i; i < s.size() && s[i].client == client; ++i) out.structs.push_back(std::move(s[i]));
    } else {
      while (i < s.size() && s[i].client == client && s[i].clock + s[i].length <= known) ++i;
    }
  }
  out.deletes = std::move(u.deletes);
  return out;
}

}  // namespace platform::crdt::detail
