// The integration of a received version-1 update: its structs with pending ones held until their
// dependencies come, and its delete set. The bytes are read in update_read.cpp, the writing side is
// in update_write.cpp.
#include <algorithm>
#include <deque>

#include "platform/src/crdt/store.hpp"

namespace platform::crdt::detail {

namespace {
bool it_kind_is_type(CKind k) { return k == CKind::Type; }
}  // namespace

uint64_t ClockOverlay::get(uint64_t client) const {
  for (size_t k = 0; k < n_few; ++k)
    if (few[k].first == client) return few[k].second;
  if (moved.empty()) return store.get_state_raw(client);
  auto i = index.find(client);
  return i ? moved[*i] : store.get_state_raw(client);
}

void Store::cut_at_origins(const DecStruct& s) {
  if (s.has_origin) left_origin_item(s);
  if (s.has_right_origin)
    get_item_clean_start(Id{*find_client(s.right_origin.client), static_cast<uint32_t>(s.right_origin.clock)});
}

// Resolves a decoded struct into an item of the store and integrates it. Its plan made sure
// that every clock it refers to is held.
void Store::integrate_decoded(DecStruct& s, uint64_t offset, uint32_t client) {
  if (client == NONE) client = intern_client(s.client);
  if (s.kind == CKind::GC) {
    uint32_t idx = new_item();
    Item& it = items[idx];
    it.kind = CKind::GC;
    it.id = Id{client, static_cast<uint32_t>(s.clock + offset)};
    it.length = static_cast<uint32_t>(s.length - offset);
    push_struct(idx);
    return;
  }
  uint32_t idx = new_item();
  {
    Item& it = items[idx];
    it.id = Id{client, static_cast<uint32_t>(s.clock)};
    it.length = static_cast<uint32_t>(s.length);
    it.kind = s.kind;
    it.value = std::move(s.value);
    it.extra = std::move(s.extra);
    if (countable(s.kind)) it.flags |= F_COUNTABLE;
  }
  uint32_t left = NONE, right = NONE, parent = NONE;
  MapSlot* sub = nullptr;
  if (s.has_origin) left = left_origin_item(s);
  if (s.has_right_origin)
    right = get_item_clean_start(Id{*find_client(s.right_origin.client), static_cast<uint32_t>(s.right_origin.clock)});
  bool gc_neighbour = (left != NONE && items[left].is_gc()) || (right != NONE && items[right].is_gc());
  if (gc_neighbour) {
    parent = NONE;
  } else if (s.parent_kind == 0) {
    uint32_t from = left != NONE ? left : right;
    if (from != NONE) {
      parent = items[from].parent;
      sub = items[from].parent_sub;
    }
  } else if (s.parent_kind == 1) {
    parent = s.root != NONE ? s.root : root_type(s.parent_name);
  } else {
    uint32_t p = find(Id{*find_client(s.parent_id.client), static_cast<uint32_t>(s.parent_id.clock)});
    const Item& pi = items[p];
    if (!pi.is_gc() && pi.kind == CKind::Type && pi.extra && pi.extra->type != NONE) parent = pi.extra->type;
  }
  if (parent != NONE && it_kind_is_type(s.kind) && types[parent]->depth + 1 > kMaxTypeDepth) parent = NONE;
  if (parent != NONE && s.parent_kind != 0 && s.has_sub) {
    sub = types[parent]->map.try_emplace(s.sub, NONE, s.sub_hash).first;
  }
  Item& it = items[idx];
  place_between(it, left, right);
  it.parent = parent;
  it.parent_sub = sub;
  integrate(idx, static_cast<uint32_t>(offset));
}

base::Result<void> Store::plan_structs(ClientGroups& refs_in, ClockOverlay& clocks, IntegrationPlan& plan) const {
  // One reader per client of the update. `gone` marks a client whose remaining structs were
  // moved to the rest.
  struct Target {
    uint64_t client = 0;
    // The client's structs, held here rather than behind a pointer to the update's list: the
    // plan jumps between thousands of clients, and each jump would load one more line.
    DecStruct* refs = nullptr;
    uint32_t size = 0;
    uint32_t i = 0;
    bool gone = false;
    bool state_known = false;
    uint64_t state = 0;  // the client's next clock, as the plan goes on
    bool has_next() const { return !gone && i < size; }
  };
  if (refs_in.empty()) return base::ok();
  size_t total = 0;
  for (const auto& [client, list] : refs_in) total += list.size();
  plan.steps.reserve(plan.steps.size() + total);
  // The readers and their order are kept from one update to the next on this thread: a text
  // typed a character an update would allocate both for every character.
  static thread_local std::vector<Target> targets;
  targets.assign(refs_in.size(), Target{});
  // Client -> index in `targets`, for an update of more than a few clients; a few are searched.
  constexpr size_t kFewTargets = 8;
  const bool few_targets = refs_in.size() <= kFewTargets;
  ClientIndex target_of;
  if (!few_targets) target_of.reserve(refs_in.size());
  static thread_local std::vector<uint32_t> ids;  // indices in `targets`, ascending clients; the highest is taken first
  ids.clear();
  ids.reserve(refs_in.size());
  for (size_t k = 0; k < refs_in.size(); ++k) {
    targets[k].client = refs_in[k].first;
    targets[k].refs = refs_in[k].second.data();
    targets[k].size = static_cast<uint32_t>(refs_in[k].second.size());
    if (!few_targets) target_of.try_emplace(refs_in[k].first, static_cast<uint32_t>(k));
    ids.push_back(static_cast<uint32_t>(k));
  }
  auto find_target = [&](uint64_t client) -> Target* {
    if (few_targets) {
      for (Target& t : targets)
        if (t.client == client) return &t;
      return nullptr;
    }
    auto k = target_of.find(client);
    return k ? &targets[*k] : nullptr;
  };
  auto next_target = [&]() -> Target* {
    while (!ids.empty()) {
      Target& t = targets[ids.back()];
      if (t.has_next()) return &t;
      ids.pop_back();
    }
    return nullptr;
  };
  // Clocks of the update's own clients are kept with their readers while the plan goes on, and
  // handed to `clocks` at its end.
  auto state_of = [&](Target& t) -> uint64_t {
    if (!t.state_known) {
      t.state_known = true;
      t.state = clocks.get(t.client);
    }
    return t.state;
  };
  auto clock_of = [&](uint64_t client) -> uint64_t {
    Target* t = find_target(client);
    return t ? state_of(*t) : clocks.get(client);
  };
  // Takes a reader's next struct. The one after it, and the slot where the client its left
  // origin names is looked up, are fetched meanwhile: a whole state's origins name clients all
  // over the update.
  auto take = [&](Target* t) -> DecStruct* {
    DecStruct* s = &t->refs[t->i++];
    if (t->i + 1 < t->size) __builtin_prefetch(&t->refs[t->i + 1]);
    if (!few_targets && t->i < t->size && t->refs[t->i].has_origin) target_of.prefetch(t->refs[t->i].origin.client);
    return s;
  };
  Target* cur = next_target();
  if (!cur) return base::ok();
  auto update_missing = [&](uint64_t client, uint64_t clock) {
    auto it = plan.missing.find(client);
    if (it == plan.missing.end() || it->second > clock) plan.missing[client] = clock;
  };
  // Structs that cannot go in yet, per client: from the first one that waits to the end of
  // the client's structs in this update.
  std::map<uint64_t, std::vector<DecStruct>, std::greater<>> rest;
  // Structs put aside while a client they depend on goes first, each with its client's reader.
  std::vector<std::pair<DecStruct*, Target*>> stack;
  auto add_stack_to_rest = [&]() {
    for (auto [s, t] : stack) {
      uint64_t client = s->client;
      std::vector<DecStruct> out;
      if (!t->gone) {
        t->i--;  // the struct that could not be applied
        for (size_t k = t->i; k < t->size; ++k) out.push_back(t->refs[k].clone());
        t->gone = true;
      } else {
        out.push_back(s->clone());
      }
      rest[client] = std::move(out);
      const uint32_t index = static_cast<uint32_t>(t - targets.data());
      ids.erase(std::remove(ids.begin(), ids.end(), index), ids.end());
    }
    stack.clear();
  };
  Target* head_t = cur;
  DecStruct* head = take(cur);
  while (true) {
    if (head->kind != CKind::Skip) {
      uint64_t local = state_of(*head_t);
      if (local < head->clock) {
        // An earlier struct of the same client is missing.
        stack.emplace_back(head, head_t);
        update_missing(head->client, head->clock - 1);
        add_stack_to_rest();
      } else {
        uint64_t offset = local - head->clock;
        std::optional<uint64_t> missing;
        auto check = [&](bool has, const RawId& id) {
          if (!missing && has && id.client != head->client && id.clock >= clock_of(id.client)) missing = id.client;
        };
        check(head->has_origin, head->origin);
        check(head->has_right_origin, head->right_origin);
        check(head->parent_kind == 2, head->parent_id);
        if (missing) {
          // Go and integrate the client it depends on first, if this update holds it.
          stack.emplace_back(head, head_t);
          Target* dep = find_target(*missing);
          if (!dep || !dep->has_next()) {
            update_missing(*missing, clock_of(*missing));
            add_stack_to_rest();
          } else {
            head_t = dep;
            head = take(dep);
            continue;
          }
        } else {
          // The peers look up every clock an item refers to, at once for the other clients' and
          // here for its own: one its own client has not reached yet makes them fail.
          bool integrate = offset == 0 || offset < head->length;
          if (head->is_item()) {
            auto beyond = [&](bool has, const RawId& id) {
              return has && id.client == head->client && id.clock >= local;
            };
            if (beyond(head->has_origin, head->origin) || beyond(head->has_right_origin, head->right_origin) ||
                beyond(head->parent_kind == 2, head->parent_id))
              return base::err("The update refers to a clock of its own client that it does not hold.");
            plan.steps.push_back({head, offset, !integrate, head_t->size});
          } else if (integrate) {
            plan.steps.push_back({head, offset, false, head_t->size});
          }
          if (integrate) head_t->state = head->clock + head->length;
        }
      }
    }
    if (!stack.empty()) {
      std::tie(head, head_t) = stack.back();
      stack.pop_back();
    } else if (cur && cur->has_next()) {
      head_t = cur;
      head = take(cur);
    } else {
      cur = next_target();
      if (!cur) break;
      head_t = cur;
      head = take(cur);
    }
  }
  // A struct that must wait while it refers to a clock of its own client at or past its own
  // can never go in (no honest peer writes one). The peers keep it waiting, and fail on the
  // update that lets it in, dropping everything that waits; it is refused on arrival instead,
  // so that it cannot make later updates fail.
  for (const auto& [client, list] : rest)
    for (const auto& s : list) {
      auto ahead = [&](bool has, const RawId& id) { return has && id.client == s.client && id.clock >= s.clock; };
      if (s.is_item() && (ahead(s.has_origin, s.origin) || ahead(s.has_right_origin, s.right_origin) ||
                          ahead(s.parent_kind == 2, s.parent_id)))
        return base::err("The update refers to a clock of its own client that it does not hold.");
    }
  for (auto& [client, list] : rest)
    for (auto& s : list) plan.rest.structs.push_back(std::move(s));
  for (const Target& t : targets)
    if (t.state_known) clocks.set(t.client, t.state);
  return base::ok();
}

void Store::prefetch_origin(DecStruct& s, bool item) const {
  // The client's index is kept once found: a client's index never changes.
  if (s.origin_client == NONE) {
    auto found = find_client(s.origin.client);
    if (!found) return;
    s.origin_client = *found;
  }
  const std::optional<uint32_t> ci = s.origin_client;
  if (s.origin.clock >= get_state(*ci)) return;  // not integrated yet
  const ClientStructs& c = clients[*ci];
  if (!item) {
    __builtin_prefetch(c.clocks.data());
    __builtin_prefetch(c.structs.data());
    return;
  }
  s.origin_item = c.structs[find_index(*ci, static_cast<uint32_t>(s.origin.clock))];
  __builtin_prefetch(&items[s.origin_item].kind);
}

uint32_t Store::left_origin_item(const DecStruct& s) {
  const uint32_t client = s.origin_client != NONE ? s.origin_client : *find_client(s.origin.client);
  const auto clock = static_cast<uint32_t>(s.origin.clock);
  if (s.origin_item != NONE) {
    const Item& h = items[s.origin_item];
    const uint32_t last = h.id.clock + h.length - 1;
    if (!(h.flags & F_DEAD) && h.id.client == client && h.id.clock <= clock && clock <= last &&
        (clock == last || h.is_gc()))
      return s.origin_item;  // nothing to cut
  }
  return get_item_clean_end(Id{client, clock});
}

void Store::prefetch_deleted(uint32_t client, uint64_t clock) const {
  if (client < known_deleted.size() && !known_deleted[client].empty()) {
    __builtin_prefetch(known_deleted[client].data());
    return;
  }
  if (clock < get_state(client))
    __builtin_prefetch(&items[clients[client].structs[find_index(client, static_cast<uint32_t>(clock))]].kind);
}

void Store::apply_deletes(uint64_t raw, std::optional<uint32_t> ci,
                          std::span<const std::pair<uint64_t, uint64_t>> ranges,
                          std::map<uint64_t, std::vector<std::pair<uint64_t, uint64_t>>>& unapplied) {
  static const std::vector<Range> none;
  const std::vector<Range>& known = ci && *ci < known_deleted.size() ? known_deleted[*ci] : none;
  std::vector<Range> found;  // ranges of clocks all deleted already, not yet in `known`
  size_t p = 0;              // the first range of `known` that may hold the range at hand
  uint64_t last_clock = 0;
  for (size_t r = 0; r < ranges.size(); ++r) {
    const auto [clock, len] = ranges[r];
    uint64_t end = clock + len;
    uint64_t st = ci ? get_state(*ci) : 0;
    if (clock >= st) {
      unapplied[raw].emplace_back(clock, len);
      continue;
    }
    if (st < end) {
      unapplied[raw].emplace_back(st, end - st);
      end = st;
    }
    // The ranges come sorted from every honest peer; the search starts over on one that does not.
    if (clock < last_clock) p = 0;
    last_clock = clock;
    while (p < known.size() && static_cast<uint64_t>(known[p].clock) + known[p].len <= clock) ++p;
    if (p < known.size() && known[p].clock <= clock && end <= static_cast<uint64_t>(known[p].clock) + known[p].len)
      continue;
    uint32_t c = *ci;
    bool deleted_any = false;
    size_t index = find_index(c, static_cast<uint32_t>(clock));
    {
      uint32_t idx = clients[c].structs[index];
      if (!items[idx].deleted() && items[idx].id.clock < clock) {
        split_item(idx, static_cast<uint32_t>(clock - items[idx].id.clock));
        index++;
      }
    }
    // The clocks list tells where the range ends, so the item after it is not read.
    while (index < clients[c].structs.size() && clients[c].clocks[index] < end) {
      uint32_t idx = clients[c].structs[index++];
      if (!items[idx].deleted()) {
        if (end < static_cast<uint64_t>(items[idx].id.clock) + items[idx].length)
          split_item(idx, static_cast<uint32_t>(end - items[idx].id.clock));
        delete_item(idx);
        deleted_any = true;
      }
    }
    // Ranges that deleted something are remembered when they come again, so that applying a
    // whole state to a fresh document adds nothing here.
    if (!deleted_any && end > clock) found.push_back({static_cast<uint32_t>(clock), static_cast<uint32_t>(end - clock)});
  }
  if (!found.empty()) {
    if (known_deleted.size() <= *ci) known_deleted.resize(clients.size());
    auto& list = known_deleted[*ci];
    list.insert(list.end(), found.begin(), found.end());
    sort_and_join(list, &Range::clock, &Range::len);
  }
}

DeleteList Store::apply_delete_list(std::span<const DeleteRun> list) {
  // A delete set names thousands of clients, each in its own part of memory: the clients a few
  // places on are looked up, and their lists fetched, while one client's ranges are applied.
  const size_t n = list.size();
  std::vector<uint32_t> index(n, NONE);
  for (size_t j = 0; j < n; ++j) {
    if (j + 8 < n) client_index.prefetch(list[j + 8].client);
    if (auto ci = find_client(list[j].client)) index[j] = *ci;
  }
  std::map<uint64_t, std::vector<std::pair<uint64_t, uint64_t>>> unapplied;
  for (size_t j = 0; j < n; ++j) {
    if (j + 4 < n && index[j + 4] != NONE) __builtin_prefetch(&clients[index[j + 4]]);
    if (j + 2 < n && index[j + 2] != NONE) {
      const ClientStructs& ahead = clients[index[j + 2]];
      __builtin_prefetch(ahead.clocks.data());
      __builtin_prefetch(ahead.structs.data());
    }
    if (j + 1 < n && index[j + 1] != NONE) prefetch_deleted(index[j + 1], list[j + 1].ranges.front().first);
    apply_deletes(list[j].client, index[j] == NONE ? std::nullopt : std::optional<uint32_t>(index[j]), list[j].ranges,
                  unapplied);
  }
  // What waits is kept sorted and merged, the form the peers send every delete set in. A hostile
  // peer's ranges may overlap or come out of order; kept as sent, a peer's delta encoder of
  // waiting deletions would write a negative difference and land them on other clocks, and what
  // is kept would depend on the order the clocks were named in.
  for (auto& [client, ranges] : unapplied)
    sort_and_join(ranges, &std::pair<uint64_t, uint64_t>::first, &std::pair<uint64_t, uint64_t>::second);
  DeleteList out(std::make_move_iterator(unapplied.rbegin()), std::make_move_iterator(unapplied.rend()));
  return out;
}

base::Result<void> Store::apply_update(std::span<const uint8_t> bytes) {
  // The update, and then what waits each time the update let in a clock it waited for, go in
  // rounds. Every round is worked out against the clocks before the first one changes
  // anything, so that an update the peers refuse at any round leaves the document as it was.
  struct Round {
    Round() {}  // not value-initialized: its members set themselves, and it is large
    DecodedUpdate u;
    IntegrationPlan plan;
    std::vector<uint8_t> pending;  // what waits after the round
    std::map<uint64_t, uint64_t> pending_missing;
    bool retry = false;  // what waited goes in again, as the next round
  };
  // Vectors, not deques: an empty deque allocates, and most updates take one round. A round's
  // structs and plan lie in buffers of their own, which stay where they are when it moves.
  std::vector<Round> rounds;
  rounds.reserve(1);
  ClockOverlay clocks(*this);
  // The update is read where it lies; a round of what waited reads its own bytes.
  std::span<const uint8_t> bytes_in = bytes;
  std::vector<std::vector<uint8_t>> retried;  // kept while the rounds' structs view them
  std::vector<uint8_t> waiting = pending_structs;
  std::map<uint64_t, uint64_t> waiting_missing = pending_missing;
  while (true) {
    auto decoded = decode_update(bytes_in);
    if (!decoded) return base::err(decoded.error());
    Round& r = rounds.emplace_back();
    r.u = std::move(*decoded);
    if (auto planned = plan_structs(r.u.clients, clocks, r.plan); !planned) return planned;
    // The peers keep a deletion of clocks they have not received to apply later, and cannot
    // keep one of no length.
    for (const auto& [client, clock] : r.u.empty_deletes)
      if (clock >= clocks.get(client)) return base::err("The update deletes nothing at a clock not received yet.");
    FlatUpdate& rest = r.plan.rest;
    // Structs that wait are kept with those already waiting; they are tried again once a clock
    // they wait for has arrived.
    if (!waiting.empty()) {
      for (const auto& [client, clock] : waiting_missing)
        if (clock < clocks.get(client)) {
          r.retry = true;
          break;
        }
      if (!rest.structs.empty()) {
        for (const auto& [client, clock] : r.plan.missing) {
          auto it = waiting_missing.find(client);
          if (it == waiting_missing.end() || it->second > clock) waiting_missing[client] = clock;
        }
        std::vector<FlatUpdate> both;
        auto read = read_flat_update(waiting);
        if (read) both.push_back(std::move(*read));
        both.push_back(std::move(rest));
        waiting = write_flat_update(merge_updates(std::move(both)));
      }
    } else if (!rest.structs.empty()) {
      waiting = write_flat_update(rest);
      waiting_missing = std::move(r.plan.missing);
    }
    r.pending = waiting;
    r.pending_missing = waiting_missing;
    if (!r.retry) break;
    retried.push_back(std::move(waiting));
    bytes_in = retried.back();
    waiting.clear();
    waiting_missing.clear();
  }
  if (rounds.front().u.clients.size() > 0) {
    size_t incoming = 0;
    for (const auto& [client, list] : rounds.front().u.clients) incoming += list.size();
    if (items.capacity() < items.size() + incoming)
      items.reserve(std::max(items.size() + incoming, items.capacity() * 2));
    // Room for every client the update names (most of a whole state's are new).
    const size_t named = clients.size() + rounds.front().u.clients.size();
    client_index.reserve(named);
    if (clients.capacity() < named) {
      clients.reserve(named);
      next_clocks.reserve(named);
    }
    if (incoming > 1000) {
      // A large update (a whole state) brings many keys at once: size the root maps for them
      // beforehand instead of growing each map step by step.
      for (const auto& [name, n] : rounds.front().u.root_keys) {
        auto& map = types[root_type(name)]->map;
        map.reserve(map.size() + n);
      }
    }
  }
  for (Round& r : rounds) {
    uint64_t run = 0;
    uint32_t run_client = NONE;  // the index of `run`, where the store holds it
    bool in_run = false;
    const auto& steps = r.plan.steps;
    // The root the struct before named, looked up once for a run of structs naming it.
    std::string last_root_name;
    uint32_t last_root = NONE;
    for (size_t k = 0; k < steps.size(); ++k) {
      // A whole state's entries lie all over memory: the place a struct a few steps on will look
      // its key up in, and the key itself, are fetched while this one goes in.
      if (constexpr size_t ahead = 8; k + ahead < steps.size() && !steps[k + ahead].known) {
        DecStruct& next = *steps[k + ahead].s;
        if (next.parent_kind == 1 && next.has_sub) {
          if (last_root == NONE || last_root_name != next.parent_name) {
            auto root = roots.find(next.parent_name);
            last_root = root != roots.end() ? root->second : NONE;
            if (last_root != NONE) last_root_name = next.parent_name;
          }
          if (last_root != NONE) {
            next.root = last_root;
            types[next.root]->map.prefetch(next.sub_hash);
            __builtin_prefetch(next.sub.data());
          }
        }
      }
      // The item a struct a few steps on follows (its left origin) is looked up in stages, each
      // fetching what the next needs: the client's slot in the index, its lists, the item.
      if (k + 24 < steps.size()) {
        const char* ahead = reinterpret_cast<const char*>(steps[k + 24].s);
        for (size_t line = 0; line < sizeof(DecStruct); line += 64) __builtin_prefetch(ahead + line);
      }
      if (k + 16 < steps.size() && steps[k + 16].s->has_origin) client_index.prefetch(steps[k + 16].s->origin.client);
      if (k + 6 < steps.size() && steps[k + 6].s->has_origin) prefetch_origin(*steps[k + 6].s, false);
      if (k + 3 < steps.size() && steps[k + 3].s->has_origin) prefetch_origin(*steps[k + 3].s, true);
      const auto& step = steps[k];
      // A client's lists get room for all its structs of the round when they are full (a whole
      // state of thousands of clients would grow each list step by step). The client is added
      // here when its first struct goes in, as integrating it would add it.
      if (!in_run || step.s->client != run) {
        in_run = true;
        run = step.s->client;
        std::optional<uint32_t> ci = step.known ? find_client(run) : std::optional<uint32_t>(intern_client(run));
        run_client = ci ? *ci : NONE;
        if (ci) {
          auto& cs = clients[*ci];
          if (cs.structs.size() == cs.structs.capacity()) {
            size_t want = cs.structs.size() + step.listed;
            cs.structs.reserve(want);
            cs.clocks.reserve(want);
          }
        }
      }
      if (step.known)
        cut_at_origins(*step.s);
      else
        integrate_decoded(*step.s, step.offset, run_client);
    }
    pending_structs = std::move(r.pending);
    pending_missing = std::move(r.pending_missing);
    // Deletions, then those that waited, which the structs just integrated may have made possible.
    DeleteList ds_rest = apply_delete_list(r.u.deletes.runs());
    if (!pending_ds.empty()) {
      DeleteList waiting_ds = std::move(pending_ds);
      DeleteList ds_rest2 = apply_delete_list(runs_of(waiting_ds));
      if (!ds_rest.empty() && !ds_rest2.empty()) {
        FlatUpdate a, b;
        a.deletes = std::move(ds_rest);
        b.deletes = std::move(ds_rest2);
        std::vector<FlatUpdate> both;
        both.push_back(std::move(a));
        both.push_back(std::move(b));
        pending_ds = merge_updates(std::move(both)).deletes;
      } else {
        pending_ds = !ds_rest.empty() ? std::move(ds_rest) : std::move(ds_rest2);
      }
    } else {
      pending_ds = std::move(ds_rest);
    }
    if (r.retry) {
      pending_structs.clear();
      pending_missing.clear();
    }
  }
  return base::ok();
}

}  // namespace platform::crdt::detail
