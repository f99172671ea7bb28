// Our document against the reference peer (npm yjs under node): updates cross in both
// directions, deltas converge to the same bytes, and undo steps match.
#include <gtest/gtest.h>
#include "platform/tests/support/crdt_contents.hpp"
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include <fmt/format.h>

#include "platform/src/crdt/doc.hpp"
#include "platform/src/crdt/lib0.hpp"
#include "platform/src/crdt/store.hpp"
#include "platform/src/crdt/undo.hpp"
#include "tests/support/run_tool.hpp"

namespace crdt = platform::crdt;
namespace fs = std::filesystem;
using crdt::Value;

namespace {

class Interop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::require_tool("node"));
    ASSERT_TRUE(fs::exists(fs::path(TESSALINE_NODE_MODULES) / "yjs" / "package.json"))
        << "npm yjs is not installed (run scripts/install-deps)";
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("tessaline-crdt-interop-" + std::to_string(rd()) + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Runs one command of the peer script; true when it exited with 0 (what the peer wrote to
  // its error stream is printed with the failure).
  ::testing::AssertionResult peer(const std::string& command) {
    std::string script = std::string(TESSALINE_SOURCE_DIR) + "/tests/crdt_interop/peer.js";
    const auto r = test_support::run_tool({"node", script, command, dir_.string()},
                                          {.env = {std::string("TESSALINE_NODE_MODULES=") + TESSALINE_NODE_MODULES}});
    if (r.status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "peer " << command << " exited with " << r.status << ": " << r.err;
  }

  std::vector<uint8_t> read(const std::string& name) {
    std::ifstream f(dir_ / name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  std::string read_text(const std::string& name) {
    auto b = read(name);
    return std::string(b.begin(), b.end());
  }
  void write(const std::string& name, const std::vector<uint8_t>& b) {
    std::ofstream f(dir_ / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  void write_text(const std::string& name, const std::string& s) {
    write(name, std::vector<uint8_t>(s.begin(), s.end()));
  }

  fs::path dir_;
};

std::string dump(const crdt::Doc& doc) { return crdt::testing::contents(doc); }

void set(crdt::Doc& doc, std::string_view map, std::string_view key, Value v) {
  auto m = doc.get_or_insert_map(map);
  auto txn = doc.transact_mut();
  m.insert(*txn, key, std::move(v));
}

void erase(crdt::Doc& doc, std::string_view map, std::string_view key) {
  auto m = doc.get_or_insert_map(map);
  auto txn = doc.transact_mut();
  m.remove(*txn, key);
}

void sync(crdt::Doc& from, crdt::Doc& to) {
  ASSERT_TRUE(to.apply_update_v1(from.encode_state_as_update_v1(to.state_vector())).has_value());
}

}  // namespace

TEST_F(Interop, UpdatesMadeByYjsGiveYjsContents) {
  ASSERT_TRUE(peer("yjs-updates"));
  int n = std::stoi(read_text("count.txt"));
  ASSERT_GT(n, 10);
  std::string expected = read_text("expected.txt");
  // In the order they were made.
  crdt::Doc in_order(77);
  for (int i = 0; i < n; ++i) ASSERT_TRUE(in_order.apply_update_v1(read(fmt::format("u{}.bin", i))).has_value()) << i;
  EXPECT_EQ(dump(in_order), expected);
  // Delivered backwards: everything waits until the first update arrives last.
  crdt::Doc reversed(78);
  for (int i = n - 1; i >= 0; --i)
    ASSERT_TRUE(reversed.apply_update_v1(read(fmt::format("u{}.bin", i))).has_value()) << i;
  EXPECT_FALSE(reversed.has_pending());
  EXPECT_EQ(read_text("merged_pending.txt"), "false");
  EXPECT_EQ(dump(reversed), expected);
  EXPECT_EQ(reversed.encode_state_as_update_v1(), read("merged.bin"));
  EXPECT_NE(expected.find("strokes_map/k=\"C\";"), std::string::npos) << "the highest client wins a concurrent set";
}

TEST_F(Interop, NestedTypesListsAndTextSurviveAndCollectAsInYjs) {
  ASSERT_TRUE(peer("nested"));
  crdt::Doc doc(9);
  ASSERT_TRUE(doc.apply_update_v1(read("first.bin")).has_value());
  auto m = *doc.get_map("strokes_map");
  {
    auto txn = doc.transact();
    EXPECT_TRUE(m.holds_shared_type(*txn, "nested"));
    EXPECT_EQ(m.get(*txn, "nested"), nullptr);
    ASSERT_NE(m.get(*txn, "plain"), nullptr);
  }
  EXPECT_EQ(doc.encode_state_as_update_v1(), read("first.bin"));
  ASSERT_TRUE(doc.apply_update_v1(read("second.bin")).has_value());
  {
    auto txn = doc.transact();
    EXPECT_FALSE(m.holds_shared_type(*txn, "nested"));
  }
  // The removed map's entries became tombstones exactly as the peer collected them.
  EXPECT_EQ(doc.encode_state_as_update_v1(), read("final.bin"));
  EXPECT_EQ(dump(doc), read_text("final_dump.txt"));
}

TEST_F(Interop, DeeplyNestedTypesAreCutOffAndStayRemovable) {
  ASSERT_TRUE(peer("deep"));
  crdt::Doc doc(9);
  ASSERT_TRUE(doc.apply_update_v1(read("deep.bin")).has_value());
  auto m = *doc.get_map("strokes_map");
  {
    auto txn = doc.transact_mut();
    EXPECT_TRUE(m.holds_shared_type(*txn, "n"));
    EXPECT_TRUE(m.remove(*txn, "n"));
  }
  EXPECT_EQ(doc.state_vector().get(6), 201u);
  crdt::Doc copy(10);
  EXPECT_TRUE(copy.apply_update_v1(doc.encode_state_as_update_v1()).has_value());
}

TEST_F(Interop, OurUpdatesAppliedInYjsGiveOurContents) {
  crdt::Doc a(11), b(12), c(13);
  std::vector<std::vector<uint8_t>> updates;
  auto record = [&](crdt::Doc& d, auto&& edit) {
    auto sv = d.state_vector();
    edit();
    updates.push_back(d.encode_state_as_update_v1(sv));
  };
  record(a, [&] {
    set(a, "strokes_map", "buf", Value::bytes(std::vector<uint8_t>(100, 3)));
    set(a, "strokes_map", "n", Value(5));
    set(a, "strokes_map", "f", Value(2.5));
    set(a, "strokes_map", "obj", Value(crdt::ValueFields{{"x", Value(crdt::ValueList{Value(true), Value::null()})}}));
    set(a, "private_comments_map", "c1", Value(true));
  });
  sync(a, b);
  sync(a, c);
  record(a, [&] { set(a, "strokes_map", "k", Value("a")); });
  record(b, [&] {
    set(b, "strokes_map", "k", Value("b"));
    erase(b, "strokes_map", "n");
  });
  record(c, [&] {
    set(c, "strokes_map", "k", Value("c"));
    set(c, "strokes_map", "buf", Value::bytes(std::vector<uint8_t>{1}));
    set(c, "strokes_map", "buf", Value::bytes(std::vector<uint8_t>{1, 2}));
  });
  crdt::Doc merged(99);
  for (const auto& u : updates) ASSERT_TRUE(merged.apply_update_v1(u).has_value());
  for (size_t i = 0; i < updates.size(); ++i) write("ours" + std::to_string(i) + ".bin", updates[i]);
  write_text("count.txt", std::to_string(updates.size()));
  ASSERT_TRUE(peer("apply-ours"));
  EXPECT_EQ(read_text("dump_js.txt"), dump(merged));
  EXPECT_EQ(read("full_js.bin"), merged.encode_state_as_update_v1());
  EXPECT_NE(dump(merged).find("strokes_map/k=\"c\";"), std::string::npos);
}

TEST_F(Interop, DeltaExchangeConvergesToTheSameBytes) {
  crdt::Doc a(100);
  set(a, "strokes_map", "a1", Value::bytes(std::vector<uint8_t>{1, 1}));
  set(a, "strokes_map", "k", Value("from us"));
  write("a1.bin", a.encode_state_as_update_v1());
  ASSERT_TRUE(peer("converge1"));
  // Concurrent with the peer's edits.
  set(a, "strokes_map", "k", Value("from us again"));
  set(a, "texts_map", "t", Value(6));
  set(a, "strokes_map", "a2", Value::bytes(std::vector<uint8_t>{1, 2}));
  write("a_sv.bin", a.encode_state_vector());
  ASSERT_TRUE(peer("converge2"));
  ASSERT_TRUE(a.apply_update_v1(read("b_delta.bin")).has_value());
  auto b_sv = crdt::decode_state_vector(read("b_sv.bin"));
  ASSERT_TRUE(b_sv.has_value());
  write("a_delta.bin", a.encode_state_as_update_v1(*b_sv));
  ASSERT_TRUE(peer("converge3"));
  EXPECT_EQ(read_text("b_dump.txt"), dump(a));
  EXPECT_EQ(read("b_final.bin"), a.encode_state_as_update_v1());
  // Client 200 is higher: its concurrent writes win.
  EXPECT_NE(dump(a).find("strokes_map/k=\"from yjs\";"), std::string::npos);
  EXPECT_NE(dump(a).find("texts_map/t=5;"), std::string::npos);
}

TEST_F(Interop, UndoScriptGivesTheSameStepsAsYjs) {
  std::string script_path = std::string(TESSALINE_SOURCE_DIR) + "/tests/crdt_interop/undo_script.txt";
  std::ifstream in(script_path);
  std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(script.empty());
  write_text("undo_script.txt", script);
  ASSERT_TRUE(peer("undo"));

  crdt::Doc doc(1);
  uint64_t now = 0;
  crdt::UndoOptions options;
  options.clock = [&] { return now; };
  crdt::UndoManager mgr(doc, doc.get_or_insert_map("strokes_map"), options);
  mgr.expand_scope(doc.get_or_insert_map("texts_map"));
  std::string out;
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string op;
    f >> now >> op;
    std::optional<std::string> origin;
    if (op == "origin") {
      std::string o;
      f >> o >> op;
      origin = o;
    }
    if (op == "set" || op == "del") {
      std::string map, key;
      int64_t v = 0;
      f >> map >> key >> v;
      auto m = doc.get_or_insert_map(map);
      auto txn = origin ? doc.transact_mut(*origin) : doc.transact_mut();
      ASSERT_TRUE(txn.has_value());
      if (op == "set")
        m.insert(*txn, key, Value(v));
      else
        m.remove(*txn, key);
    } else if (op == "undo") {
      ASSERT_TRUE(mgr.undo().has_value());
    } else if (op == "redo") {
      ASSERT_TRUE(mgr.redo().has_value());
    } else if (op == "stop") {
      mgr.stop_capturing();
    } else if (op == "clear") {
      mgr.clear();
    }
    out += "undo=" + std::to_string(mgr.undo_stack_len()) + " redo=" + std::to_string(mgr.redo_stack_len()) + " " +
           dump(doc) + "\n";
  }
  std::istringstream ours(out), theirs(read_text("undo_js.txt"));
  std::string a, b;
  int n = 0;
  while (std::getline(theirs, b)) {
    ASSERT_TRUE(static_cast<bool>(std::getline(ours, a))) << "missing line " << n;
    EXPECT_EQ(a, b) << "after step " << n;
    ++n;
  }
  EXPECT_GT(n, 20);
  EXPECT_EQ(doc.encode_state_as_update_v1(), read("undo_js.bin"));
}

using crdt::testing::from_hex;
using crdt::testing::to_hex;

namespace {

// Replays shuffled histories as the peer wrote them ("h <state vector>" starts one, "u <update>
// <whole state> <state vector> <diff against that state vector> <pending>" is one step): after
// every single update, each encoding is byte for byte yjs's, and data waits exactly when it
// waits in yjs. Counts the histories, the steps and the steps with data waiting.
struct HistoryCounts {
  int histories = 0, steps = 0, pending_steps = 0;
};
void replay_histories(const std::string& text, HistoryCounts& counts) {
  std::istringstream lines(text);
  std::string line;
  std::optional<crdt::Doc> doc;
  crdt::StateVector sv_ref;
  int step = 0, mismatches = 0;
  while (std::getline(lines, line) && mismatches < 5) {
    std::istringstream f(line);
    std::string tag;
    f >> tag;
    if (tag == "h") {
      std::string sv;
      f >> sv;
      auto decoded = crdt::decode_state_vector(from_hex(sv));
      ASSERT_TRUE(decoded.has_value());
      sv_ref = *decoded;
      doc.emplace(7);
      ++counts.histories;
      step = 0;
      continue;
    }
    ASSERT_EQ(tag, "u");
    ASSERT_TRUE(doc.has_value());
    std::string update, state, sv, delta;
    int pending = 0;
    f >> update >> state >> sv >> delta >> pending;
    const int history = counts.histories - 1;
    ASSERT_TRUE(doc->apply_update_v1(from_hex(update)).has_value()) << "history " << history << " step " << step;
    bool same = to_hex(doc->encode_state_as_update_v1()) == state && to_hex(doc->encode_state_vector()) == sv &&
                to_hex(doc->encode_state_as_update_v1(sv_ref)) == delta && doc->has_pending() == (pending == 1);
    if (!same) {
      ++mismatches;
      ADD_FAILURE() << "history " << history << " step " << step << "\n update " << update << "\n yjs  " << state
                    << "\n ours " << to_hex(doc->encode_state_as_update_v1()) << "\n yjs delta  " << delta
                    << "\n ours delta " << to_hex(doc->encode_state_as_update_v1(sv_ref)) << "\n pending yjs "
                    << pending << " ours " << doc->has_pending();
    }
    ++step;
    ++counts.steps;
    counts.pending_steps += pending;
  }
}

}  // namespace

// Histories of maps of values, as the annotation maps hold them.
TEST_F(Interop, EveryStepOfShuffledHistoriesEncodesAsInYjs) {
  ASSERT_TRUE(peer("histories"));
  HistoryCounts counts;
  replay_histories(read_text("histories.txt"), counts);
  EXPECT_EQ(counts.histories, 100);
  EXPECT_GT(counts.pending_steps, counts.steps / 4) << "the histories leave data waiting often";
  EXPECT_LT(counts.pending_steps, counts.steps) << "and integrate all of it at times";
}

// Histories of text typed by yjs peers: a root text and texts nested under keys, characters
// outside the basic plane typed one UTF-16 unit at a time, deletions, overwritten keys.
TEST_F(Interop, EveryStepOfShuffledTextHistoriesEncodesAsInYjs) {
  ASSERT_TRUE(peer("text-histories"));
  HistoryCounts counts;
  replay_histories(read_text("histories.txt"), counts);
  EXPECT_EQ(counts.histories, 150);
  EXPECT_GT(counts.steps, 3000);
  EXPECT_GT(counts.pending_steps, counts.steps / 4);
  EXPECT_LT(counts.pending_steps, counts.steps);
}

TEST_F(Interop, YjsReadsOurTimeInMillisecondsAsANumber) {
  crdt::Doc a(5);
  set(a, "strokes_map", "t", Value(int64_t{1700000000123}));
  write("ours.bin", a.encode_state_as_update_v1());
  ASSERT_TRUE(peer("read-number"));
  EXPECT_EQ(read_text("number.txt"), "number 1700000000123");
}

// Text typed by yjs peers: a diff cut inside a surrogate pair, an item and a collected struct
// waiting at one clock, a struct already held that still cuts the items at its origin. After
// the same updates, our whole state and our diff for a peer that lacks part of it are yjs's,
// and a peer that holds what the state vector says reads our diff.
TEST_F(Interop, TextFromYjsPeersEncodesAsInYjs) {
  ASSERT_TRUE(peer("text-cases"));
  std::istringstream lines(read_text("cases.txt"));
  std::string name;
  int count = 0, cases = 0;
  while (lines >> name >> count) {
    SCOPED_TRACE(name);
    ++cases;
    crdt::Doc doc(7);
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(doc.apply_update_v1(read(fmt::format("{}.in{}.bin", name, i))).has_value()) << i;
    EXPECT_EQ(to_hex(doc.encode_state_as_update_v1()), to_hex(read(name + ".state.bin")));
    auto sv = crdt::decode_state_vector(read(name + ".sv.bin"));
    ASSERT_TRUE(sv.has_value());
    auto diff = doc.encode_state_as_update_v1(*sv);
    EXPECT_EQ(to_hex(diff), to_hex(read(name + ".diff.bin")));
    crdt::Doc other(8);
    EXPECT_TRUE(other.apply_update_v1(diff).has_value());
  }
  EXPECT_EQ(cases, 4);
}

// Updates the fuzz target found, committed as its seeds: those named "refused_" yjs throws on,
// and our document refuses each whole, changing nothing; those named "taken_" yjs takes, and
// our document ends with yjs's bytes. Each starts from the fuzz target's own document.
TEST_F(Interop, FuzzSeedsAreRefusedOrTakenAsByYjs) {
  struct Seed {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Seed> seeds;
  std::string list;
  for (const auto& e : fs::directory_iterator(std::string(TESSALINE_SOURCE_DIR) + "/tests/crdt_fuzz/corpus")) {
    std::string name = e.path().filename().string();
    if (name.rfind("refused_", 0) != 0 && name.rfind("taken_", 0) != 0) continue;
    std::ifstream f(e.path(), std::ios::binary);
    seeds.push_back(
        {name, std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>())});
    list += to_hex(seeds.back().bytes) + "\n";
  }
  ASSERT_GE(seeds.size(), 8u);
  write_text("inputs.txt", list);
  ASSERT_TRUE(peer("refusals"));
  std::istringstream verdicts(read_text("refusals.txt"));
  int refused = 0;
  for (const auto& seed : seeds) {
    SCOPED_TRACE(seed.name);
    std::string verdict, yjs_state;
    ASSERT_TRUE(static_cast<bool>(verdicts >> verdict));
    if (verdict == "accepted") verdicts >> yjs_state;
    crdt::Doc doc(7);
    set(doc, "strokes_map", "seed", Value::bytes(std::vector<uint8_t>{1, 2, 3}));
    ASSERT_TRUE(doc.apply_update_v1(from_hex("0101010128010b7374726f6b65735f6d6170026b32017d0200")).has_value());
    ASSERT_TRUE(doc.apply_update_v1(from_hex("000105010001")).has_value());
    auto before = doc.encode_state_as_update_v1();
    auto applied = doc.apply_update_v1(seed.bytes);
    if (seed.name.rfind("refused_", 0) == 0) {
      ++refused;
      EXPECT_EQ(verdict, "refused");
      EXPECT_FALSE(applied.has_value());
      EXPECT_EQ(to_hex(doc.encode_state_as_update_v1()), to_hex(before));
    } else {
      EXPECT_EQ(verdict, "accepted");
      EXPECT_TRUE(applied.has_value());
      EXPECT_EQ(to_hex(doc.encode_state_as_update_v1()), yjs_state);
    }
  }
  EXPECT_GE(refused, 7);
}

// Deletions a hostile peer may write, ranges of client 16 that overlap or come out of order, at
// clocks not received yet; then 200 entries of client 16 arrive (clocks 0 to 199). yjs keeps its
// waiting deletions in a form written with a delta encoder whose difference goes negative on
// such a set, which lands the later ranges on other clocks: it re-sends them there and deletes
// there once the clocks arrive. This document keeps and re-sends them sorted and merged, the
// form yjs sends every delete set in, so that it deletes exactly the clocks named, and a yjs
// peer given what it re-sends ends where it does. The two sides end apart on the hostile sets
// (a yjs peer led astray by its own encoder cannot be mended from here) and together on an
// honest one.
TEST_F(Interop, WaitingDeletionsAreKeptAndSentSortedAndMerged) {
  using Ranges = std::vector<std::pair<uint64_t, uint64_t>>;
  struct Case {
    std::string name;
    Ranges sent;        // as the hostile peer wrote them
    Ranges kept;        // what waits here, and what this document re-sends
    Ranges yjs_resent;  // what yjs re-sends after taking the same update
    uint32_t ours_left, yjs_left;
  };
  const std::vector<Case> cases = {
      {"one range twice", {{0, 1}, {0, 1}}, {{0, 1}}, {{0, 1}, {128, 1}}, 199, 198},
      {"out of order", {{5, 1}, {0, 1}}, {{0, 1}, {5, 1}}, {{5, 1}, {128, 1}}, 198, 198},
      {"overlapping", {{10, 5}, {12, 5}}, {{10, 7}}, {{10, 5}, {140, 5}}, 193, 190},
      {"touching", {{3, 2}, {5, 1}}, {{3, 3}}, {{3, 3}}, 197, 197},
      {"honest", {{0, 1}, {7, 2}}, {{0, 1}, {7, 2}}, {{0, 1}, {7, 2}}, 197, 197},
  };
  auto update_deleting = [](const Ranges& ranges) {
    crdt::lib0::Writer w;
    w.var_uint(0);  // no structs
    w.var_uint(1);  // one client
    w.var_uint(16);
    w.var_uint(ranges.size());
    for (const auto& [clock, len] : ranges) {
      w.var_uint(clock);
      w.var_uint(len);
    }
    return w.buf;
  };
  auto deletions_of = [](const std::vector<uint8_t>& update) {
    auto flat = crdt::detail::read_flat_update(update);
    EXPECT_TRUE(flat.has_value());
    if (!flat || flat->deletes.size() != 1 || flat->deletes[0].first != 16) return Ranges{};
    return flat->deletes[0].second;
  };
  std::string inputs;
  for (const auto& c : cases) inputs += to_hex(update_deleting(c.sent)) + "\n";
  write_text("inputs.txt", inputs);
  ASSERT_TRUE(peer("waiting-deletes"));
  const auto entries = read("entries.bin");
  std::istringstream theirs(read_text("waiting.txt"));
  std::string forward;
  std::vector<std::string> our_contents;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string yjs_resent, yjs_contents;
    uint32_t yjs_left = 0;
    ASSERT_TRUE(static_cast<bool>(theirs >> yjs_resent >> yjs_left >> yjs_contents));
    EXPECT_EQ(deletions_of(from_hex(yjs_resent)), c.yjs_resent);
    EXPECT_EQ(yjs_left, c.yjs_left);

    crdt::Doc doc(7);
    ASSERT_TRUE(doc.apply_update_v1(update_deleting(c.sent)).has_value());
    ASSERT_TRUE(doc.has_pending());
    const auto& kept = doc.store()->pending_ds;
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].first, 16u);
    EXPECT_EQ(kept[0].second, c.kept);
    const auto resent = doc.encode_state_as_update_v1();
    EXPECT_EQ(deletions_of(resent), c.kept);
    forward += to_hex(resent) + "\n";

    ASSERT_TRUE(doc.apply_update_v1(entries).has_value());
    EXPECT_FALSE(doc.has_pending());
    auto txn = doc.transact();
    EXPECT_EQ(doc.get_map("strokes_map")->len(*txn), c.ours_left);
    our_contents.push_back(dump(doc));
    // The sides end with the same entries exactly when yjs kept the clocks that were named.
    EXPECT_EQ(our_contents.back() == yjs_contents, c.kept == c.yjs_resent);
  }
  // A yjs peer given what this document re-sends ends with this document's entries.
  write_text("inputs.txt", forward);
  ASSERT_TRUE(peer("waiting-deletes"));
  std::istringstream forwarded(read_text("waiting.txt"));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::string resent, contents;
    uint32_t left = 0;
    ASSERT_TRUE(static_cast<bool>(forwarded >> resent >> left >> contents));
    EXPECT_EQ(deletions_of(from_hex(resent)), cases[i].kept) << "yjs keeps what it was sent";
    EXPECT_EQ(left, cases[i].ours_left);
    EXPECT_EQ(contents, our_contents[i]);
  }
}

// The updates yjs takes that this document refuses (see TransactionMut::apply_update_v1), each
// from the fuzz target's document: yjs accepts it, this document refuses it whole with its
// sentence and holds what it held, waiting data included.
TEST_F(Interop, UpdatesYjsTakesThatThisDocumentRefuses) {
  struct Case {
    std::string name, update, error;
    bool yjs_unchanged;  // whether yjs passed over the update, changing nothing
  };
  const std::vector<Case> cases = {
      {"a collected struct of no length at a held clock", "01010700000000", "empty struct", true},
      {"an item of no length at a held clock", "0101070008010b7374726f6b65735f6d61700000", "empty struct", true},
      {"a collected struct of no length at a new client", "01010900000000", "empty struct", false},
      {"a deleted range reaching past 2^32 clocks", "00010701008080808020", "deleted range in the update is too large",
       false},
      {"a deleted range starting past 2^32 clocks", "00010901808080801001", "deleted range in the update is too large",
       false},
      {"a waiting struct naming its own client's clock ahead", "0101030184030901620000",
       "clock of its own client that it does not hold", false},
  };
  auto start = [] {
    crdt::Doc doc(7);
    set(doc, "strokes_map", "seed", Value::bytes(std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(doc.apply_update_v1(from_hex("0101010128010b7374726f6b65735f6d6170026b32017d0200")).has_value());
    EXPECT_TRUE(doc.apply_update_v1(from_hex("000105010001")).has_value());
    return doc;
  };
  std::string inputs;
  for (const auto& c : cases) inputs += c.update + "\n";
  write_text("inputs.txt", inputs);
  ASSERT_TRUE(peer("refusals"));
  std::istringstream verdicts(read_text("refusals.txt"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string verdict, yjs_state;
    ASSERT_TRUE(static_cast<bool>(verdicts >> verdict));
    ASSERT_EQ(verdict, "accepted");
    verdicts >> yjs_state;
    crdt::Doc doc = start();
    const auto before = doc.encode_state_as_update_v1();
    auto applied = doc.apply_update_v1(from_hex(c.update));
    ASSERT_FALSE(applied.has_value());
    EXPECT_NE(applied.error().find(c.error), std::string::npos) << applied.error();
    EXPECT_EQ(to_hex(doc.encode_state_as_update_v1()), to_hex(before));
    EXPECT_TRUE(doc.has_pending()) << "client 5's waiting deletion stays";
    EXPECT_EQ(yjs_state == to_hex(before), c.yjs_unchanged);
  }
}

// Inputs the fuzz target found where a fresh peer given the whole state lacks clocks the
// document holds (named "lost_"), replayed with the target's steps on both sides: the whole
// state is yjs's, byte for byte, and a fresh document lacks what a fresh yjs document lacks.
TEST_F(Interop, FuzzSeedsThatLoseClocksLoseThemAsInYjs) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
  std::string list;
  for (const auto& e : fs::directory_iterator(std::string(TESSALINE_SOURCE_DIR) + "/tests/crdt_fuzz/corpus")) {
    std::string name = e.path().filename().string();
    if (name.rfind("lost_", 0) != 0) continue;
    std::ifstream f(e.path(), std::ios::binary);
    seeds.emplace_back(name,
                       std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()));
    list += to_hex(seeds.back().second) + "\n";
  }
  ASSERT_GE(seeds.size(), 1u);
  write_text("inputs.txt", list);
  ASSERT_TRUE(peer("fuzz-steps"));
  std::istringstream lines(read_text("steps.txt"));
  for (const auto& [name, bytes] : seeds) {
    SCOPED_TRACE(name);
    std::string state, doc_sv, copy_sv;
    ASSERT_TRUE(static_cast<bool>(lines >> state >> doc_sv >> copy_sv));
    crdt::Doc doc(7);
    set(doc, "strokes_map", "seed", Value::bytes(std::vector<uint8_t>{1, 2, 3}));
    ASSERT_TRUE(doc.apply_update_v1(from_hex("0101010128010b7374726f6b65735f6d6170026b32017d0200")).has_value());
    ASSERT_TRUE(doc.apply_update_v1(from_hex("000105010001")).has_value());
    ASSERT_TRUE(doc.apply_update_v1(bytes).has_value());
    (void)doc.apply_update_v1(std::span<const uint8_t>(bytes).subspan(bytes[0] % bytes.size()));
    EXPECT_EQ(to_hex(doc.encode_state_as_update_v1()), state);
    EXPECT_EQ(to_hex(doc.encode_state_vector()), doc_sv);
    crdt::Doc copy(8);
    ASSERT_TRUE(copy.apply_update_v1(doc.encode_state_as_update_v1()).has_value());
    EXPECT_EQ(to_hex(copy.encode_state_vector()), copy_sv);
    // The loss is real: the fresh document holds less than the one it copied.
    EXPECT_NE(copy_sv, doc_sv);
  }
}

// -2^63 crosses as a whole number both ways.
TEST_F(Interop, MinusTwoToTheSixtyThreeStaysAWholeNumber) {
  crdt::Doc a(5);
  set(a, "strokes_map", "n", Value(std::numeric_limits<int64_t>::min()));
  write("ours.bin", a.encode_state_as_update_v1());
  ASSERT_TRUE(peer("min-int"));
  EXPECT_EQ(read_text("number.txt"), "number -9223372036854776000 true");
  crdt::Doc b(6);
  ASSERT_TRUE(b.apply_update_v1(read("theirs.bin")).has_value());
  auto txn = b.transact();
  const Value* v = b.get_map("strokes_map")->get(*txn, "n");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->kind(), Value::Kind::Int);
  EXPECT_EQ(v->as_int(), std::numeric_limits<int64_t>::min());
}
