/*
 * Puts the public document types over one shared Store, which holds the items, the state of the
 * open write transaction and the count of readers. Doc checks that state before it hands out a
 * transaction, and reads, encodings and map changes then go to the Store. Map handles share
 * ownership of the Store, while transactions hold a plain pointer, so the Store must be kept alive
 * as long as one is open. A write transaction ends by commit or in its destructor, and map writes
 * are ignored when none is open.
 */
#include "platform/src/crdt/doc.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <random>
#include <string>

#include "platform/src/crdt/store.hpp"

namespace platform::crdt {

namespace detail {

uint64_t random_client_id() {
  // Thirty-two bits from the operating system's random source, as the peers choose theirs.
  uint32_t v = 0;
  std::ifstream urandom("/dev/urandom", std::ios::binary);
  if (urandom) urandom.read(reinterpret_cast<char*>(&v), sizeof v);
  // The stream tests false after a failed open as well as after a short read, so either case falls
  // back to the standard library's source.
  if (!urandom) v = std::random_device{}();
  return v;
}

// A random version-4 UUID in lower-case hyphenated text: a document's own identity.
std::string random_guid() {
  std::array<uint8_t, 16> b{};
  std::ifstream urandom("/dev/urandom", std::ios::binary);
  if (urandom) urandom.read(reinterpret_cast<char*>(b.data()), b.size());
  if (!urandom) {
    std::random_device rd;
    for (auto& v : b) v = static_cast<uint8_t>(rd());
  }
  // The high four bits carry the UUID version and the top two bits of byte 8 the variant: 0xFF
  // becomes 0x4F here and 0xBF there.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < b.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 36 characters
    // in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[b[i] >> 4]);
    out.push_back(kHex[b[i] & 0x0F]);
  }
  return out;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Transactions

Clocks ReadTxn::clocks() const { return s_->clocks(); }
std::vector<uint8_t> ReadTxn::encode_update_since(const Clocks& sv) const { return s_->encode_update(sv); }
std::vector<uint8_t> ReadTxn::encode_state_vector() const { return s_->encode_state_vector(); }
std::vector<uint8_t> ReadTxn::encode_state_as_update_v1(const StateVector& sv) const { return s_->encode_update(sv); }
base::Result<std::vector<uint8_t>> ReadTxn::encode_diff_v1(std::span<const uint8_t> state_vector) const {
  auto sv = decode_state_vector(state_vector);
  if (!sv) return base::err(sv.error());
  return s_->encode_update(*sv);
}

// A moved-from transaction has a null pointer, so each opened reader is counted down once. A count
// that stayed above zero would block every later write.
Transaction::~Transaction() {
  if (s_) s_->readers--;
}

TransactionMut::~TransactionMut() {
  if (s_ && s_->txn.open) s_->commit(false);
}

const std::optional<std::string>& TransactionMut::origin() const { return s_->txn.origin.text; }

base::Result<void> TransactionMut::apply_update_v1(std::span<const uint8_t> update) {
  if (!s_ || !s_->txn.open) return base::err("The transaction is already committed.");
  // The flag belongs to the whole transaction, so it stays set even if the update is then refused.
  s_->txn.remote = true;
  return s_->apply_update(update);
}

// Only looks the name up, whereas get_or_insert_map creates the root type when it is missing.
std::optional<Map> ReadTxn::get_map(std::string_view name) const {
  auto it = s_->roots.find(std::string(name));
  if (it == s_->roots.end()) return std::nullopt;
  return Map(s_->shared_from_this(), it->second);
}

Map TransactionMut::get_or_insert_map(std::string_view name) {
  return Map(s_->shared_from_this(), s_->root_type(name));
}

ChangeSummary TransactionMut::commit() {
  if (!s_ || !s_->txn.open) return {};
  return s_->commit();
}

// ---------------------------------------------------------------------------------------------
// Maps

const std::string& Map::name() const { return s_->types[type_]->name; }

namespace {
// Removing a key marks its item deleted but leaves the key in the map, so finding the key is not
// enough to call the entry live.
const detail::Item* live_entry(const detail::Store& s, uint32_t type, std::string_view key) {
  const auto& map = s.types[type]->map;
  const auto* it = map.find(key);
  if (!it || it->second == detail::NONE) return nullptr;
  const detail::Item& item = s.items[it->second];
  if (item.deleted()) return nullptr;
  return &item;
}

// When an item holds several values, the last is the key's current one. Kinds without a plain
// value, such as a nested type, give null.
const Value* entry_value(const detail::Item& item) {
  switch (item.kind) {
    case detail::CKind::Binary:
    case detail::CKind::Any:
    case detail::CKind::String:
      return item.extra && item.kind == detail::CKind::Any ? &item.extra->anys.back() : &item.value;
    default: return nullptr;
  }
}
}  // namespace

const Value* Map::get(const ReadTxn& txn, std::string_view key) const {
  (void)txn;
  const detail::Item* item = live_entry(*s_, type_, key);
  return item ? entry_value(*item) : nullptr;
}

bool Map::holds_shared_type(const ReadTxn& txn, std::string_view key) const {
  (void)txn;
  const detail::Item* item = live_entry(*s_, type_, key);
  return item && item->kind == detail::CKind::Type;
}

// Counts entries holding nested shared types too, so the result can exceed the number of calls
// for_each makes.
uint32_t Map::len(const ReadTxn& txn) const {
  (void)txn;
  uint32_t n = 0;
  for (const auto& [k, v] : s_->types[type_]->map)
    if (v != detail::NONE && !s_->items[v].deleted()) ++n;
  return n;
}

void Map::for_each(const ReadTxn& txn, const std::function<void(std::string_view, const Value&)>& fn) const {
  (void)txn;
  for (const auto& [k, v] : s_->types[type_]->map) {
    if (v == detail::NONE) continue;
    const detail::Item& item = s_->items[v];
    if (item.deleted()) continue;
    if (const Value* val = entry_value(item)) fn(k, *val);
  }
}

std::size_t Map::keys_made(const ReadTxn& txn) const {
  (void)txn;
  return s_->types[type_]->map.size();
}

// If keys_made gave 3 earlier and two keys came since, first = 3 visits places 3 and 4. A new
// value under an older key keeps its old place and is not reported.
void Map::for_each_since(const ReadTxn& txn, std::size_t first,
                         const std::function<void(std::string_view, const Value&)>& fn) const {
  (void)txn;
  const detail::KeyMap& m = s_->types[type_]->map;
  if (first >= m.size()) return;
  for (auto it = m.begin() + static_cast<std::ptrdiff_t>(first); it != m.end(); ++it) {
    if (it->second == detail::NONE) continue;
    const detail::Item& item = s_->items[it->second];
    if (item.deleted()) continue;
    if (const Value* val = entry_value(item)) fn(it->first, *val);
  }
}

// Lists keys of nested shared types as well, for which get returns null.
std::vector<std::string> Map::keys(const ReadTxn& txn) const {
  (void)txn;
  std::vector<std::string> out;
  for (const auto& [k, v] : s_->types[type_]->map)
    if (v != detail::NONE && !s_->items[v].deleted()) out.push_back(k);
  std::sort(out.begin(), out.end());
  return out;
}

// The open state is read from the Store, not from txn, and a write after commit is dropped without
// an error.
void Map::insert(TransactionMut& txn, std::string_view key, Value value) {
  (void)txn;
  if (!s_->txn.open) return;
  s_->map_set(type_, key, std::move(value));
}

bool Map::remove(TransactionMut& txn, std::string_view key) {
  (void)txn;
  if (!s_->txn.open) return false;
  return s_->map_delete(type_, key);
}

// ---------------------------------------------------------------------------------------------
// Document

Doc::Doc() : Doc(DocOptions{}) {}
Doc::Doc(uint64_t client_id) : Doc(DocOptions{client_id, {}, true}) {}
Doc::Doc(DocOptions options) : s_(std::make_shared<detail::Store>()) {
  // A given id is cut to the bits of kMaxClient. An id of 0 counts as given, since only an absent
  // one is replaced by a random one.
  s_->client_id = options.client_id ? (*options.client_id & detail::kMaxClient) : detail::random_client_id();
  s_->guid = options.guid.empty() ? detail::random_guid() : std::move(options.guid);
  s_->gc = options.gc;
}
Doc::~Doc() = default;
// Moving passes on the pointer and leaves the Store in place, so map handles and open transactions
// keep working.
Doc::Doc(Doc&&) noexcept = default;
Doc& Doc::operator=(Doc&&) noexcept = default;

uint64_t Doc::client_id() const { return s_->client_id; }
void Doc::set_client_id(uint64_t id) { s_->client_id = id & detail::kMaxClient; }
const std::string& Doc::guid() const { return s_->guid; }

Map Doc::get_or_insert_map(std::string_view name) { return Map(s_, s_->root_type(name)); }

std::optional<Map> Doc::get_map(std::string_view name) const {
  auto it = s_->roots.find(std::string(name));
  if (it == s_->roots.end()) return std::nullopt;
  return Map(s_, it->second);
}

std::vector<std::string> Doc::root_names() const {
  std::vector<std::string> out;
  for (const auto& [name, idx] : s_->roots) out.push_back(name);
  std::sort(out.begin(), out.end());
  return out;
}

// Each success adds a reader that the Transaction's destructor takes away again, so holding the
// result too long makes transact_mut fail.
base::Result<Transaction> Doc::transact() const {
  if (s_->txn.open) return base::err("The document is busy with a write transaction.");
  s_->readers++;
  return Transaction(s_.get());
}

// Both checks come before begin, so a refused call leaves the running transaction as it was.
base::Result<TransactionMut> Doc::transact_mut() {
  if (s_->txn.open) return base::err("The document is busy with another write transaction.");
  if (s_->readers > 0) return base::err("The document is busy with a read transaction.");
  s_->begin(detail::TxnOrigin{});
  return TransactionMut(s_.get());
}

base::Result<TransactionMut> Doc::transact_mut(std::string origin) {
  if (s_->txn.open) return base::err("The document is busy with another write transaction.");
  if (s_->readers > 0) return base::err("The document is busy with a read transaction.");
  s_->begin(detail::TxnOrigin{std::move(origin), nullptr});
  return TransactionMut(s_.get());
}

StateVector Doc::state_vector() const { return s_->state_vector(); }
Clocks Doc::clocks() const { return s_->clocks(); }
std::vector<uint8_t> Doc::encode_state_vector() const { return s_->encode_state_vector(); }
std::vector<uint8_t> Doc::encode_state_as_update_v1(const StateVector& sv) const { return s_->encode_update(sv); }

// There is no explicit commit: txn commits when it goes out of scope, even if the update gave an
// error.
base::Result<void> Doc::apply_update_v1(std::span<const uint8_t> update) {
  auto txn = transact_mut();
  if (!txn) return base::err(txn.error());
  auto r = txn->apply_update_v1(update);
  return r;
}

// Ids come from a counter that only goes up, so removing one hook never changes which hook another
// id names.
uint64_t Doc::observe_after_transaction(AfterTransaction fn) {
  uint64_t id = s_->next_hook++;
  s_->hooks.push_back(detail::Store::Hook{id, nullptr, std::move(fn)});
  return id;
}

// An unknown or already removed id matches nothing and is harmless.
void Doc::unobserve(uint64_t subscription) {
  auto& h = s_->hooks;
  h.erase(std::remove_if(h.begin(), h.end(), [&](const auto& x) { return x.id == subscription; }), h.end());
}

bool Doc::has_pending() const { return !s_->pending_structs.empty() || !s_->pending_ds.empty(); }

}  // namespace platform::crdt
