// The collaborative document's workloads, each against the same workload in npm yjs: 20,000
// sets of 100-byte buffers over the 34 annotation maps, encoding the whole state, applying it
// to an empty document, 1,000 small deltas applied one by one, and applying the whole state
// of a document written by 1, by 1,000 and by 3,000 clients (100,000 sets). A long-lived
// room: 100,000 single-set transactions from 300, 3,000 or 10,000 random 32-bit client ids
// over 20 maps of 2,000 keys, where a peer encodes the whole state, applies it, applies 100
// deltas of the room's clients (each against the state vector before it, with the whole delete
// set, as the rooms send them) and encodes its state vector; the room's send and receive roads as
// the client runs them; and a long text typed by one peer, applied update by update.
//
// yjs runs in one node process that stays up (yjs_bench.js), so both sides are timed warm
// and in-process, node's start-up never counted. Each benchmark alternates the sides run by
// run (ours, then yjs's, then ours ...) and reports both medians, their spread (lowest and
// highest run) and the ratio of the medians, in CPU time of each side's process (steady on a
// machine shared with other work) and in wall-clock time, and the median of the ratios of
// each run's pair (`speedup_pair`, `speedup_pair_wall`) with the lowest of them in CPU time
// (`speedup_worst`). Where both sides start from an encoded update, `same_input` says whether
// the bytes were the same.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/src/json_codec.hpp"
#include "platform/src/crdt/annotation_undo.hpp"
#include "platform/src/crdt/doc.hpp"

extern char** environ;

namespace crdt = platform::crdt;

namespace {

constexpr int kEntries = 20000;
constexpr int kDeltas = 1000;
constexpr int kManyOps = 100000;

std::string key(int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%08x-0000-7000-8000-000000000000", i);
  return buf;
}

std::vector<uint8_t> value(int i) {
  std::vector<uint8_t> b(100);
  for (int j = 0; j < 100; ++j) b[static_cast<size_t>(j)] = static_cast<uint8_t>((i + j) & 255);
  return b;
}

uint32_t checksum(const std::vector<uint8_t>& u) {
  uint32_t h = 0;
  for (uint8_t b : u) h = h * 31 + b;
  return h;
}

// What node answers to a command, one flat JSON object; each command fills only some of these
// (the others, and keys not named here, are left out).
struct YjsReply {
  std::optional<double> ms;
  std::optional<double> cpu_ms;
  std::optional<uint64_t> bytes;
  std::optional<uint32_t> sum;
  std::optional<double> bytes_per_entry;
  TESSALINE_RECORD(YjsReply, ms, cpu_ms, bytes, sum, bytes_per_entry)
};

// The yjs side: one node process, spoken to a line at a time.
class Reference {
 public:
  Reference() {
    std::vector<std::string> args = {
        "node", "--expose-gc", std::string(TESSALINE_SOURCE_DIR) + "/bench/crdt/yjs_bench.js", TESSALINE_NODE_MODULES};
    for (auto name : crdt::kUndoTrackedMaps) args.emplace_back(name);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int to[2], from[2];
    if (pipe(to) != 0) return;
    if (pipe(from) != 0) {
      close(to[0]);
      close(to[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from[1], 1);
    posix_spawn_file_actions_addclose(&actions, to[1]);
    posix_spawn_file_actions_addclose(&actions, from[0]);
    int rc = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(to[0]);
    close(from[1]);
    if (rc != 0) {
      close(to[1]);
      close(from[0]);
      pid_ = -1;
      return;
    }
    in_ = fdopen(to[1], "w");
    out_ = fdopen(from[0], "r");
  }
  ~Reference() {
    if (in_) std::fclose(in_);  // node ends when its input closes
    if (out_) std::fclose(out_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool ok() const { return in_ && out_; }

  // The reply to one command; empty when node is not there or the reply is not such an object.
  YjsReply ask(const std::string& line) {
    if (!ok()) return {};
    std::fputs((line + "\n").c_str(), in_);
    std::fflush(in_);
    std::string reply;
    int c;
    while ((c = std::fgetc(out_)) != EOF && c != '\n') reply.push_back(static_cast<char>(c));
    auto r = base::json::read<YjsReply>(reply);
    return r ? *r : YjsReply{};
  }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

Reference& yjs() {
  static Reference r;
  return r;
}

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
double cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs our side and yjs's in turn, once per benchmark iteration, after one warm-up run of
// each; `prep` runs untimed before each of our runs.
void alternate(benchmark::State& state, const std::string& yjs_case, const std::function<void()>& prep,
               const std::function<void()>& run) {
  auto& ref = yjs();
  if (!ref.ok()) state.SkipWithError("node with npm yjs is not available (run scripts/install-deps)");
  if (prep) prep();
  run();
  if (ref.ok()) ref.ask("run " + yjs_case);
  std::vector<double> ours, theirs, ours_wall, theirs_wall;
  for (auto _ : state) {
    if (prep) prep();
    double c0 = cpu_ms();
    auto t = Clock::now();
    run();
    double ms = ms_since(t);
    ours.push_back(cpu_ms() - c0);
    ours_wall.push_back(ms);
    state.SetIterationTime(ms / 1000);
    if (ref.ok()) {
      auto r = ref.ask("run " + yjs_case);
      if (r.cpu_ms && r.ms) {
        theirs.push_back(*r.cpu_ms);
        theirs_wall.push_back(*r.ms);
      }
    }
  }
  auto spread = [&](const char* name, const std::vector<double>& v) {
    state.counters[std::string(name) + "_ms"] = median(v);
    state.counters[std::string(name) + "_min"] = *std::min_element(v.begin(), v.end());
    state.counters[std::string(name) + "_max"] = *std::max_element(v.begin(), v.end());
  };
  spread("ours", ours);
  state.counters["ours_wall"] = median(ours_wall);
  if (!theirs.empty()) {
    spread("yjs", theirs);
    state.counters["yjs_wall"] = median(theirs_wall);
    state.counters["speedup"] = median(ours) > 0 ? median(theirs) / median(ours) : 0;
    state.counters["speedup_wall"] = median(ours_wall) > 0 ? median(theirs_wall) / median(ours_wall) : 0;
    // The ratio of each run's pair (ours and yjs's run next to it), so that a slow moment of a
    // shared machine weighs on both sides of one ratio; the median of those ratios.
    auto pairs = [](const std::vector<double>& a, const std::vector<double>& b) {
      std::vector<double> r;
      for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] > 0) r.push_back(b[i] / a[i]);
      return r;
    };
    const auto cpu_pairs = pairs(ours, theirs);
    state.counters["speedup_pair"] = median(cpu_pairs);
    state.counters["speedup_pair_wall"] = median(pairs(ours_wall, theirs_wall));
    // The worst pair: the run in which ours gained least.
    if (!cpu_pairs.empty()) state.counters["speedup_worst"] = *std::min_element(cpu_pairs.begin(), cpu_pairs.end());
  }
}

YjsReply setup(const std::string& what) { return yjs().ask("setup " + what); }

crdt::Doc build() {
  crdt::Doc doc(1);
  std::vector<crdt::Map> maps;
  for (auto name : crdt::kUndoTrackedMaps) maps.push_back(doc.get_or_insert_map(name));
  for (int i = 0; i < kEntries; ++i) {
    auto txn = doc.transact_mut();
    maps[static_cast<size_t>(i) % maps.size()].insert(*txn, key(i), crdt::Value::bytes(value(i)));
  }
  return doc;
}

// The same 100,000 sets as the yjs side: clients take turns over 30,000 keys.
crdt::Doc build_many(int clients) {
  crdt::Doc doc(1);
  std::vector<crdt::Map> maps;
  for (auto name : crdt::kUndoTrackedMaps) maps.push_back(doc.get_or_insert_map(name));
  for (int i = 0; i < kManyOps; ++i) {
    doc.set_client_id(static_cast<uint64_t>(1 + i % clients));
    auto txn = doc.transact_mut();
    auto& m = maps[static_cast<size_t>(i) % maps.size()];
    if (i % 3 == 0) {
      std::vector<uint8_t> b = {
          static_cast<uint8_t>(i & 255), static_cast<uint8_t>((i >> 8) & 255), 7, 7, 7, 7, 7, 7, 7, 7};
      m.insert(*txn, key(i % 30000), crdt::Value::bytes(b));
    } else {
      m.insert(*txn, key(i % 30000), crdt::Value(int64_t{i}));
    }
  }
  return doc;
}

// The room's history, drawn from a seeded generator. It is built here and handed to node as
// bytes: yjs takes every client's clock at each transaction, and 100,000 of them at 10,000
// clients take it many minutes.
struct RoomRng {
  uint32_t a;
  uint32_t next() {
    a += 0x6d2b79f5u;
    uint32_t t = a;
    t = (t ^ (t >> 15)) * (t | 1u);
    t ^= t + (t ^ (t >> 7)) * (t | 61u);
    return t ^ (t >> 14);
  }
};

constexpr int kRoomMaps = 20;
constexpr int kRoomKeys = 2000;
constexpr int kRoomOps = 100000;
constexpr int kRoomDeltas = 100;
constexpr int kRoomVectors = 10;  // state vectors encoded per timed run

struct Room {
  std::vector<uint64_t> ids;
  std::vector<uint8_t> full;                 // the whole state
  std::vector<std::vector<uint8_t>> deltas;  // one transaction each, against the vector before it
};

std::string room_map(int i) { return fmt::format("m{:02}", i); }

// One set of the room's history: a client, a map and a key drawn in that order; a short buffer
// every third set, a number otherwise.
void room_set(crdt::Doc& doc, std::vector<crdt::Map>& maps, const std::vector<uint64_t>& ids, RoomRng& rng, int i) {
  doc.set_client_id(ids[rng.next() % ids.size()]);
  auto& m = maps[rng.next() % kRoomMaps];
  std::string k = key(static_cast<int>(rng.next() % kRoomKeys));
  auto txn = doc.transact_mut();
  if (i % 3 == 0) {
    std::vector<uint8_t> b = {static_cast<uint8_t>(i & 255), static_cast<uint8_t>((i >> 8) & 255), 7, 7, 7, 7};
    m.insert(*txn, k, crdt::Value::bytes(b));
  } else {
    m.insert(*txn, k, crdt::Value(int64_t{i}));
  }
}

const Room& room(int clients) {
  static std::map<int, Room> rooms;
  auto [it, made] = rooms.try_emplace(clients);
  Room& r = it->second;
  if (!made) return r;
  RoomRng rng{static_cast<uint32_t>(clients)};
  std::set<uint64_t> seen;
  while (r.ids.size() < static_cast<size_t>(clients)) {
    uint64_t id = rng.next();
    if (seen.insert(id).second) r.ids.push_back(id);
  }
  crdt::Doc doc(1);
  std::vector<crdt::Map> maps;
  for (int m = 0; m < kRoomMaps; ++m) maps.push_back(doc.get_or_insert_map(room_map(m)));
  for (int i = 0; i < kRoomOps; ++i) room_set(doc, maps, r.ids, rng, i);
  r.full = doc.encode_state_as_update_v1();
  for (int i = 0; i < kRoomDeltas; ++i) {
    auto sv = doc.state_vector();
    room_set(doc, maps, r.ids, rng, kRoomOps + i);
    r.deltas.push_back(doc.encode_state_as_update_v1(sv));
  }
  // The same updates for the yjs side.
  auto file = std::filesystem::temp_directory_path() / fmt::format("tessaline-crdt-room-{}-{}.bin", getpid(), clients);
  {
    std::ofstream out(file, std::ios::binary);
    auto put = [&](uint32_t n) { out.write(reinterpret_cast<const char*>(&n), 4); };
    auto blob = [&](const std::vector<uint8_t>& b) {
      put(static_cast<uint32_t>(b.size()));
      out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
    blob(r.full);
    put(static_cast<uint32_t>(r.deltas.size()));
    for (const auto& d : r.deltas) blob(d);
  }
  yjs().ask(fmt::format("room {} {}", clients, file.string()));
  std::filesystem::remove(file);
  return r;
}

// A peer's copy of the room: the whole state applied to a fresh document.
crdt::Doc room_peer(const Room& r) {
  crdt::Doc doc(5);
  (void)doc.apply_update_v1(r.full);
  return doc;
}

void same_input(benchmark::State& state, const YjsReply& info, const std::vector<uint8_t>& ours) {
  if (info.sum) state.counters["same_input"] = *info.sum == checksum(ours) && info.bytes == ours.size();
}

void BM_Set20000Buffers(benchmark::State& state) {
  setup("set");
  std::optional<crdt::Doc> doc;
  alternate(
      state, "set", [&] { doc.reset(); }, [&] { doc.emplace(build()); });
  doc.reset();
  size_t before = mallinfo2().uordblks;
  {
    auto held = build();
    size_t after = mallinfo2().uordblks;
    state.counters["bytes_per_entry"] = static_cast<double>(after - before) / kEntries;
  }
  const YjsReply mem = yjs().ask("memory");
  if (mem.bytes_per_entry) state.counters["yjs_bytes_per_entry"] = *mem.bytes_per_entry;
}
BENCHMARK(BM_Set20000Buffers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_EncodeWholeState(benchmark::State& state) {
  setup("encode");
  auto doc = build();
  std::vector<uint8_t> update;
  alternate(state, "encode", nullptr, [&] { update = doc.encode_state_as_update_v1(); });
  state.counters["update_bytes"] = static_cast<double>(update.size());
}
BENCHMARK(BM_EncodeWholeState)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

void BM_ApplyWholeState(benchmark::State& state) {
  auto info = setup("apply");
  auto full = build().encode_state_as_update_v1();
  same_input(state, info, full);
  std::optional<crdt::Doc> doc;
  alternate(
      state, "apply", [&] { doc.reset(); },
      [&] {
        doc.emplace(5);
        if (!doc->apply_update_v1(full)) state.SkipWithError("the update did not apply");
      });
}
BENCHMARK(BM_ApplyWholeState)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

void BM_Apply1000Deltas(benchmark::State& state) {
  setup("deltas");
  auto full = build().encode_state_as_update_v1();
  crdt::Doc src(2);
  (void)src.apply_update_v1(full);
  std::vector<crdt::Map> maps;
  for (auto name : crdt::kUndoTrackedMaps) maps.push_back(src.get_or_insert_map(name));
  std::vector<std::vector<uint8_t>> deltas;
  for (int i = 0; i < kDeltas; ++i) {
    auto sv = src.state_vector();
    {
      auto txn = src.transact_mut();
      std::string k = i % 2 == 0 ? key((i * 7919) % kEntries) : key(kEntries + i);
      maps[static_cast<size_t>(i) % maps.size()].insert(*txn, k, crdt::Value::bytes(value(i + 1)));
    }
    deltas.push_back(src.encode_state_as_update_v1(sv));
  }
  std::optional<crdt::Doc> doc;
  alternate(
      state, "deltas",
      [&] {
        doc.emplace(5);
        (void)doc->apply_update_v1(full);
      },
      [&] {
        for (const auto& d : deltas) (void)doc->apply_update_v1(d);
      });
}
BENCHMARK(BM_Apply1000Deltas)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_ApplyManyClients(benchmark::State& state) {
  int clients = static_cast<int>(state.range(0));
  auto info = setup("many " + std::to_string(clients));
  auto full = build_many(clients).encode_state_as_update_v1();
  same_input(state, info, full);
  state.counters["update_bytes"] = static_cast<double>(full.size());
  std::optional<crdt::Doc> doc;
  alternate(
      state, "many_" + std::to_string(clients), [&] { doc.reset(); },
      [&] {
        doc.emplace(5);
        if (!doc->apply_update_v1(full)) state.SkipWithError("the update did not apply");
      });
}
BENCHMARK(BM_ApplyManyClients)
    ->Arg(1)
    ->Arg(1000)
    ->Arg(3000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);

// `same_output`: whether yjs's copy encodes to the same bytes as ours (its whole state, or its
// state vector).
void same_output(benchmark::State& state, const YjsReply& info, const std::vector<uint8_t>& ours) {
  if (info.sum) state.counters["same_output"] = *info.sum == checksum(ours) && info.bytes == ours.size();
}

void BM_RoomEncode(benchmark::State& state) {
  int clients = static_cast<int>(state.range(0));
  const Room& r = room(clients);
  auto doc = room_peer(r);
  same_output(state, setup("room_encode " + std::to_string(clients)), doc.encode_state_as_update_v1());
  state.counters["update_bytes"] = static_cast<double>(r.full.size());
  std::vector<uint8_t> update;
  alternate(state, "room_encode_" + std::to_string(clients), nullptr, [&] { update = doc.encode_state_as_update_v1(); });
  if (update != r.full) state.SkipWithError("the peer's whole state is not the room's");
}

void BM_RoomApply(benchmark::State& state) {
  int clients = static_cast<int>(state.range(0));
  const Room& r = room(clients);
  same_output(state, setup("room_apply " + std::to_string(clients)), room_peer(r).encode_state_as_update_v1());
  std::optional<crdt::Doc> doc;
  alternate(
      state, "room_apply_" + std::to_string(clients), [&] { doc.reset(); },
      [&] {
        doc.emplace(5);
        if (!doc->apply_update_v1(r.full)) state.SkipWithError("the update did not apply");
      });
}

// A peer that `peer` makes before each run (untimed) applies `updates` one by one with `apply`,
// and yjs's case `name` does the same; `same_output` compares what peers that applied them all
// encode. None may wait at the end.
using ApplyOne = std::function<bool(crdt::Doc&, std::span<const uint8_t>)>;
void apply_each(benchmark::State& state, const std::string& name, int clients, const std::function<crdt::Doc()>& peer,
                const std::vector<std::vector<uint8_t>>& updates, const ApplyOne& apply) {
  auto after = peer();
  for (const auto& u : updates) (void)after.apply_update_v1(u);
  same_output(state, setup(name + " " + std::to_string(clients)), after.encode_state_as_update_v1());
  std::optional<crdt::Doc> doc;
  alternate(
      state, name + "_" + std::to_string(clients), [&] { doc.emplace(peer()); },
      [&] {
        for (const auto& u : updates)
          if (!apply(*doc, u)) state.SkipWithError("an update did not apply");
      });
  if (doc && doc->has_pending()) state.SkipWithError("an update waits");
}

void BM_RoomDeltas(benchmark::State& state) {
  int clients = static_cast<int>(state.range(0));
  const Room& r = room(clients);
  apply_each(state, "room_deltas", clients, [&] { return room_peer(r); }, r.deltas,
             [](crdt::Doc& doc, std::span<const uint8_t> u) { return static_cast<bool>(doc.apply_update_v1(u)); });
}

void BM_RoomStateVector(benchmark::State& state) {
  int clients = static_cast<int>(state.range(0));
  const Room& r = room(clients);
  auto doc = room_peer(r);
  same_output(state, setup("room_sv " + std::to_string(clients)), doc.encode_state_vector());
  size_t bytes = 0;
  alternate(state, "room_sv_" + std::to_string(clients), nullptr, [&] {
    for (int k = 0; k < kRoomVectors; ++k) bytes += doc.encode_state_vector().size();
  });
  benchmark::DoNotOptimize(bytes);
}

// The room's two roads as the client runs them on every frame (client/src/sync/room_link.cpp).
// Sending: the peer sets one entry (a stroke), then encodes its changes against the clocks last
// sent and keeps the clocks it sent. Receiving: a delta of the room applied under the origin
// "remote", after which the room's clocks count as held, this peer's own kept at what it sent.
// yjs encodes against the state vector last sent and encodes the next one; it applies a delta.
constexpr int kRoomSends = 100;

void room_send(crdt::Doc& doc, std::vector<crdt::Map>& maps, crdt::Clocks& sent, int& n, std::vector<uint8_t>& out) {
  {
    auto txn = doc.transact_mut();
    maps[static_cast<size_t>(n % kRoomMaps)].insert(*txn, key(n % kRoomKeys), crdt::Value(int64_t{n}));
  }
  ++n;
  crdt::Clocks now;
  {
    auto txn = doc.transact();
    now = txn->clocks();
    out = txn->encode_update_since(sent);
  }
  sent = std::move(now);
}

bool room_receive(crdt::Doc& doc, crdt::Clocks& sent, std::span<const uint8_t> update) {
  bool applied;
  {
    auto txn = doc.transact_mut("remote");
    applied = static_cast<bool>(txn->apply_update_v1(update));
    txn->commit();
  }
  const uint64_t own = doc.client_id();
  const uint64_t sent_own = sent.get(own);
  sent.follow(doc);
  sent.hold(own, sent_own);
  return applied;
}

void BM_RoomSend(benchmark::State& state) {
  int clients = static_cast<int>(state.range(0));
  const Room& r = room(clients);
  auto doc = room_peer(r);
  std::vector<crdt::Map> maps;
  for (int m = 0; m < kRoomMaps; ++m) maps.push_back(doc.get_or_insert_map(room_map(m)));
  crdt::Clocks sent = doc.clocks();
  int n = 0;
  std::vector<uint8_t> delta;
  // One send on each side first, whose bytes must be the same.
  room_send(doc, maps, sent, n, delta);
  same_output(state, setup("room_send " + std::to_string(clients)), delta);
  state.counters["delta_bytes"] = static_cast<double>(delta.size());
  alternate(state, "room_send_" + std::to_string(clients), nullptr, [&] {
    for (int k = 0; k < kRoomSends; ++k) room_send(doc, maps, sent, n, delta);
  });
}

void BM_RoomReceive(benchmark::State& state) {
  int clients = static_cast<int>(state.range(0));
  const Room& r = room(clients);
  crdt::Clocks sent;
  apply_each(
      state, "room_receive", clients,
      [&] {
        auto doc = room_peer(r);
        sent = doc.clocks();
        return doc;
      },
      r.deltas, [&](crdt::Doc& doc, std::span<const uint8_t> u) { return room_receive(doc, sent, u); });
}

// A long text typed into the room by one yjs peer, 100,000 characters at its end, each its own
// update as yjs hands it on, applied one by one by a peer that holds the room.
constexpr int kTyped = 100000;

const std::vector<std::vector<uint8_t>>& typed_updates() {
  static std::vector<std::vector<uint8_t>> updates;
  if (!updates.empty()) return updates;
  auto file = std::filesystem::temp_directory_path() / fmt::format("tessaline-crdt-typed-{}.bin", getpid());
  yjs().ask(fmt::format("typed {} {}", kTyped, file.string()));
  std::ifstream in(file, std::ios::binary);
  auto get = [&]() {
    uint32_t v = 0;
    in.read(reinterpret_cast<char*>(&v), 4);
    return v;
  };
  for (uint32_t count = get(); in && count > 0; --count) {
    std::vector<uint8_t> u(get());
    in.read(reinterpret_cast<char*>(u.data()), static_cast<std::streamsize>(u.size()));
    updates.push_back(std::move(u));
  }
  std::filesystem::remove(file);
  return updates;
}

// At 0 clients the peer holds nothing else.
void BM_RoomTypedText(benchmark::State& state) {
  int clients = static_cast<int>(state.range(0));
  const Room* r = clients > 0 ? &room(clients) : nullptr;
  const auto& typed = typed_updates();
  if (typed.size() != static_cast<size_t>(kTyped)) state.SkipWithError("node wrote no typed text");
  apply_each(state, "room_typed", clients, [&] { return r ? room_peer(*r) : crdt::Doc(5); }, typed,
             [](crdt::Doc& doc, std::span<const uint8_t> u) { return static_cast<bool>(doc.apply_update_v1(u)); });
}

#define ROOM_SIZES(b) \
  BENCHMARK(b)->Arg(300)->Arg(3000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)
ROOM_SIZES(BM_RoomEncode)->Iterations(21);
ROOM_SIZES(BM_RoomApply)->Iterations(11);
ROOM_SIZES(BM_RoomDeltas)->Iterations(7);
ROOM_SIZES(BM_RoomStateVector)->Iterations(21);
ROOM_SIZES(BM_RoomSend)->Iterations(11);
ROOM_SIZES(BM_RoomReceive)->Iterations(11);
ROOM_SIZES(BM_RoomTypedText)->Arg(0)->Iterations(11);

}  // namespace

BENCHMARK_MAIN();
