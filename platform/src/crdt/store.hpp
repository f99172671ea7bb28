#pragma once
// Internal structures of the document: the struct store (one clock-sorted vector of item
// indices per client over one item arena), the shared types, delete sets and the state of
// the open write transaction. Only the crdt module includes this header.
#include <array>
#include <bit>
#include <deque>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <tuple>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/src/crdt/doc.hpp"
#include "platform/src/crdt/value.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform::crdt::detail {

// Allocates arrays of two megabytes and more on huge pages' boundaries, and asks the system to
// back them with huge pages where it lends them. A whole state's structs and items fill tens
// of megabytes that are then read in an order jumping between clients: in small pages nearly
// every jump also misses the address translation cache. The memory comes from the ordinary
// heap, so that the next whole state reuses pages already in place.
template <class T>
struct LargePageAllocator {
  using value_type = T;
  static constexpr size_t kPage = size_t{2} << 20;
  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n > std::numeric_limits<size_t>::max() / sizeof(T) - kPage) throw std::bad_array_new_length();
    const size_t bytes = n * sizeof(T);
    if (bytes < kPage) return std::allocator<T>{}.allocate(n);
    const size_t rounded = (bytes + kPage - 1) / kPage * kPage;
    void* p = std::aligned_alloc(kPage, rounded);
    if (!p) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) {
    if (n * sizeof(T) < kPage)
      std::allocator<T>{}.deallocate(p, n);
    else
      std::free(p);
  }
  template <class U>
  bool operator==(const LargePageAllocator<U>&) const {
    return true;
  }
};

constexpr uint32_t NONE = 0xFFFFFFFFu;
// Clocks are kept in 32 bits; an update that reaches past this is refused.
constexpr uint64_t kMaxClock = 0xFFFFFFF0u;
constexpr uint64_t kMaxClient = (uint64_t{1} << 53) - 1;

struct Id {
  uint32_t client = 0;  // index into Store::clients
  uint32_t clock = 0;
  bool operator==(const Id&) const = default;
};

enum class CKind : uint8_t {
  GC = 0,
  Deleted = 1,
  Json = 2,
  Binary = 3,
  String = 4,
  Embed = 5,
  Format = 6,
  Type = 7,
  Any = 8,
  Doc = 9,
  Skip = 10
};

// Content that does not fit the item's single value: several values, texts, a nested type.
struct Extra {
  std::vector<Value> anys;        // Any with a length other than 1
  std::vector<std::string> strs;  // Json (one per unit), Format (key, value), Doc (guid), Type node name
  uint32_t type = NONE;           // Type: index into Store::types (decoded form: the type ref)
  uint8_t type_ref = 0;
  Value doc_opts;  // Doc
};

using MapSlot = std::pair<const std::string, uint32_t>;

enum : uint8_t {
  F_DELETED = 1,
  F_KEEP = 2,
  F_COUNTABLE = 4,
  F_ORIGIN = 8,
  F_RORIGIN = 16,
  F_REDONE = 32,
  F_DEAD = 64,  // merged into its left neighbour; the slot is free
};

struct Item {
  Id id;
  uint32_t length = 0;
  uint32_t left = NONE, right = NONE;
  Id origin, right_origin, redone;
  uint32_t parent = NONE;  // type index
  // The entry of the parent's map for this item's key (node-stable): its key, and the latest
  // item under it.
  MapSlot* parent_sub = nullptr;
  uint8_t flags = 0;
  CKind kind = CKind::Deleted;
  Value value;  // Binary bytes, a single Any, String text, Embed json
  std::unique_ptr<Extra> extra;

  bool deleted() const { return kind == CKind::GC || (flags & F_DELETED); }
  bool is_gc() const { return kind == CKind::GC; }
  bool keep() const { return flags & F_KEEP; }
  bool has_origin() const { return flags & F_ORIGIN; }
  bool has_right_origin() const { return flags & F_RORIGIN; }
  bool has_redone() const { return flags & F_REDONE; }
  Id last_id() const { return Id{id.client, id.clock + length - 1}; }
  const std::string* sub_key() const { return parent_sub ? &parent_sub->first : nullptr; }
};

// Hashes names as views, so that a lookup by a view of the bytes builds no string.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// A map type's entries, key -> latest item. Entries never move once made (items point at them)
// and are kept in the order they were made; an open-addressed table of their hashes finds a key
// with a probe or two of one flat array, where linked hash nodes would take a chain of loads
// from all over memory (a whole state makes a hundred thousand entries in random order).
class KeyMap {
 public:
  MapSlot* find(std::string_view key) {
    if (slots_.empty()) return nullptr;
    uint64_t h = NameHash{}(key);
    for (size_t i = h & mask_;; i = (i + 1) & mask_) {
      const Slot& sl = slots_[i];
      if (!sl.entry) return nullptr;
      if (sl.hash == h && sl.entry->first == key) return sl.entry;
    }
  }
  const MapSlot* find(std::string_view key) const { return const_cast<KeyMap*>(this)->find(key); }
  // The entry for `key`, made with `value` when there is none; whether it was made. `h` is the
  // key's hash (NameHash) when the caller has it already.
  std::pair<MapSlot*, bool> try_emplace(std::string_view key, uint32_t value) {
    return try_emplace(key, value, NameHash{}(key));
  }
  std::pair<MapSlot*, bool> try_emplace(std::string_view key, uint32_t value, uint64_t h) {
    if ((entries_.size() + 1) * 2 > slots_.size()) rehash(std::max<size_t>(16, slots_.size() * 2));
    size_t i = h & mask_;
    for (;; i = (i + 1) & mask_) {
      const Slot& sl = slots_[i];
      if (!sl.entry) break;
      if (sl.hash == h && sl.entry->first == key) return {sl.entry, false};
    }
    MapSlot* e = &entries_.emplace_back(std::string(key), value);
    slots_[i] = Slot{h, e};
    return {e, true};
  }
  // Asks the processor to fetch where a key of hash `h` is looked up.
  void prefetch(uint64_t h) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[h & mask_]);
  }
  void reserve(size_t n) {
    size_t want = 16;
    while (want < n * 2) want *= 2;
    if (want > slots_.size()) rehash(want);
  }
  size_t size() const { return entries_.size(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  struct Slot {
    uint64_t hash = 0;
    MapSlot* entry = nullptr;  // null: empty
  };
  void rehash(size_t n) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(n, Slot{});
    mask_ = n - 1;
    for (const Slot& sl : old)
      if (sl.entry) {
        size_t i = sl.hash & mask_;
        while (slots_[i].entry) i = (i + 1) & mask_;
        slots_[i] = sl;
      }
  }
  std::deque<MapSlot> entries_;
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

struct TypeData {
  uint32_t item = NONE;                           // the item holding this type, NONE for a root
  uint32_t start = NONE;                          // first item of the sequence part
  KeyMap map;                                     // key -> latest item
  std::string name;                               // root name
  uint8_t type_ref = 1;                           // 1 = map
  uint16_t depth = 0;                             // nesting below a root
};

// Shared types nested deeper than this arrive as tombstones: no record nests them, and the
// recursive deletion of a nested type must stay bounded.
constexpr uint16_t kMaxTypeDepth = 32;

struct Range {
  uint32_t clock, len;
};

// Sorts ranges by clock and joins those that overlap or touch; `clock` and `len` name the
// members that hold them.
template <class R, class C, class L>
void sort_and_join(std::vector<R>& v, C R::*clock, L R::*len) {
  std::stable_sort(v.begin(), v.end(), [&](const R& a, const R& b) { return a.*clock < b.*clock; });
  size_t j = 1;
  for (size_t i = 1; i < v.size(); ++i) {
    R& left = v[j - 1];
    const R& right = v[i];
    uint64_t left_end = static_cast<uint64_t>(left.*clock) + left.*len;
    if (left_end >= right.*clock)
      left.*len =
          static_cast<L>(std::max<uint64_t>(left_end, static_cast<uint64_t>(right.*clock) + right.*len) - left.*clock);
    else
      v[j++] = right;
  }
  if (!v.empty()) v.resize(j);
}

// Ranges per client index, clients in the order they were first added (the order the peers
// walk them in, which decides the order of redone items). `slot` finds a client's entry at once
// (client index -> position in `clients` + 1, 0 for none): a transaction that touches thousands
// of clients adds a range for every deletion.
struct DeleteSet {
  std::vector<std::pair<uint32_t, std::vector<Range>>> clients;
  std::vector<uint32_t> slot;
  std::vector<Range>& of(uint32_t client) {
    if (client < slot.size() && slot[client] != 0) return clients[slot[client] - 1].second;
    if (client >= slot.size()) slot.resize(std::max<size_t>(client + 1, slot.size() * 2), 0);
    clients.emplace_back(client, std::vector<Range>{});
    slot[client] = static_cast<uint32_t>(clients.size());
    return clients.back().second;
  }
  const std::vector<Range>* find(uint32_t client) const {
    if (client >= slot.size() || slot[client] == 0) return nullptr;
    return &clients[slot[client] - 1].second;
  }
  void add(uint32_t client, uint32_t clock, uint32_t len) { of(client).push_back({clock, len}); }
  void sort_and_merge();
  bool contains(Id id) const;  // after sort_and_merge
  bool empty() const { return clients.empty(); }
};
DeleteSet merge_delete_sets(const DeleteSet& a, const DeleteSet& b);

// Client ids to their index in the store: open addressing over a power-of-two table, since
// every struct read looks up its client and its origins' clients.
class ClientIndex {
 public:
  std::optional<uint32_t> find(uint64_t id) const {
    if (slots_.empty()) return std::nullopt;
    for (size_t i = slot(id);; i = (i + 1) & mask_) {
      if (slots_[i].first == id) return slots_[i].second;
      if (slots_[i].first == kEmpty) return std::nullopt;
    }
  }
  // Asks the processor to fetch where `id` is looked up.
  void prefetch(uint64_t id) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[slot(id)]);
  }
  // The index of `id`, given `next` when it is new; whether it was new.
  std::pair<uint32_t, bool> try_emplace(uint64_t id, uint32_t next) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    for (size_t i = slot(id);; i = (i + 1) & mask_) {
      if (slots_[i].first == id) return {slots_[i].second, false};
      if (slots_[i].first == kEmpty) {
        slots_[i] = {id, next};
        ++size_;
        return {next, true};
      }
    }
  }

  // Room for `n` ids in all without growing again (an update of thousands of new clients would
  // grow the table a dozen times).
  void reserve(size_t n) {
    if ((n + 1) * 2 > slots_.size()) grow((n + 1) * 2);
  }

 private:
  static constexpr uint64_t kEmpty = ~uint64_t{0};  // never a client id (they stay below 2^53)
  size_t slot(uint64_t id) const { return static_cast<size_t>((id * 0x9E3779B97F4A7C15ull) >> shift_) & mask_; }
  // Doubles the table (16 slots at first), or more to reach `at_least` slots, and puts every
  // id back; out of line, as it is rare.
  void grow(size_t at_least = 0);
  std::vector<std::pair<uint64_t, uint32_t>> slots_;
  size_t mask_ = 0;
  int shift_ = 64;
  size_t size_ = 0;
};

struct ClientStructs {
  uint64_t id;
  std::vector<uint32_t> structs;  // item indices, sorted by clock, contiguous
  std::vector<uint32_t> clocks;   // first clock of each struct, for a cache-friendly search
  // The client's next clock when the transaction numbered `grown_in` first added a struct of
  // it, so that a transaction records only the clients it touches.
  uint64_t grown_in = 0;
  uint32_t clock_before = 0;
  // Whether two of its structs may ever merge: one of them follows the clock before it (its
  // left origin), was cut from the one before it, or is collected. Most clients of a room never
  // write two structs in a row like that, and the clean-up after a whole state then passes them
  // by without reading their items.
  bool may_merge = false;
};

// The clients by id, highest first, as a state vector is written. A client added since the
// order was last read waits at the end until it is read again, so that a whole state of
// thousands of new clients sorts them once.
class ClientOrder {
 public:
  void add(uint64_t id, uint32_t client) { entries_.push_back({id, client}); }
  const std::vector<std::pair<uint64_t, uint32_t>>& sorted() const {
    if (sorted_ < entries_.size()) {
      auto by_id = [](const auto& a, const auto& b) { return a.first > b.first; };
      auto mid = entries_.begin() + static_cast<std::ptrdiff_t>(sorted_);
      std::sort(mid, entries_.end(), by_id);
      std::inplace_merge(entries_.begin(), mid, entries_.end(), by_id);
      sorted_ = entries_.size();
    }
    return entries_;
  }

 private:
  mutable std::vector<std::pair<uint64_t, uint32_t>> entries_;  // raw id, client index
  mutable size_t sorted_ = 0;
};

// An id as written on the wire.
struct RawId {
  uint64_t client = 0;
  uint64_t clock = 0;
};

// A struct as decoded, before it is integrated (or while it waits as pending). Skip stands for
// clocks an update leaves out. Each starts a cache line: working out the order of a whole state
// jumps between clients' structs, and what it reads of one (flags, id, length, left origin)
// then lies in a single line.
struct alignas(64) DecStruct {
  // The flags first, packed together: a whole state holds many thousands of these.
  CKind kind = CKind::GC;
  bool has_origin = false, has_right_origin = false;
  uint8_t parent_kind = 0;  // 0 none, 1 root name, 2 parent item id
  bool has_sub = false;
  uint32_t root = NONE;  // the root map `parent_name` names, once looked up (not copied)
  // The item found for the left origin a few steps before this struct goes in (not copied); it
  // may have been cut or merged since, which is checked before it is used.
  uint32_t origin_item = NONE;
  uint32_t origin_client = NONE;  // the index of the left origin's client, once found (not copied)
  uint64_t client = 0;
  uint64_t clock = 0;
  uint64_t length = 0;
  RawId origin, right_origin;
  std::string parent_name;
  RawId parent_id;
  // The key in the parent map: a view of the update's bytes while the update is applied (they
  // outlive it), or of `sub_text`, which the struct owns when it may outlive them.
  std::string_view sub;
  uint64_t sub_hash = 0;  // NameHash of `sub`, taken as it was read
  std::unique_ptr<std::string> sub_text;
  void own_sub(std::string_view key) {
    sub_text = std::make_unique<std::string>(key);
    sub = *sub_text;
  }
  Value value;
  std::unique_ptr<Extra> extra;

  DecStruct() = default;
  DecStruct(DecStruct&&) = default;
  DecStruct& operator=(DecStruct&&) = default;
  DecStruct clone() const;
  // Cuts off and returns the part from `diff` on, as the peers cut a struct they have not
  // integrated.
  DecStruct slice(uint64_t diff);
  bool is_item() const { return kind != CKind::GC && kind != CKind::Skip; }
};

// Deleted ranges per client: (clock, length), in the order they were read or added.
using DeleteList = std::vector<std::pair<uint64_t, std::vector<std::pair<uint64_t, uint64_t>>>>;

// One client's deleted ranges, viewed where they are held.
struct DeleteRun {
  uint64_t client;
  std::span<const std::pair<uint64_t, uint64_t>> ranges;
};
std::vector<DeleteRun> runs_of(const DeleteList& list);

// Deleted ranges per client as read, all in one list (a delete set of thousands of clients
// comes with every delta): each client's ranges are a run of `ranges`.
struct FlatDeletes {
  struct Group {
    uint64_t client;
    uint32_t begin, end;  // into `ranges`
  };
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  std::vector<Group> groups;
  std::vector<DeleteRun> runs() const;
};

// An update's structs per client, clients in ascending order, each with its structs by clock.
using ClientGroups = std::vector<std::pair<uint64_t, std::span<DecStruct>>>;

struct DecodedUpdate {
  std::vector<DecStruct, LargePageAllocator<DecStruct>> structs;  // every struct read, in the order written
  ClientGroups clients;            // views of `structs`
  FlatDeletes deletes;
  std::vector<std::pair<uint64_t, uint64_t>> empty_deletes;  // client and clock of each range of no length
  // Per root name, how many structs name a key of it (counted as they are read, so that a large
  // update can size the maps without walking its structs again).
  std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> root_keys;
};
// Reads one update completely before anything is applied, so that bad bytes change nothing;
// client groups that carry no structs are left out. The structs' keys are views of `bytes`,
// which must outlive the result.
base::Result<DecodedUpdate> decode_update(std::span<const uint8_t> bytes);

// An update as a sequence: its structs in the order written (consecutive structs of one
// client form one group on the wire) and its delete set. Pending data is kept and combined
// in this form, with the peers' rules, so that encodings holding it give the peers' bytes.
struct FlatUpdate {
  std::vector<DecStruct> structs;
  DeleteList deletes;
};
base::Result<FlatUpdate> read_flat_update(std::span<const uint8_t> bytes);
std::vector<uint8_t> write_flat_update(const FlatUpdate& u);
// One update holding what all of them hold: structs of higher clients first, overlaps written
// once, gaps of one client bridged by skips, delete sets joined.
FlatUpdate merge_updates(std::vector<FlatUpdate> updates);
// What of `u` the holder of `sv` lacks, with all of `u`'s deletions.
FlatUpdate diff_update(FlatUpdate u, const StateVector& sv);

struct Store;

// Clocks of the store as they will be once the structs planned so far are integrated.
// The clocks of the first few clients the plan moves on are kept in place, the rest in an index:
// most updates (one typed character, one stroke) move one client on, and allocate nothing here.
struct ClockOverlay {
  explicit ClockOverlay(const Store& s) : store(s) {}
  const Store& store;
  static constexpr size_t kFew = 4;
  std::array<std::pair<uint64_t, uint64_t>, kFew> few{};  // client, clock
  size_t n_few = 0;
  ClientIndex index;            // client -> position in `moved`
  std::vector<uint64_t> moved;  // clocks the plan moved on past the first few clients
  uint64_t get(uint64_t client) const;
  void set(uint64_t client, uint64_t clock) {
    for (size_t k = 0; k < n_few; ++k)
      if (few[k].first == client) {
        few[k].second = clock;
        return;
      }
    if (n_few < kFew && moved.empty()) {
      few[n_few++] = {client, clock};
      return;
    }
    auto [i, added] = index.try_emplace(client, static_cast<uint32_t>(moved.size()));
    if (added)
      moved.push_back(clock);
    else
      moved[i] = clock;
  }
};

// The structs of an update in the order they are integrated. A struct the store already holds
// whole is still visited (`known`): the peers cut their items at its origins all the same.
struct IntegrationPlan {
  struct Step {
    DecStruct* s;
    uint64_t offset;
    bool known;
    uint32_t listed;  // how many structs of the step's client the update holds
  };
  std::vector<Step> steps;
  FlatUpdate rest;                       // what must wait, as one update
  std::map<uint64_t, uint64_t> missing;  // per client, the clock whose arrival may let it in
};

struct TxnOrigin {
  std::optional<std::string> text;
  const void* manager = nullptr;  // set when an undo manager itself writes
};

struct TxnState {
  bool open = false;
  bool remote = false;  // applied a peer's update
  TxnOrigin origin;
  std::vector<uint32_t> grown;  // client indices whose next clock moved, in the order they first did
  DeleteSet ds;
  // type -> keys changed, with repeats (a null key stands for the sequence part); keys point
  // into the type's map
  std::map<uint32_t, std::vector<const std::string*>> changed;
  // The entry of `changed` written last (a whole state changes one map many times in a row).
  uint32_t last_changed_type = NONE;
  std::vector<const std::string*>* last_changed = nullptr;
  std::vector<Id> merge_structs;
};

// What an undo manager sees after each write transaction, before garbage collection.
struct TxnView {
  const TxnState* txn;
  std::set<uint32_t> changed_parent_types;
  struct Grown {
    uint32_t client, before, after;  // next clocks
  };
  std::vector<Grown> grown;  // clients in index order
};

struct Store : std::enable_shared_from_this<Store> {
  uint64_t client_id = 0;
  std::string guid;
  bool gc = true;

  std::vector<Item, LargePageAllocator<Item>> items;
  std::vector<uint32_t> free_items;
  std::vector<ClientStructs> clients;
  // Every client's next clock (the clock after its last struct), by client index, and how many
  // clients hold structs.
  std::vector<uint32_t> next_clocks;
  size_t clients_with_structs = 0;
  // By client index, clocks a delete set named that were all found deleted already, sorted and
  // joined. A clock once deleted stays deleted, and every delta of a room carries the room's
  // whole delete set again: this list answers for those ranges without reading the items.
  std::vector<std::vector<Range>> known_deleted;
  ClientOrder client_order;
  ClientIndex client_index;
  std::vector<std::unique_ptr<TypeData>> types;
  std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> roots;

  // Structs waiting for their dependencies, as one update (empty when none), and per client
  // the clock whose arrival may let some of them in.
  std::vector<uint8_t> pending_structs;
  std::map<uint64_t, uint64_t> pending_missing;
  // Deletions of clocks not received yet, clients highest first, each client's ranges sorted and
  // merged.
  DeleteList pending_ds;

  int readers = 0;
  TxnState txn;
  uint64_t txn_serial = 0;  // numbers the write transactions
  // The clients whose next clock the last committed write transaction moved on, and its number.
  std::vector<uint32_t> last_grown;
  uint64_t last_grown_serial = 0;

  struct Hook {
    uint64_t id;
    std::function<void(TxnView&)> before_gc;  // undo managers
    Doc::AfterTransaction after;              // observers
  };
  std::vector<Hook> hooks;
  uint64_t next_hook = 1;

  // --- structure
  uint32_t intern_client(uint64_t id);
  std::optional<uint32_t> find_client(uint64_t id) const;
  uint32_t get_state(uint32_t client) const { return next_clocks[client]; }
  uint64_t get_state_raw(uint64_t client) const;
  // The client's next clock when the open transaction began (0 for a client added since).
  uint32_t before(uint32_t client) const {
    const ClientStructs& c = clients[client];
    return c.grown_in == txn_serial ? c.clock_before : next_clocks[client];
  }
  uint32_t root_type(std::string_view name);
  uint32_t new_item();
  void free_item(uint32_t idx);
  size_t find_index(uint32_t client, uint32_t clock) const;  // the struct holding clock
  uint32_t find(Id id) const { return clients[id.client].structs[find_index(id.client, id.clock)]; }
  uint32_t split_item(uint32_t left, uint32_t diff);
  size_t find_index_clean_start(uint32_t client, uint32_t clock);
  uint32_t get_item_clean_start(Id id);
  uint32_t get_item_clean_end(Id id);
  bool is_parent_of(uint32_t type, uint32_t item) const;
  void keep_item(uint32_t item, bool keep);
  void iterate_structs(uint32_t client, uint32_t clock, uint32_t len, const std::function<void(uint32_t)>& f);
  void iterate_deleted_structs(const DeleteSet& ds, const std::function<void(uint32_t)>& f);

  // --- editing
  void begin(TxnOrigin origin);
  // The summary is built only when asked for or when observers wait for it.
  ChangeSummary commit(bool want_summary = true);
  ChangeSummary summary() const;
  void add_changed(uint32_t type, const std::string* sub);
  // Sets a new item's neighbours and the origins that record where it was inserted.
  void place_between(Item& it, uint32_t left, uint32_t right) const;
  void integrate(uint32_t item, uint32_t offset);
  void delete_item(uint32_t item);
  void gc_item(uint32_t item, bool parent_gcd);
  bool merge_with(uint32_t left, uint32_t right);
  size_t try_merge_with_lefts(uint32_t client, size_t pos);
  void push_struct(uint32_t idx) {
    const Item& it = items[idx];
    const uint32_t client = it.id.client;
    auto& c = clients[client];
    uint32_t& next = next_clocks[client];
    if (c.grown_in != txn_serial) {
      c.grown_in = txn_serial;
      c.clock_before = next;
      txn.grown.push_back(client);
    }
    if (c.structs.empty()) ++clients_with_structs;
    if (it.is_gc() || (it.has_origin() && it.origin.client == client && it.origin.clock + 1 == it.id.clock))
      c.may_merge = true;
    c.structs.push_back(idx);
    c.clocks.push_back(it.id.clock);
    next = it.id.clock + it.length;
  }
  void map_set(uint32_t type, std::string_view key, Value value);
  bool map_delete(uint32_t type, std::string_view key);
  uint32_t redo_item(uint32_t item, const std::unordered_set<uint32_t>& redo_items, const DeleteSet& items_to_delete,
                     const void* manager, const std::function<bool(Id)>& deleted_by_stacks);

  // --- encoding
  StateVector state_vector() const;
  std::vector<uint8_t> encode_state_vector() const;
  // Everything the holder of `sv` lacks, what waits for dependencies included.
  std::vector<uint8_t> encode_update(const StateVector& sv) const;
  std::vector<uint8_t> encode_update(const Clocks& sv) const;
  std::vector<uint8_t> encode_integrated(const StateVector& sv) const;
  // The clients to write, each at its place in `client_order` with the clock to write it from.
  struct Written {
    size_t at;
    uint32_t from;
  };
  std::vector<uint8_t> encode_integrated(const std::vector<Written>& sm) const;
  Clocks clocks() const;
  // Whether `c` was taken from this store.
  bool owns(const Clocks& c) const;
  // Applies an update whole, or refuses it (as the peers do) before anything changes.
  base::Result<void> apply_update(std::span<const uint8_t> bytes);
  // Works out, against the clocks in `clocks` (which it moves on), the order in which the
  // structs of `refs` go in and what of them must wait, without changing the store; fails on a
  // struct the peers refuse. `plan` points into `refs`.
  base::Result<void> plan_structs(ClientGroups& refs, ClockOverlay& clocks,
                                  IntegrationPlan& plan) const;
  // `client` is the index of the struct's client where the caller has it (NONE otherwise).
  void integrate_decoded(DecStruct& s, uint64_t offset, uint32_t client = NONE);
  // Cuts the items at a struct's origins, as the peers do for every struct they look up.
  void cut_at_origins(const DecStruct& s);
  // Applies the deletions it can of `client` (whose index is `index`, when the store holds it);
  // the others are added to `unapplied` (client -> ranges).
  void apply_deletes(uint64_t client, std::optional<uint32_t> index,
                     std::span<const std::pair<uint64_t, uint64_t>> ranges,
                     std::map<uint64_t, std::vector<std::pair<uint64_t, uint64_t>>>& unapplied);
  // Asks the processor to fetch what integrating `s` reads of its left origin: the origin
  // client's lists, or (once they are at hand) the origin's item, kept in `s.origin_item`.
  void prefetch_origin(DecStruct& s, bool item) const;
  // The item `s` goes to the right of, cut so that it ends at the origin.
  uint32_t left_origin_item(const DecStruct& s);
  // Asks the processor to fetch the item a deletion at `clock` looks at first.
  void prefetch_deleted(uint32_t client, uint64_t clock) const;
  // The deletions of `list` this store cannot apply yet, clients highest first.
  DeleteList apply_delete_list(std::span<const DeleteRun> list);
};

// Thirty-two random bits from the operating system's source.
uint64_t random_client_id();

inline bool countable(CKind k) { return k != CKind::Deleted && k != CKind::Format && k != CKind::GC; }

// UTF-16 length of UTF-8 text, as the peers count string content.
uint32_t utf16_length(std::string_view s);
// Byte position in UTF-8 text after `units` UTF-16 units. A cut inside a surrogate pair (a
// four-byte character) sets `mid` and `char_start` (where that character starts) and returns
// the position after the character.
size_t utf8_cut(std::string_view s, uint32_t units, bool& mid, size_t& char_start);
inline constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";

// Moves units [diff, length) of one content (kind, single value, the rest) into an empty one.
// A cut inside a surrogate pair leaves a replacement character on both sides, as the peers do.
void splice_content(CKind kind, Value& lvalue, std::unique_ptr<Extra>& lextra, uint32_t diff, Value& rvalue,
                    std::unique_ptr<Extra>& rextra);
inline void splice_content(Item& l, uint32_t diff, Item& r) {
  r.kind = l.kind;
  splice_content(l.kind, l.value, l.extra, diff, r.value, r.extra);
}
// Appends `r`'s content to `l`'s; false for kinds that never merge.
bool merge_content(Item& l, Item& r);
bool mergeable_kind(CKind k);

}  // namespace platform::crdt::detail
