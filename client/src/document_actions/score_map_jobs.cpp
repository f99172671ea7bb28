// The score map's work on worker threads: the analysis of the open score, and the probe of which
// library scores can be split.
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>
#include <iterator>
#include <system_error>
#include <thread>
#include <utility>

#include "base/src/file_bytes.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/document_actions/score_map_jobs.hpp"
#include "shared/src/score_map/analyze.hpp"

namespace client::document_actions {

namespace {

// The probe's niceness, on top of the program's own: it starts with the score's first frame and
// parses the whole cross-reference table of the score just opened (tens of milliseconds on a long
// one) while the window draws its first page, which on one processor it would otherwise share half
// and half. The lowest priority there is short of running only on an idle processor (which a busy
// machine could starve for good, and with it a split waiting for the answer).
constexpr int kProbeNice = 19;

// Linux keeps 15 bytes of a thread's name and refuses a longer one outright, so a long name is
// cut to what it keeps.
void name_thread(std::string_view name) {
  const std::string kept(name.substr(0, 15));
  pthread_setname_np(pthread_self(), kept.c_str());
}

Eligibility from_shared(const shared::score_map::Eligibility& e) {
  namespace sm = shared::score_map;
  if (const auto* yes = std::get_if<sm::Splittable>(&e)) return Eligibility{0, yes->staves};
  if (std::holds_alternative<sm::NotEngraved>(e)) return Eligibility{1, 0};
  if (std::holds_alternative<sm::OneStaffPerSystem>(e)) return Eligibility{2, 0};
  return Eligibility{3, 0};
}

class DetectionEngine final : public ScoreMapEngine {
 public:
  Eligibility eligibility(const base::SharedBytes& pdf) const override {
    return from_shared(shared::score_map::eligibility(pdf));
  }
  std::variant<shared::score_map::ScoreMap, AnalyzeError> analyze(
      std::span<const std::uint8_t> pdf, const std::function<void(std::uint32_t, std::uint32_t)>& progress,
      const std::atomic<bool>& cancel) const override {
    auto got = shared::score_map::analyze(pdf, progress, cancel);
    if (auto* map = std::get_if<shared::score_map::ScoreMap>(&got)) return std::move(*map);
    const auto& error = std::get<shared::score_map::AnalyzeError>(got);
    return AnalyzeError{std::holds_alternative<shared::score_map::Cancelled>(error), shared::score_map::message(error)};
  }
};

}  // namespace

std::shared_ptr<const ScoreMapEngine> make_score_map_engine() { return std::make_shared<const DetectionEngine>(); }

AnalysisJob AnalysisJob::start(base::Workers& owner, std::shared_ptr<const ScoreMapEngine> engine, Bytes pdf) {
  AnalysisJob job;
  auto [tx, rx] = base::channel<std::variant<shared::score_map::ScoreMap, AnalyzeError>>();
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
  try {
    owner.spawn([tx = std::move(tx), engine, scores = std::move(scores)]() mutable {
      name_thread("score-map-library-probe");
      for (const auto& [id, path] : scores) {
        // Read from the file where the sampled pages lie, not whole.
        bool splittable = false;
        if (auto file = base::LateFileBytes::open(path))
          splittable = engine->eligibility(base::SharedBytes::of_file(std::move(file))).code == 0;
        if (!tx.send({id, splittable})) return;
      }
    });
  } catch (const std::system_error&) {
    // The system refused the thread: its end of the channel went with the job, so the channel
    // reads as closed and is dropped by the next tick; those scores are offered no split.
  }
  return std::move(rx);
}

bool tick_library_split_probe(ScoreMapState& m, const std::shared_ptr<const ScoreMapEngine>& engine,
                              std::vector<std::pair<std::string, fs::path>>& queue,
                              std::map<std::string, bool>& offers) {
  bool answered = false;
  while (m.library_probe) {
    auto got = m.library_probe->try_recv();
    if (got.is_empty()) break;
    if (got.is_disconnected()) {
      m.library_probe.reset();
      break;
    }
    offers[got->first] = got->second;
    answered = true;
  }
  if (!m.library_probe && !queue.empty() && engine) {
    if (!m.workers) m.workers = std::make_unique<base::Workers>();
    m.library_probe = start_library_probe(*m.workers, engine, std::exchange(queue, {}));
  }
  return answered;
}

void score_map_jobs::start_probe(ScoreMapState& m, std::shared_ptr<const ScoreMapEngine> engine,
                                 base::SharedBytes pdf) {
  auto [tx, rx] = base::channel<Eligibility>();
  m.probe = std::move(rx);
  if (!m.workers) m.workers = std::make_unique<base::Workers>();
  // The worker shares the document's bytes, which never change while it holds them: a copy of a
  // long scanned score would cost the frame that opens it tens of milliseconds. A file not read
  // into memory is read where its sampled pages lie.
  m.workers->spawn([tx = std::move(tx), engine, pdf = std::move(pdf)]() mutable {
    name_thread("score-map-probe");
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kProbeNice);
    (void)tx.send(engine->eligibility(pdf));
  });
}

}  // namespace client::document_actions
