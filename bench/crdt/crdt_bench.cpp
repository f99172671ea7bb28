// The collaborative document's workloads, each against the same workload in npm yjs under node
// (run once at start): 20,000 sets of 100-byte buffers over the 34 annotation maps, encoding
// the whole state, applying it to an empty document, and 1,000 small deltas applied one by
// one. Each benchmark reports yjs's time and the speed-up over it; the set benchmark also
// reports the memory one entry takes on each side.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/src/crdt/annotation_undo.hpp"
#include "platform/src/crdt/doc.hpp"

extern char** environ;

namespace crdt = platform::crdt;

namespace {

constexpr int kEntries = 20000;
constexpr int kDeltas = 1000;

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

const nlohmann::json& yjs() {
  static const nlohmann::json result = [] {
    std::vector<std::string> args = {"node", "--expose-gc", std::string(TESSALINE_SOURCE_DIR) + "/bench/crdt/yjs_bench.js",
                                     TESSALINE_NODE_MODULES};
    for (auto name : crdt::kUndoTrackedMaps) args.emplace_back(name);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return nlohmann::json::object();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid;
    int rc = posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while (rc == 0 && (n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    if (rc == 0) waitpid(pid, nullptr, 0);
    auto j = nlohmann::json::parse(out, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      std::fprintf(stderr, "[bench] the yjs reference run gave no result (is node and npm yjs installed?)\n");
      return nlohmann::json::object();
    }
    return j;
  }();
  return result;
}

void report(benchmark::State& state, const char* field, double ours_ms) {
  const auto& ref = yjs();
  if (ref.contains(field)) {
    double theirs = ref[field].get<double>();
    state.counters["yjs_ms"] = theirs;
    state.counters["ours_ms"] = ours_ms;
    state.counters["speedup"] = ours_ms > 0 ? theirs / ours_ms : 0;
  }
}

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

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void BM_Set20000Buffers(benchmark::State& state) {
  double best = 1e300;
  for (auto _ : state) {
    auto t = Clock::now();
    auto doc = build();
    double ms = ms_since(t);
    state.SetIterationTime(ms / 1000);
    best = std::min(best, ms);
    benchmark::DoNotOptimize(doc);
  }
  report(state, "set_ms", best);
  size_t before = mallinfo2().uordblks;
  {
    auto doc = build();
    size_t after = mallinfo2().uordblks;
    state.counters["bytes_per_entry"] = static_cast<double>(after - before) / kEntries;
    const auto& ref = yjs();
    if (ref.contains("bytes_per_entry")) state.counters["yjs_bytes_per_entry"] = ref["bytes_per_entry"].get<double>();
  }
}
BENCHMARK(BM_Set20000Buffers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EncodeWholeState(benchmark::State& state) {
  auto doc = build();
  double best = 1e300;
  size_t bytes = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    auto update = doc.encode_state_as_update_v1();
    double ms = ms_since(t);
    state.SetIterationTime(ms / 1000);
    best = std::min(best, ms);
    bytes = update.size();
    benchmark::DoNotOptimize(update);
  }
  report(state, "encode_ms", best);
  state.counters["update_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeWholeState)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ApplyWholeState(benchmark::State& state) {
  auto full = build().encode_state_as_update_v1();
  double best = 1e300;
  for (auto _ : state) {
    auto t = Clock::now();
    crdt::Doc doc(5);
    auto r = doc.apply_update_v1(full);
    double ms = ms_since(t);
    state.SetIterationTime(ms / 1000);
    best = std::min(best, ms);
    if (!r) state.SkipWithError(r.error().c_str());
  }
  report(state, "apply_ms", best);
}
BENCHMARK(BM_ApplyWholeState)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Apply1000Deltas(benchmark::State& state) {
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
  double best = 1e300;
  for (auto _ : state) {
    crdt::Doc doc(5);
    (void)doc.apply_update_v1(full);
    auto t = Clock::now();
    for (const auto& d : deltas) (void)doc.apply_update_v1(d);
    double ms = ms_since(t);
    state.SetIterationTime(ms / 1000);
    best = std::min(best, ms);
  }
  report(state, "deltas_ms", best);
}
BENCHMARK(BM_Apply1000Deltas)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
