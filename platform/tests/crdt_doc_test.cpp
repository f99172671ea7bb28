#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <regex>
#include "platform/tests/support/crdt_contents.hpp"

#include "platform/src/crdt/doc.hpp"
#include "platform/src/crdt/lib0.hpp"

namespace crdt = platform::crdt;
using crdt::Value;

namespace {

std::vector<uint8_t> bytes(std::initializer_list<uint8_t> b) { return std::vector<uint8_t>(b); }

void set(crdt::Doc& doc, std::string_view map, std::string_view key, Value v) {
  auto m = doc.get_or_insert_map(map);
  auto txn = doc.transact_mut();
  ASSERT_TRUE(txn.has_value());
  m.insert(*txn, key, std::move(v));
}

std::optional<Value> get(const crdt::Doc& doc, std::string_view map, std::string_view key) {
  auto m = doc.get_map(map);
  if (!m) return std::nullopt;
  auto txn = doc.transact();
  if (!txn) return std::nullopt;
  const Value* v = m->get(*txn, key);
  if (!v) return std::nullopt;
  return *v;
}

std::string contents(const crdt::Doc& doc) { return crdt::testing::contents(doc); }
using crdt::testing::from_hex;

std::vector<uint8_t> since(const crdt::Doc& doc, const crdt::Clocks& clocks) {
  auto txn = doc.transact();
  return txn ? txn->encode_update_since(clocks) : std::vector<uint8_t>{};
}

void sync(crdt::Doc& from, crdt::Doc& to) {
  auto delta = from.encode_state_as_update_v1(to.state_vector());
  ASSERT_TRUE(to.apply_update_v1(delta).has_value());
}

}  // namespace

TEST(CrdtDoc, MapInsertGetRemoveAndLiveIteration) {
  crdt::Doc doc(1);
  set(doc, "strokes_map", "a", Value::bytes(bytes({1, 2, 3})));
  set(doc, "strokes_map", "b", Value(true));
  set(doc, "strokes_map", "a", Value("text"));
  auto m = *doc.get_map("strokes_map");
  {
    auto txn = doc.transact_mut();
    EXPECT_TRUE(m.remove(*txn, "b"));
    EXPECT_FALSE(m.remove(*txn, "b"));
    EXPECT_FALSE(m.remove(*txn, "never"));
  }
  auto txn = doc.transact();
  ASSERT_TRUE(txn.has_value());
  EXPECT_EQ(m.len(*txn), 1u);
  ASSERT_NE(m.get(*txn, "a"), nullptr);
  EXPECT_EQ(*m.get(*txn, "a"), Value("text"));
  EXPECT_EQ(m.get(*txn, "b"), nullptr);
  int seen = 0;
  m.for_each(*txn, [&](std::string_view k, const Value&) {
    EXPECT_EQ(k, "a");
    ++seen;
  });
  EXPECT_EQ(seen, 1);
  EXPECT_FALSE(doc.get_map("absent").has_value());
  // A transaction reaches the same root maps as the document.
  const auto through_txn = txn->get_map(m.name());
  ASSERT_TRUE(through_txn.has_value());
  ASSERT_NE(through_txn->get(*txn, "a"), nullptr);
  EXPECT_EQ(*through_txn->get(*txn, "a"), Value("text"));
  EXPECT_FALSE(txn->get_map("absent").has_value());
}

// Keys keep the place they were first made, through removal and a second insert, and on a peer
// that received them: a reader that has seen the first places reads only what came after.
TEST(CrdtDoc, KeysKeepTheirFirstPlaceAndAReaderTakesWhatCameSince) {
  crdt::Doc doc(1);
  for (std::string_view k : {"m", "c", "x"}) set(doc, "strokes_map", k, Value(true));
  auto order = [](const crdt::Doc& d, std::size_t since) {
    std::string out;
    auto m = *d.get_map("strokes_map");
    auto txn = d.transact();
    m.for_each_since(*txn, since, [&](std::string_view k, const Value&) { out += k; });
    return out;
  };
  auto made = [](const crdt::Doc& d) {
    auto txn = d.transact();
    return d.get_map("strokes_map")->keys_made(*txn);
  };
  EXPECT_EQ(order(doc, 0), "mcx");
  EXPECT_EQ(made(doc), 3u);
  {
    auto m = *doc.get_map("strokes_map");
    auto txn = doc.transact_mut();
    m.remove(*txn, "c");
  }
  set(doc, "strokes_map", "a", Value(true));
  EXPECT_EQ(order(doc, 0), "mxa");
  EXPECT_EQ(order(doc, 3), "a");
  set(doc, "strokes_map", "c", Value(false));
  EXPECT_EQ(order(doc, 0), "mcxa");
  EXPECT_EQ(made(doc), 4u);
  EXPECT_EQ(order(doc, 4), "");
  EXPECT_EQ(order(doc, 99), "");
  // for_each goes the same way, here and on a peer that received the keys.
  auto each = [](const crdt::Doc& d) {
    std::string out;
    auto txn = d.transact();
    d.get_map("strokes_map")->for_each(*txn, [&](std::string_view k, const Value&) { out += k; });
    return out;
  };
  EXPECT_EQ(each(doc), "mcxa");
  crdt::Doc peer(2);
  sync(doc, peer);
  EXPECT_EQ(order(peer, 0), each(peer));
  EXPECT_EQ(made(peer), 4u);
  set(peer, "strokes_map", "z", Value(true));
  EXPECT_EQ(order(peer, 4), "z");
}

TEST(CrdtDoc, ByteBufferStaysDistinctFromListOfNumbers) {
  crdt::Doc a(1), b(2);
  set(a, "m", "buf", Value::bytes(bytes({1, 2})));
  set(a, "m", "list", Value(crdt::ValueList{Value(1), Value(2)}));
  sync(a, b);
  EXPECT_TRUE(get(b, "m", "buf")->is_bytes());
  EXPECT_EQ(get(b, "m", "list")->kind(), Value::Kind::Array);
  EXPECT_EQ(*get(b, "m", "buf"), Value::bytes(bytes({1, 2})));
}

TEST(CrdtDoc, AnyValuesRoundTrip) {
  const std::vector<Value> values = {
      Value::null(),
      Value::undefined(),
      Value(true),
      Value(false),
      Value(0),
      Value(-5),
      Value(int64_t{1} << 40),
      Value(2.5),
      Value(1e300),
      Value(""),
      Value("héllo"),
      Value::bytes({}),
      Value(crdt::ValueList{Value(1), Value("x"), Value(crdt::ValueList{})}),
      Value(crdt::ValueFields{{"z", Value(1)}, {"a", Value(crdt::ValueFields{{"n", Value::null()}})}}),
  };
  for (const auto& v : values) {
    crdt::lib0::Writer w;
    w.any(v);
    crdt::lib0::Reader r(w.buf);
    Value back = r.any();
    EXPECT_TRUE(r.ok()) << v.debug_text();
    EXPECT_EQ(back, v) << v.debug_text() << " came back as " << back.debug_text();
  }
}

// Text is read as the peers' strict decoder reads it: anything that is not well-formed UTF-8
// fails the read (and the update holding it).
TEST(CrdtDoc, InvalidUtf8FailsTheRead) {
  struct Case {
    std::vector<uint8_t> in;
    bool valid;
  };
  const std::vector<Case> cases = {
      {{'h', 0xC3, 0xA9}, true},
      {{0xF0, 0x9F, 0x98, 0x80}, true},  // a four-byte character
      {{'h', 0xC3, 0xFF}, false},
      {{0xF0, 0x9F, 'a'}, false},         // a cut sequence
      {{0xED, 0xA0, 0x80}, false},        // an encoded surrogate
      {{0xC0, 0xAF}, false},              // an overlong form
      {{0xF4, 0x90, 0x80, 0x80}, false},  // past U+10FFFF
      // Runs of ASCII are checked eight bytes at a time: what follows or splits a run is still
      // checked byte by byte.
      {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xC3, 0xA9}, true},
      {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xFF}, false},
      {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 0xFF, 'i'}, false},
      {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 0xED, 0xA0, 0x80}, false},
      {{'a', 0xC3, 0xA9, 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'}, true},
  };
  for (const auto& c : cases) {
    crdt::lib0::Writer w;
    w.var_bytes(c.in);
    crdt::lib0::Reader r(w.buf);
    std::string text = r.var_string();
    EXPECT_EQ(r.ok(), c.valid) << crdt::testing::to_hex(c.in);
    if (c.valid) {
      EXPECT_EQ(text, std::string(c.in.begin(), c.in.end()));
    }
  }
}

// A whole state of thousands of keys from hundreds of clients, overwritten and removed, copies
// whole: every map entry is found again (the entries grow past many rehashes on both sides),
// and the copy encodes to the same bytes.
TEST(CrdtDoc, ManyKeysFromManyClientsCopyWhole) {
  crdt::Doc doc(1);
  std::vector<crdt::Map> maps = {doc.get_or_insert_map("a"), doc.get_or_insert_map("b"), doc.get_or_insert_map("c")};
  for (int i = 0; i < 12000; ++i) {
    doc.set_client_id(static_cast<uint64_t>(1 + i % 700));
    auto txn = doc.transact_mut();
    ASSERT_TRUE(txn.has_value());
    auto& m = maps[static_cast<size_t>(i) % maps.size()];
    std::string key = "key-" + std::to_string(i % 5000) + (i % 7 == 0 ? "-Ã©" : "-entry-of-the-map");
    if (i % 11 == 0)
      m.remove(*txn, key);
    else
      m.insert(*txn, key, Value(int64_t{i}));
  }
  crdt::Doc copy(2);
  ASSERT_TRUE(copy.apply_update_v1(doc.encode_state_as_update_v1()).has_value());
  EXPECT_FALSE(copy.has_pending());
  EXPECT_EQ(contents(copy), contents(doc));
  EXPECT_EQ(copy.encode_state_as_update_v1(), doc.encode_state_as_update_v1());
  EXPECT_EQ(copy.state_vector(), doc.state_vector());
  size_t keys = 0;
  for (const char* name : {"a", "b", "c"}) {
    auto txn = copy.transact();
    ASSERT_TRUE(txn.has_value());
    keys += copy.get_map(name)->keys(*txn).size();
  }
  EXPECT_GT(keys, 4000u);
}

// Clients arrive in batches, ids in no order (small, 32-bit, past 32 bits), some writing more
// than once, and the vector is read between batches and inside a transaction: each time it is
// every writing client's next clock, written highest client first, and a whole state copied
// elsewhere gives the same vector.
TEST(CrdtDoc, StateVectorFollowsClientsAddedInAnyOrder) {
  crdt::Doc doc(1);
  auto m = doc.get_or_insert_map("strokes_map");
  std::map<uint64_t, uint64_t> expected;
  uint64_t x = 88172645463325252ull;
  auto next_id = [&] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    uint64_t kind = x % 3;
    return kind == 0 ? x % 1000 : kind == 1 ? x % 4294967296ull : x % (uint64_t{1} << 53);
  };
  std::vector<uint64_t> ids;
  for (int batch = 0; batch < 6; ++batch) {
    for (int i = 0; i < 400; ++i) {
      uint64_t id = i % 4 == 3 && !ids.empty() ? ids[(x >> 3) % ids.size()] : next_id();
      ids.push_back(id);
      doc.set_client_id(id);
      auto txn = doc.transact_mut();
      ASSERT_TRUE(txn.has_value());
      m.insert(*txn, "k" + std::to_string(i), Value(int64_t{i}));
      ++expected[id];
      if (i == 200) {
        crdt::StateVector mid = txn->clocks().state_vector();
        EXPECT_EQ(mid.clocks, expected) << "inside a transaction, batch " << batch;
        EXPECT_EQ(txn->encode_state_vector(), crdt::encode_state_vector(mid));
      }
    }
    EXPECT_EQ(doc.state_vector().clocks, expected) << "batch " << batch;
    std::vector<uint8_t> written = doc.encode_state_vector();
    EXPECT_EQ(written, crdt::encode_state_vector(crdt::StateVector{expected})) << "batch " << batch;
    auto read = crdt::decode_state_vector(written);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->clocks, expected);
  }
  crdt::Doc copy(2);
  ASSERT_TRUE(copy.apply_update_v1(doc.encode_state_as_update_v1()).has_value());
  EXPECT_EQ(copy.encode_state_vector(), doc.encode_state_vector());
  // A diff against a vector of some of the clients holds exactly the others' structs.
  crdt::StateVector half;
  for (const auto& [id, clock] : expected)
    if (id % 2 == 0) half.clocks[id] = clock;
  crdt::Doc partial(3);
  ASSERT_TRUE(partial.apply_update_v1(doc.encode_state_as_update_v1(half)).has_value());
  EXPECT_TRUE(partial.has_pending() || half.clocks.empty());
  ASSERT_TRUE(partial.apply_update_v1(doc.encode_state_as_update_v1(partial.state_vector())).has_value());
  EXPECT_FALSE(partial.has_pending());
  EXPECT_EQ(partial.encode_state_as_update_v1(), doc.encode_state_as_update_v1());
}

// Text of ours that is not well-formed UTF-8 is written with a U+FFFD for each ill-formed
// part, as the peers' encoder writes text, so that what we write can always be read again.
TEST(CrdtDoc, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  crdt::Doc doc(3);
  set(doc, "m", "k\xFF", Value(std::string_view("h\xC3\xFF \xF0\x9F\x98\x80 \xF0\x9F a\xED\xA0\x80")));
  crdt::Doc copy(4);
  ASSERT_TRUE(copy.apply_update_v1(doc.encode_state_as_update_v1()).has_value());
  EXPECT_EQ(contents(copy),
            "m/k\xEF\xBF\xBD=\"h\xEF\xBF\xBD\xEF\xBF\xBD \xF0\x9F\x98\x80 \xEF\xBF\xBD "
            "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\";");
}

TEST(CrdtDoc, TransactionsExcludeEachOtherWithoutBlocking) {
  crdt::Doc doc(1);
  {
    auto w = doc.transact_mut("live_draw");
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->origin(), std::optional<std::string>("live_draw"));
    EXPECT_FALSE(doc.transact_mut().has_value());
    EXPECT_FALSE(doc.transact().has_value());
  }
  auto r1 = doc.transact();
  auto r2 = doc.transact();
  EXPECT_TRUE(r1.has_value());
  EXPECT_TRUE(r2.has_value());
  EXPECT_FALSE(doc.transact_mut().has_value());
}

TEST(CrdtDoc, CommitReportsChangedMapsAndKeys) {
  crdt::Doc doc(1);
  auto strokes = doc.get_or_insert_map("strokes_map");
  auto texts = doc.get_or_insert_map("texts_map");
  auto txn = doc.transact_mut();
  strokes.insert(*txn, "s1", Value(1));
  texts.insert(*txn, "t1", Value(2));
  texts.insert(*txn, "t2", Value(3));
  auto summary = txn->commit();
  EXPECT_TRUE(summary.changed("strokes_map"));
  EXPECT_EQ(summary.maps["texts_map"], (std::set<std::string>{"t1", "t2"}));
  EXPECT_FALSE(summary.changed("comments_map"));
  auto empty = doc.transact_mut();
  EXPECT_TRUE(empty->commit().empty());
}

TEST(CrdtDoc, ObserversSeeLocalAndRemoteChangesWithTheirOrigin) {
  crdt::Doc doc(1), peer(2);
  std::vector<std::pair<std::string, std::optional<std::string>>> seen;
  auto sub = doc.observe_after_transaction([&](const crdt::ChangeSummary& s, const std::optional<std::string>& origin) {
    for (const auto& [map, keys] : s.maps)
      for (const auto& k : keys) seen.emplace_back(map + "/" + k, origin);
  });
  set(doc, "strokes_map", "mine", Value(1));
  set(peer, "texts_map", "theirs", Value(2));
  {
    auto txn = doc.transact_mut("remote");
    ASSERT_TRUE(txn->apply_update_v1(peer.encode_state_as_update_v1()).has_value());
  }
  { auto nothing = doc.transact_mut(); }
  doc.unobserve(sub);
  set(doc, "strokes_map", "later", Value(3));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<std::string, std::optional<std::string>>{"strokes_map/mine", std::nullopt}));
  EXPECT_EQ(seen[1], (std::pair<std::string, std::optional<std::string>>{"texts_map/theirs", "remote"}));
}

TEST(CrdtDoc, DeltasAgainstStateVectorsConverge) {
  crdt::Doc a(10), b(20);
  set(a, "m", "x", Value(1));
  sync(a, b);
  set(b, "m", "y", Value(2));
  set(a, "m", "x", Value(3));
  auto sv_a = a.state_vector();
  auto delta_b = b.encode_state_as_update_v1(sv_a);
  auto full_b = b.encode_state_as_update_v1();
  EXPECT_LT(delta_b.size(), full_b.size());
  sync(b, a);
  sync(a, b);
  EXPECT_EQ(contents(a), contents(b));
  EXPECT_EQ(contents(a), "m/x=3;m/y=2;");
  EXPECT_EQ(a.encode_state_as_update_v1(), b.encode_state_as_update_v1());
  auto sv = crdt::decode_state_vector(a.encode_state_vector());
  ASSERT_TRUE(sv.has_value());
  EXPECT_EQ(*sv, a.state_vector());
}

TEST(CrdtDoc, ConcurrentWritesToOneKeyResolveByClientId) {
  // The higher client id wins a conflict on the same key, whatever the order of delivery.
  for (int order = 0; order < 2; ++order) {
    crdt::Doc a(5), b(9), c(7);
    set(a, "m", "k", Value("from 5"));
    set(b, "m", "k", Value("from 9"));
    auto ua = a.encode_state_as_update_v1();
    auto ub = b.encode_state_as_update_v1();
    if (order == 0) {
      ASSERT_TRUE(c.apply_update_v1(ua).has_value());
      ASSERT_TRUE(c.apply_update_v1(ub).has_value());
    } else {
      ASSERT_TRUE(c.apply_update_v1(ub).has_value());
      ASSERT_TRUE(c.apply_update_v1(ua).has_value());
    }
    EXPECT_EQ(*get(c, "m", "k"), Value("from 9"));
    sync(c, a);
    sync(c, b);
    EXPECT_EQ(a.encode_state_as_update_v1(), c.encode_state_as_update_v1());
    EXPECT_EQ(b.encode_state_as_update_v1(), c.encode_state_as_update_v1());
  }
}

TEST(CrdtDoc, OutOfOrderUpdatesWaitAsPending) {
  crdt::Doc a(1), b(2);
  std::vector<std::vector<uint8_t>> updates;
  for (int i = 0; i < 3; ++i) {
    auto sv = a.state_vector();
    set(a, "m", "k", Value(i));
    set(a, "m", "other" + std::to_string(i), Value(i));
    updates.push_back(a.encode_state_as_update_v1(sv));
  }
  {
    auto sv = a.state_vector();
    auto m = a.get_or_insert_map("m");
    auto txn = a.transact_mut();
    m.remove(*txn, "other0");
    txn->commit();
    updates.push_back(a.encode_state_as_update_v1(sv));
  }
  for (int i : {3, 2, 1}) ASSERT_TRUE(b.apply_update_v1(updates[i]).has_value());
  EXPECT_TRUE(b.has_pending());
  EXPECT_EQ(contents(b), "");
  ASSERT_TRUE(b.apply_update_v1(updates[0]).has_value());
  EXPECT_FALSE(b.has_pending());
  EXPECT_EQ(contents(b), contents(a));
  EXPECT_EQ(b.encode_state_as_update_v1(), a.encode_state_as_update_v1());
}

TEST(CrdtDoc, APeerWritingUnderOurClientIdMovesUsToAFreshOne) {
  crdt::Doc a(42), twin(42), other(43);
  set(a, "m", "x", Value(1));
  set(twin, "m", "y", Value(2));
  // Our own structs coming back change nothing.
  ASSERT_TRUE(a.apply_update_v1(a.encode_state_as_update_v1()).has_value());
  EXPECT_EQ(a.client_id(), 42u);
  set(other, "m", "z", Value(3));
  ASSERT_TRUE(a.apply_update_v1(other.encode_state_as_update_v1()).has_value());
  EXPECT_EQ(a.client_id(), 42u);
  // The twin's structs share our id but not our history: they are taken as remote edits and
  // the next local edit goes out under a new id, so the two writers no longer collide.
  crdt::Doc fresh(42);
  ASSERT_TRUE(fresh.apply_update_v1(twin.encode_state_as_update_v1()).has_value());
  EXPECT_NE(fresh.client_id(), 42u);
  set(fresh, "m", "w", Value(4));
  ASSERT_TRUE(twin.apply_update_v1(fresh.encode_state_as_update_v1(twin.state_vector())).has_value());
  EXPECT_EQ(contents(twin), contents(fresh));
  EXPECT_EQ(contents(fresh), "m/w=4;m/y=2;");
}

// A document is known by its guid: a random version-4 UUID of its own unless one is given, kept
// when the client id it writes under moves.
TEST(CrdtDoc, EveryDocumentHasItsOwnGuidThatOutlivesItsClientId) {
  crdt::Doc a(42), b(42);
  const std::regex v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(a.guid(), v4)) << a.guid();
  EXPECT_TRUE(std::regex_match(b.guid(), v4)) << b.guid();
  EXPECT_NE(a.guid(), b.guid());
  EXPECT_EQ(crdt::Doc(crdt::DocOptions{.guid = "room-7"}).guid(), "room-7");
  // A twin's writes under our id move us to a fresh client id; the document stays the same one.
  set(b, "m", "y", Value(2));
  const std::string before = a.guid();
  ASSERT_TRUE(a.apply_update_v1(b.encode_state_as_update_v1()).has_value());
  EXPECT_NE(a.client_id(), 42u);
  EXPECT_EQ(a.guid(), before);
}

TEST(CrdtDoc, DeletedContentIsCollectedAndMerged) {
  crdt::Doc doc(1);
  for (int i = 0; i < 5; ++i) set(doc, "m", "k", Value::bytes(std::vector<uint8_t>(100, static_cast<uint8_t>(i))));
  auto before = doc.encode_state_as_update_v1().size();
  auto m = *doc.get_map("m");
  {
    auto txn = doc.transact_mut();
    m.remove(*txn, "k");
  }
  auto after = doc.encode_state_as_update_v1();
  // Overwritten buffers are collected at once; after the removal all five entries become one
  // tombstone of length 5.
  EXPECT_GT(before, 100u);
  EXPECT_LT(before, 140u);
  EXPECT_LT(after.size(), 20u);
  crdt::Doc other(2);
  ASSERT_TRUE(other.apply_update_v1(after).has_value());
  EXPECT_FALSE(get(other, "m", "k").has_value());
  EXPECT_EQ(other.state_vector().get(1), 5u);
}

// Structs that arrive from a peer merge as the writer's own do: a run of overwrites of one key,
// received as a whole state, and a removal received later leave one tombstone on both sides.
// A peer's other clients, whose structs never follow one another, are left as they came.
TEST(CrdtDoc, ReceivedStructsMergeAsTheWritersOwnDo) {
  crdt::Doc writer(1);
  crdt::Doc others(7);
  for (int i = 0; i < 5; ++i) set(writer, "m", "k", Value(i));
  for (int i = 0; i < 3; ++i) {
    others.set_client_id(static_cast<uint64_t>(100 + i));
    set(others, "m", "o" + std::to_string(i), Value(i));
  }
  ASSERT_TRUE(writer.apply_update_v1(others.encode_state_as_update_v1()).has_value());
  crdt::Doc reader(2);
  ASSERT_TRUE(reader.apply_update_v1(writer.encode_state_as_update_v1()).has_value());
  EXPECT_EQ(reader.encode_state_as_update_v1(), writer.encode_state_as_update_v1());
  auto sv = writer.state_vector();
  {
    auto m = *writer.get_map("m");
    auto txn = writer.transact_mut();
    m.remove(*txn, "k");
  }
  auto full = writer.encode_state_as_update_v1();
  ASSERT_TRUE(reader.apply_update_v1(writer.encode_state_as_update_v1(sv)).has_value());
  EXPECT_EQ(reader.encode_state_as_update_v1(), full);
  crdt::Doc fresh(3);
  ASSERT_TRUE(fresh.apply_update_v1(full).has_value());
  EXPECT_EQ(fresh.encode_state_as_update_v1(), full);
  EXPECT_FALSE(get(reader, "m", "k").has_value());
  EXPECT_EQ(get(reader, "m", "o2"), Value(2));
  // Client 1's five clocks are one collected struct, not one per overwrite: its group, the
  // struct with its map and key, and one range of the delete set add 14 bytes to the other
  // clients' state.
  EXPECT_EQ(full.size(), others.encode_state_as_update_v1().size() + 14);
}

// A room sends its whole delete set with every delta, so the same ranges come again and again,
// some wholly deleted already and some reaching clocks that are still live. Each step's result
// is checked against a fresh peer given every range named so far in one delete set.
TEST(CrdtDoc, DeleteSetsNamedAgainDeleteExactlyTheClocksNamed) {
  using Ranges = std::vector<std::pair<uint64_t, uint64_t>>;
  crdt::Doc writer(9);
  for (int i = 0; i < 10; ++i) set(writer, "m", "k" + std::to_string(i), Value(i));  // clocks 0 to 9
  const auto state = writer.encode_state_as_update_v1();
  auto deleting = [](const Ranges& ranges) {
    crdt::lib0::Writer w;
    w.var_uint(0);  // no structs
    w.var_uint(1);  // one client
    w.var_uint(9);
    w.var_uint(ranges.size());
    for (const auto& [clock, len] : ranges) {
      w.var_uint(clock);
      w.var_uint(len);
    }
    return w.buf;
  };
  struct Step {
    Ranges ranges;
    size_t live;  // entries left after the step
  };
  const std::vector<Step> steps = {
      {{{0, 3}}, 7},                 // deletes 0 to 2
      {{{0, 3}}, 7},                 // all deleted already
      {{{0, 5}}, 5},                 // 3 and 4 are still live
      {{{2, 1}}, 5},                 // within what is deleted
      {{{8, 1}, {6, 1}}, 3},         // out of order
      {{{8, 1}, {6, 1}}, 3},         // the same again
      {{{5, 1}, {6, 3}}, 1},         // 5 and 7 are live, 6 and 8 are not
      {{{0, 9}}, 1},                 // every clock deleted already but 9, which is not named
      {{{9, 5}}, 0},                 // 9, and clocks 10 to 13 not received yet
  };
  crdt::Doc peer(5);
  ASSERT_TRUE(peer.apply_update_v1(state).has_value());
  Ranges named;
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(peer.apply_update_v1(deleting(steps[i].ranges)).has_value());
    named.insert(named.end(), steps[i].ranges.begin(), steps[i].ranges.end());
    std::sort(named.begin(), named.end());
    crdt::Doc fresh(6);
    ASSERT_TRUE(fresh.apply_update_v1(state).has_value());
    ASSERT_TRUE(fresh.apply_update_v1(deleting(named)).has_value());
    {
      auto txn = peer.transact();
      EXPECT_EQ(peer.get_map("m")->len(*txn), steps[i].live);
    }
    EXPECT_EQ(contents(peer), contents(fresh));
    EXPECT_EQ(peer.encode_state_as_update_v1(), fresh.encode_state_as_update_v1());
  }
  EXPECT_TRUE(peer.has_pending()) << "clocks 10 to 13 wait";
}

TEST(CrdtDoc, BadInputFailsAndLeavesTheDocumentUnchanged) {
  crdt::Doc src(3);
  set(src, "m", "k", Value::bytes(bytes({9, 9, 9})));
  set(src, "m", "j", Value(crdt::ValueList{Value(1)}));
  auto good = src.encode_state_as_update_v1();
  std::vector<std::vector<uint8_t>> bad;
  for (size_t n = 1; n < good.size(); ++n)
    bad.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
  bad.push_back(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));  // count beyond 2^53
  bad.push_back(bytes({0x7F, 0x01}));                                            // 127 clients in two bytes
  bad.push_back(bytes({1, 1, 1, 0, 0x1F}));                                      // unknown content ref 31
  bad.push_back(bytes({1, 1, 1, 0xF0, 0xFF, 0xFF, 0xFF, 0x0F, 0, 1, 0}));        // clock past 32 bits
  // What the peers refuse while reading or integrating: content that must be JSON and is not,
  // a key that is not UTF-8, an origin of the struct's own client past what it holds.
  bad.push_back(from_hex("0301010000070102020001010100050505050000"));
  bad.push_back(from_hex("010103000401016d01ff01610000"));
  bad.push_back(from_hex("0101030084030501610000"));
  bad.push_back(from_hex("000105010900"));  // a deletion of no length at a clock not received
  {
    // Arrays nested far deeper than any record.
    std::vector<uint8_t> deep = {1, 1, 1, 0, 8 | 0, 1, 1, 'm', 1};
    deep[4] = 8;
    for (int i = 0; i < 200; ++i) {
      deep.push_back(117);
      deep.push_back(1);
    }
    deep.push_back(126);
    deep.push_back(0);
    bad.push_back(deep);
  }
  crdt::Doc doc(4);
  set(doc, "m", "mine", Value(1));
  auto reference = doc.encode_state_as_update_v1();
  for (const auto& b : bad) {
    auto r = doc.apply_update_v1(b);
    EXPECT_FALSE(r.has_value()) << "accepted " << b.size() << " bytes";
    EXPECT_EQ(doc.encode_state_as_update_v1(), reference);
  }
  EXPECT_TRUE(doc.apply_update_v1(from_hex("000104010000")).has_value()) << "no length at a clock it holds";
  EXPECT_EQ(doc.encode_state_as_update_v1(), reference);
  EXPECT_FALSE(crdt::decode_state_vector(bytes({2, 1})).has_value());
  EXPECT_FALSE(crdt::decode_state_vector(bytes({1, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})).has_value());
}

// What waits for its dependencies travels in every encoding, as the peers write it, so a
// snapshot taken meanwhile loses nothing. The bytes are those of npm yjs for the same steps.
TEST(CrdtDoc, PendingDataTravelsInEveryEncoding) {
  struct Case {
    const char* name;
    const char* u1;
    const char* u2;
    const char* b_state;  // the whole state of B, which applied only u2
    const char* c_contents;
  };
  const Case cases[] = {
      {"an entry that waits for an earlier one", "0101010028010b7374726f6b65735f6d6170026b31017d0100",
       "0101010128010b7374726f6b65735f6d6170026b32017d0200", "0101010128010b7374726f6b65735f6d6170026b32017d0200",
       "strokes_map/k1=1;strokes_map/k2=2;"},
      {"a deletion that arrives before its entry", "0101010028010b7374726f6b65735f6d6170026b31017d0100", "000101010001",
       "000101010001", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    crdt::Doc b(2);
    ASSERT_TRUE(b.apply_update_v1(from_hex(c.u2)).has_value());
    EXPECT_TRUE(b.has_pending());
    auto b_state = b.encode_state_as_update_v1();
    EXPECT_EQ(b_state, from_hex(c.b_state));
    // A peer that has seen nothing of client 1 lacks the same; one that has seen it all, nothing.
    crdt::StateVector seen_all;
    seen_all.clocks[1] = 2;
    EXPECT_EQ(b.encode_state_as_update_v1(crdt::StateVector{{{1, 0}}}), b_state);
    for (bool state_first : {true, false}) {
      crdt::Doc peer(3);
      std::vector<std::vector<uint8_t>> order = {b_state, from_hex(c.u1)};
      if (!state_first) std::swap(order[0], order[1]);
      for (const auto& u : order) ASSERT_TRUE(peer.apply_update_v1(u).has_value());
      EXPECT_EQ(contents(peer), c.c_contents) << (state_first ? "B's state first" : "u1 first");
      EXPECT_FALSE(peer.has_pending());
    }
    ASSERT_TRUE(b.apply_update_v1(from_hex(c.u1)).has_value());
    EXPECT_FALSE(b.has_pending());
    EXPECT_EQ(contents(b), c.c_contents);
  }
}

TEST(CrdtDoc, NumbersAreWrittenAsAJavaScriptPeerWritesThem) {
  struct Case {
    Value in;
    const char* hex;  // the Any as npm lib0 writes the same JavaScript value
    Value back;
  };
  const Case cases[] = {
      {Value(int64_t{5}), "7d05", Value(int64_t{5})},
      {Value(int64_t{-2147483647}), "7dffffffff0f", Value(int64_t{-2147483647})},
      {Value(int64_t{2147483648}), "7c4f000000", Value(int64_t{2147483648})},                // exact in 32-bit float
      {Value(int64_t{1700000000000}), "7b4278bcfe56800000", Value(int64_t{1700000000000})},  // a time in ms
      {Value(int64_t{9007199254740993}), "7c5a000000",
       Value(int64_t{9007199254740992})},  // past 2^53: the nearest double
      {Value(2.5), "7c40200000", Value(2.5)},
      {Value(0.1), "7b3fb999999999999a", Value(0.1)},
      {Value::big_int(7), "7a0000000000000007", Value(int64_t{7})},  // a peer's 64-bit integer stays one
      {Value(std::numeric_limits<int64_t>::min()), "7cdf000000", Value(std::numeric_limits<int64_t>::min())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.debug_text());
    crdt::lib0::Writer w;
    w.any(c.in);
    EXPECT_EQ(w.buf, from_hex(c.hex));
    crdt::lib0::Reader r(w.buf);
    Value back = r.any();
    EXPECT_EQ(back, c.back);
    EXPECT_EQ(back.kind(), c.back.kind());
    crdt::lib0::Writer again;
    again.any(back);
    EXPECT_EQ(again.buf, w.buf) << "written back as it came";
  }
}

TEST(CrdtDoc, RejectedUpdateLeavesPendingDataAsItWas) {
  crdt::Doc b(2);
  ASSERT_TRUE(b.apply_update_v1(from_hex("0101010128010b7374726f6b65735f6d6170026b32017d0200")).has_value());
  ASSERT_TRUE(b.apply_update_v1(from_hex("000105010001")).has_value());
  auto before = b.encode_state_as_update_v1();
  auto good = from_hex("0101010028010b7374726f6b65735f6d6170026b31017d0100");
  for (size_t n = 1; n < good.size(); ++n) {
    EXPECT_FALSE(b.apply_update_v1(std::span(good).first(n)).has_value()) << n;
    EXPECT_EQ(b.encode_state_as_update_v1(), before);
    EXPECT_TRUE(b.has_pending());
  }
  ASSERT_TRUE(b.apply_update_v1(good).has_value());
  EXPECT_EQ(contents(b), "strokes_map/k1=1;strokes_map/k2=2;");
  EXPECT_TRUE(b.has_pending()) << "the deletion of client 5's clock 0 still waits";
}

// A struct that waits while it refers to its own client's clock at or past its own can never
// go in: the peers take it and fail on the update that lets it in (dropping all that waits).
// It is refused on arrival, so every later update still goes in.
TEST(CrdtDoc, AWaitingStructThatCanNeverGoInIsRefusedOnArrival) {
  crdt::Doc doc(7);
  auto before = doc.encode_state_as_update_v1();
  // Client 3's clock 1, whose origin is its own clock 9: it would wait for clock 0.
  EXPECT_FALSE(doc.apply_update_v1(from_hex("0101030184030901620000")).has_value());
  EXPECT_EQ(doc.encode_state_as_update_v1(), before);
  EXPECT_FALSE(doc.has_pending());
  EXPECT_TRUE(doc.apply_update_v1(from_hex("010103000401016d016100")).has_value()) << "client 3's clock 0";
  EXPECT_EQ(doc.state_vector().get(3), 1u);
  // An origin of its own client before its own clock is taken as ever.
  EXPECT_TRUE(doc.apply_update_v1(from_hex("0101030184030001620000")).has_value());
  EXPECT_EQ(doc.state_vector().get(3), 2u);
}

// Embedded content must hold one JSON value, as the peers' JSON parser reads it; an update
// holding anything else is refused.
TEST(CrdtDoc, EmbeddedContentMustBeJson) {
  struct Case {
    std::string text;
    bool json;
  };
  const Case cases[] = {
      {"1", true},
      {"-0.5e+3", true},
      {" [1, {\"a\": [true, null]}] ", true},
      {"{}", true},
      {"\"\\u00e9\\ud800\"", true},  // a lone surrogate escape
      {"1e400", true},               // past a double's range
      {"[[[[[[[[[[]]]]]]]]]]", true},
      {"{\"a\":1,}", false},
      {"[1,]", false},
      {"01", false},
      {"1.", false},
      {".5", false},
      {"-", false},
      {"\"a", false},
      {"nul", false},
      {"[1 2]", false},
      {"{\"a\" 1}", false},
      {"{1:2}", false},
      {"\"\t\"", false},      // a raw control character in a string
      {"\xC2\xA0 1", false},  // white space JSON does not know
      {"[[]", false},
      {"{\"a\":1}}", false},
      {"\"\\x\"", false},
      {"true false", false},
      {"  ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    crdt::lib0::Writer w;
    for (uint8_t b : {1, 1, 3, 0, 5, 1}) w.byte(b);  // client 3's clock 0: embedded content under root "m"
    w.var_string("m");
    w.var_string(c.text);
    w.byte(0);
    crdt::Doc doc(4);
    EXPECT_EQ(doc.apply_update_v1(w.buf).has_value(), c.json);
    EXPECT_EQ(doc.state_vector().get(3), c.json ? 1u : 0u);
  }
}

// Updates yjs takes and this document refuses, whole, for clocks it cannot hold: each is what npm
// yjs wrote back after taking it (holding it, or keeping it waiting), so a yjs peer may send it.
TEST(CrdtDoc, ClocksPastWhatTheDocumentHoldsAreRefused) {
  struct Case {
    const char* name;
    const char* hex;
  };
  const Case cases[] = {
      // Client 3: a collected run of 2^32 clocks, then m/k = 1 at clock 2^32; yjs holds both.
      {"a struct at clock 2^32, held", "010203000080808080102801016d016b017d01010301008080808010"},
      // m/k = 1 at client 3's clock 2^32 alone; yjs keeps it waiting for the clocks before it.
      {"a struct at clock 2^32, waiting", "01010380808080102801016d016b017d0100"},
      // Client 3's clock 0 after client 5's clock 2^32; yjs keeps it waiting for that clock.
      {"an origin at clock 2^32", "0101030088058080808010017d0100"},
      // The same after client 5's clock 2^53 + 2, which yjs reads as a JavaScript number.
      {"an origin at clock 2^53 + 2", "0101030088058280808080808010017d0100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    crdt::Doc doc(4);
    set(doc, "m", "mine", Value(1));
    const auto before = doc.encode_state_as_update_v1();
    EXPECT_FALSE(doc.apply_update_v1(from_hex(c.hex)).has_value());
    EXPECT_EQ(doc.encode_state_as_update_v1(), before);
    EXPECT_FALSE(doc.has_pending());
    EXPECT_EQ(doc.state_vector().get(3), 0u);
    // Client 3's clock 0 as an honest peer writes it still goes in.
    EXPECT_TRUE(doc.apply_update_v1(from_hex("010103000401016d016100")).has_value());
    EXPECT_EQ(doc.state_vector().get(3), 1u);
  }
}

// The clocks a room link keeps encode what the holder lacks exactly as the state vector taken at
// the same moment does, with one client held back, and nothing against another document.
TEST(CrdtDoc, ClocksTakenFromTheDocumentEncodeAsItsStateVector) {
  crdt::Doc peer(3), doc(4);
  set(peer, "m", "p1", Value(1));
  sync(peer, doc);
  set(doc, "m", "d1", Value(2));
  const crdt::Clocks clocks = doc.clocks();
  const crdt::StateVector sv = doc.state_vector();
  EXPECT_EQ(clocks.state_vector(), sv);
  EXPECT_EQ(clocks.get(3), 1u);
  EXPECT_EQ(clocks.get(4), 1u);
  EXPECT_EQ(clocks.get(9), 0u);
  // Later structs of known clients, of a client met since, a deletion, and an entry that waits.
  set(doc, "m", "d2", Value(3));
  set(peer, "m", "p2", Value(4));
  sync(peer, doc);
  crdt::Doc late(5);
  set(late, "m", "l1", Value(5));
  sync(late, doc);
  {
    auto m = doc.get_or_insert_map("m");
    auto txn = doc.transact_mut();
    m.remove(*txn, "p1");
  }
  EXPECT_EQ(since(doc, clocks), doc.encode_state_as_update_v1(sv));
  ASSERT_TRUE(doc.apply_update_v1(from_hex("0101010128010b7374726f6b65735f6d6170026b32017d0200")).has_value());
  ASSERT_TRUE(doc.has_pending());
  EXPECT_EQ(since(doc, clocks), doc.encode_state_as_update_v1(sv));
  // This client's own clock held back to before its first struct, as a receive does before a send.
  crdt::Clocks held = doc.clocks();
  held.hold(4, 0);
  crdt::StateVector held_sv = doc.state_vector();
  held_sv.clocks.erase(4);
  EXPECT_EQ(held.get(4), 0u);
  EXPECT_EQ(held.state_vector(), held_sv);
  EXPECT_EQ(since(doc, held), doc.encode_state_as_update_v1(held_sv));
  // Clocks of another document, or none, hold nothing here.
  EXPECT_EQ(since(doc, peer.clocks()), doc.encode_state_as_update_v1());
  EXPECT_EQ(since(doc, crdt::Clocks{}), doc.encode_state_as_update_v1());
}

// Clocks brought up to the document give what taking them again gives, whether one write
// transaction has passed since (only its clients are read), none, several, or one they were taken in.
TEST(CrdtDoc, ClocksFollowTheDocument) {
  crdt::Doc doc(4), peer(3), other(8);
  set(peer, "m", "p1", Value(1));
  sync(peer, doc);
  auto expect_follows = [&](crdt::Clocks& c, const char* what) {
    c.follow(doc);
    EXPECT_EQ(c.state_vector(), doc.state_vector()) << what;
    EXPECT_EQ(since(doc, c), doc.encode_state_as_update_v1(doc.state_vector())) << what;
  };
  crdt::Clocks c = doc.clocks();
  c.hold(4, 7);
  expect_follows(c, "nothing since, a client held");
  set(peer, "m", "p2", Value(2));
  sync(peer, doc);
  expect_follows(c, "one received update");
  set(other, "m", "o1", Value(3));
  sync(other, doc);
  expect_follows(c, "an update from a client met since");
  set(doc, "m", "d1", Value(4));
  set(peer, "m", "p3", Value(5));
  sync(peer, doc);
  expect_follows(c, "two transactions");
  {
    auto txn = doc.transact_mut();
    c = txn->clocks();
    doc.get_or_insert_map("m").insert(*txn, "d2", Value(6));
  }
  expect_follows(c, "taken inside the transaction that followed");
  crdt::Clocks foreign = peer.clocks();
  expect_follows(foreign, "another document's");
}

// A text joined a piece at a time reads as the whole text, and its copies and moves stay whole.
TEST(CrdtDoc, TextGrownByAppendingStaysWhole) {
  Value text("");
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    const std::string piece = i % 7 == 0 ? "\xC3\xA9t" : std::string(1, static_cast<char>('a' + i % 26));
    text.append_text(piece);
    expected += piece;
    if (i == 500) {
      Value copy = text;
      EXPECT_EQ(copy.as_string(), expected);
      copy.append_text("!");
      EXPECT_EQ(text.as_string(), expected) << "the copy grows on its own";
    }
  }
  EXPECT_EQ(text.as_string(), expected);
  Value moved = std::move(text);
  EXPECT_EQ(moved, Value(expected));
  moved.append_text("z");
  EXPECT_EQ(moved.as_string(), expected + "z");
  Value number(5);
  number.append_text("x");
  EXPECT_EQ(number, Value(5)) << "only a string takes text";
}
