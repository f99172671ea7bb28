// The score map's work on worker threads: the analysis of the open score, and the probe of which
// library scores can be split.
#include <pthread.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

#include "client/src/document_actions/score_map.hpp"
#include "client/src/document_actions/score_map_jobs.hpp"

namespace client::document_actions {

namespace {

void name_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

}  // namespace

AnalysisJob AnalysisJob::start(base::Workers& owner, std::shared_ptr<const ScoreMapEngine> engine, Bytes pdf) {
  AnalysisJob job;
  auto [tx, rx] = base::channel<std::variant<std::string, AnalyzeError>>();
  job.result = std::move(rx);
  owner.spawn(
      [tx = std::move(tx), engine, pdf = std::move(pdf), cancel = job.cancel, done = job.done,
       total = job.total]() mutable {
        name_thread("score-map-analysis");
        auto progress = [&](std::uint32_t d, std::uint32_t t) {
          done->store(d, std::memory_order_relaxed);
          total->store(t, std::memory_order_relaxed);
        };
        (void)tx.send(engine->analyze(pdf, progress, *cancel));
      },
      job.cancel);
  return job;
}

std::string AnalysisJob::label() const {
  const auto t = total->load(std::memory_order_relaxed);
  const auto d = done->load(std::memory_order_relaxed);
  if (t == 0) return "Opening the score\u2026";
  if (d < t) return "Reading page " + std::to_string(d + 1) + " of " + std::to_string(t) + "\u2026";
  return "Matching instruments\u2026";
}

base::Receiver<std::pair<std::string, bool>> start_library_probe(base::Workers& owner,
                                                                 std::shared_ptr<const ScoreMapEngine> engine,
                                                                 std::vector<std::pair<std::string, fs::path>> scores) {
  auto [tx, rx] = base::channel<std::pair<std::string, bool>>();
  owner.spawn([tx = std::move(tx), engine, scores = std::move(scores)]() mutable {
    name_thread("score-map-library-probe");
    for (const auto& [id, path] : scores) {
      std::ifstream in(path, std::ios::binary);
      bool splittable = false;
      if (in) {
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        splittable = !in.bad() && engine->eligibility(bytes).code == 0;
      }
      if (!tx.send({id, splittable})) return;
    }
  });
  return std::move(rx);
}

void score_map_jobs::start_probe(ScoreMapState& m, std::shared_ptr<const ScoreMapEngine> engine, const Bytes& pdf) {
  auto [tx, rx] = base::channel<Eligibility>();
  m.probe = std::move(rx);
  if (!m.workers) m.workers = std::make_unique<base::Workers>();
  m.workers->spawn([tx = std::move(tx), engine, pdf = pdf]() mutable {
    name_thread("score-map-probe");
    (void)tx.send(engine->eligibility(pdf));
  });
}

}  // namespace client::document_actions
