#pragma once
// The collaborative document: a CRDT in the Yjs data model (root maps of `Value`s), with
// read and write transactions, state vectors and the version-1 update encoding, so that
// updates travel unchanged between this document and any Yjs peer.
//
// Threading: one document is used from one thread. A write transaction excludes every other
// transaction; several read transactions may be open together. Opening a transaction that
// would conflict fails at once with an error instead of waiting.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/result.hpp"
#include "platform/src/crdt/value.hpp"

namespace platform::crdt {

namespace detail {
struct Store;
}

// What a peer has seen: for every client, the next clock it expects.
struct StateVector {
  std::map<uint64_t, uint64_t> clocks;
  uint64_t get(uint64_t client) const {
    auto it = clocks.find(client);
    return it == clocks.end() ? 0 : it->second;
  }
  bool operator==(const StateVector&) const = default;
};

std::vector<uint8_t> encode_state_vector(const StateVector& sv);

// A document's clocks at one moment as the document keeps them: one per client, in the order it
// first met its clients. Taking one copies that vector, where a `StateVector` builds a map of
// every client; it is what a room link keeps of what it sent, taken at every send and receive.
// It speaks of the document it was taken from only: against another document (or none) it holds
// nothing, so that encoding against it gives the whole state.
class Doc;
class Clocks {
 public:
  Clocks() = default;
  // The next clock it holds for `client` (0 for none).
  uint64_t get(uint64_t client) const;
  // Holds `clock` for `client` in place of the document's (one client at a time).
  void hold(uint64_t client, uint64_t clock);
  // Becomes `doc`'s clocks now, as `doc.clocks()` would. When one write transaction has
  // committed since they were taken (a receive applies one update in one), only the clients it
  // moved on are read, so that a room of thousands of clients is not copied for every update.
  void follow(const Doc& doc);
  StateVector state_vector() const;

 private:
  std::weak_ptr<const detail::Store> store_;
  std::vector<uint32_t> clocks_;  // by the document's client index
  // The write transactions numbered up to this one are all in `clocks_`.
  uint64_t serial_ = 0;
  std::optional<std::pair<uint64_t, uint64_t>> held_;
  friend struct detail::Store;
};
// Untrusted input: truncated bytes, oversized counts and clocks that do not fit give an error.
base::Result<StateVector> decode_state_vector(std::span<const uint8_t> bytes);

// Which root maps and which of their keys one write transaction changed.
struct ChangeSummary {
  std::map<std::string, std::set<std::string>> maps;  // root map name -> keys
  bool nested = false;                                // a nested shared type changed
  bool empty() const { return maps.empty() && !nested; }
  bool changed(std::string_view map) const { return maps.find(std::string(map)) != maps.end(); }
};

class Doc;
class TransactionMut;
class Map;

// What both kinds of transaction offer: reading the document and encoding it.
class ReadTxn {
 public:
  Clocks clocks() const;
  std::vector<uint8_t> encode_state_vector() const;
  // Every struct the holder of `sv` lacks, with the whole delete set. An empty vector gives
  // the whole document.
  std::vector<uint8_t> encode_state_as_update_v1(const StateVector& sv = {}) const;
  // Same, against clocks taken from this document.
  std::vector<uint8_t> encode_update_since(const Clocks& sv) const;
  // Same, with the peer's state vector still encoded.
  base::Result<std::vector<uint8_t>> encode_diff_v1(std::span<const uint8_t> state_vector) const;
  // The root map of that name; none when the document has never held one.
  std::optional<Map> get_map(std::string_view name) const;

 protected:
  explicit ReadTxn(detail::Store* s) : s_(s) {}
  detail::Store* s_;
  friend class Map;
};

class Transaction : public ReadTxn {
 public:
  Transaction(Transaction&& o) noexcept : ReadTxn(o.s_) { o.s_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

 private:
  explicit Transaction(detail::Store* s) : ReadTxn(s) {}
  friend class Doc;
};

class TransactionMut : public ReadTxn {
 public:
  TransactionMut(TransactionMut&& o) noexcept : ReadTxn(o.s_) { o.s_ = nullptr; }
  TransactionMut& operator=(TransactionMut&&) = delete;
  ~TransactionMut();  // commits when not committed yet

  // The text origin the transaction was opened with (none for an ordinary edit).
  const std::optional<std::string>& origin() const;
  // Applies a version-1 update from a peer. Bytes that do not decode leave the document
  // unchanged and give the error. Structs whose dependencies have not arrived are kept
  // pending and integrated when they do.
  //
  // Every update a yjs peer refuses is refused here too. A few that yjs takes are refused here,
  // whole, before anything changes; no honest peer writes them:
  // - a struct of no length: yjs passes over one at a clock it holds, and stores one at a clock
  //   it has not reached, writing it (with a deleted range of no length) into every encoding
  //   after; here no struct is empty;
  // - a deleted range reaching past 2^32 clocks: clocks are kept in 32 bits here, and no client
  //   writes four billion structs;
  // - a struct whose clock, or the clock after it, is past 2^32 (2^32 - 16, a few kept back): the
  //   same 32 bits; yjs keeps one whose earlier clocks have not come as waiting, and writes it
  //   into every encoding after;
  // - a struct whose left or right origin (or parent) is at a clock past 2^32 - 16: the same 32
  //   bits; yjs keeps it waiting for a clock no client reaches;
  // - an origin clock, or any other number of an update, past 2^53: a JavaScript number holds
  //   whole numbers exactly only up to there, so yjs reads such a clock rounded (keeping the
  //   struct waiting for a clock its writer never named); here the number is refused as it is
  //   read, as it cannot be held exactly;
  // - a struct that must wait while it names a clock of its own client at or past its own: it can
  //   never go in; yjs keeps it waiting and fails on the update that would let it in, dropping
  //   everything that waits, so it is refused on arrival instead.
  base::Result<void> apply_update_v1(std::span<const uint8_t> update);
  Map get_or_insert_map(std::string_view name);
  // Ends the transaction: merges and garbage-collects, records undo steps, and returns what
  // changed. Idempotent: a second call returns an empty summary.
  ChangeSummary commit();

 private:
  explicit TransactionMut(detail::Store* s) : ReadTxn(s) {}
  friend class Doc;
  friend class UndoManager;
};

// A handle on a root map. Cheap to copy; valid while its document lives.
class Map {
 public:
  const std::string& name() const;
  // The live value under `key`, or null when absent. The pointer stays valid until the next
  // write to the document.
  const Value* get(const ReadTxn& txn, std::string_view key) const;
  bool contains_key(const ReadTxn& txn, std::string_view key) const { return get(txn, key) != nullptr; }
  // Whether the entry under `key` is a nested shared type (which `get` does not return).
  bool holds_shared_type(const ReadTxn& txn, std::string_view key) const;
  uint32_t len(const ReadTxn& txn) const;
  // Calls `fn` for every live entry holding a value, in the order the keys were first made.
  void for_each(const ReadTxn& txn, const std::function<void(std::string_view, const Value&)>& fn) const;
  std::vector<std::string> keys(const ReadTxn& txn) const;  // sorted
  // Every key the map has held keeps the place it was first given: `for_each` goes through them in
  // that order. How many keys the map has ever held (live or removed), and the live entries of the
  // keys from place `first` on, in order: what a reader that has seen the first places missed.
  std::size_t keys_made(const ReadTxn& txn) const;
  void for_each_since(const ReadTxn& txn, std::size_t first,
                      const std::function<void(std::string_view, const Value&)>& fn) const;
  // Sets `key` to `value`, replacing any earlier value.
  void insert(TransactionMut& txn, std::string_view key, Value value);
  // Removes `key`; returns whether it held a live entry.
  bool remove(TransactionMut& txn, std::string_view key);

 private:
  Map(std::shared_ptr<detail::Store> s, uint32_t type) : s_(std::move(s)), type_(type) {}
  std::shared_ptr<detail::Store> s_;
  uint32_t type_;
  friend class Doc;
  friend class ReadTxn;
  friend class TransactionMut;
  friend class UndoManager;
};

struct DocOptions {
  std::optional<uint64_t> client_id;  // random from the OS source when absent
  std::string guid;                   // the document's unique id; a fresh random one when empty
  bool gc = true;                     // replace deleted content by tombstones
};

class Doc {
 public:
  Doc();
  explicit Doc(DocOptions options);
  explicit Doc(uint64_t client_id);
  ~Doc();
  Doc(Doc&&) noexcept;
  Doc& operator=(Doc&&) noexcept;

  uint64_t client_id() const;
  // For tests and for a peer that must write under a fixed id. Below 2^53.
  void set_client_id(uint64_t id);
  const std::string& guid() const;

  Map get_or_insert_map(std::string_view name);
  std::optional<Map> get_map(std::string_view name) const;
  std::vector<std::string> root_names() const;  // sorted

  // Fails while a write transaction is open.
  base::Result<Transaction> transact() const;
  // Fails while any transaction is open.
  base::Result<TransactionMut> transact_mut();
  base::Result<TransactionMut> transact_mut(std::string origin);

  // Conveniences that open and close their own transaction.
  StateVector state_vector() const;
  Clocks clocks() const;
  std::vector<uint8_t> encode_state_vector() const;
  std::vector<uint8_t> encode_state_as_update_v1(const StateVector& sv = {}) const;
  base::Result<void> apply_update_v1(std::span<const uint8_t> update);

  // Called after every committed write transaction that changed something.
  using AfterTransaction = std::function<void(const ChangeSummary&, const std::optional<std::string>& origin)>;
  uint64_t observe_after_transaction(AfterTransaction fn);
  void unobserve(uint64_t subscription);

  // Structs and deletions that wait for updates that have not arrived.
  bool has_pending() const;

  // Internal, for the undo manager.
  const std::shared_ptr<detail::Store>& store() const { return s_; }

 private:
  std::shared_ptr<detail::Store> s_;
};

}  // namespace platform::crdt
