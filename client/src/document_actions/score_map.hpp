#pragma once
// "Split by Instrument": whether the open PDF can be split (a probe on a worker thread), the
// analysis that builds a part map, the map kept in the collaborative document (host only in a
// room), read back every frame, and the choice of the parts shown. The map's own format, the
// probe and the analysis are the score map engine's (`ScoreMapEngine`).
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/src/workers.hpp"
#include "base/src/channel.hpp"
#include "client/src/document_actions/session.hpp"

namespace client::document_actions {

// 0 eligible (with the staves per system), 1 a scanned image, 2 one staff per system, 3 not
// readable.
struct Eligibility {
  std::uint8_t code = 3;
  std::uint16_t staves = 0;
  bool operator==(const Eligibility&) const = default;
};
std::string eligibility_reason(const Eligibility& e);

// What the commands need to know of a map.
struct ScoreMapView {
  std::vector<std::uint16_t> playable;  // instrument ids, in their order
  std::uint32_t first_page_with_system = 0;
};

struct AnalyzeError {
  bool cancelled = false;
  std::string text;
};

class ScoreMapEngine {
 public:
  virtual ~ScoreMapEngine() = default;
  // Safe on any thread.
  virtual Eligibility eligibility(std::span<const std::uint8_t> pdf) const = 0;
  virtual std::variant<std::string, AnalyzeError> analyze(std::span<const std::uint8_t> pdf,
                                                          const std::function<void(std::uint32_t, std::uint32_t)>& progress,
                                                          const std::atomic<bool>& cancel) const = 0;
  // On the UI thread: the map's view, none when the JSON text does not read as a map.
  virtual std::optional<ScoreMapView> read(const std::string& json) const = 0;
  // One edit of the editor's map: the new map's text, or an error code 0 to 7.
  virtual std::variant<std::string, std::uint8_t> apply_edit(const std::string& json, const std::string& edit) const = 0;
};

struct AnalysisJob {
  std::optional<base::Receiver<std::variant<std::string, AnalyzeError>>> result;
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<std::uint32_t>> done = std::make_shared<std::atomic<std::uint32_t>>(0);
  std::shared_ptr<std::atomic<std::uint32_t>> total = std::make_shared<std::atomic<std::uint32_t>>(0);

  // On a thread `owner` holds, which gives the analysis up when it goes.
  static AnalysisJob start(base::Workers& owner, std::shared_ptr<const ScoreMapEngine> engine, Bytes pdf);
  std::string label() const;
};

struct ScoreMapEditor {
  std::string map;
  std::vector<std::string> undo, redo;
  std::optional<std::string> message;
  std::uint32_t page = 0;
  std::uint32_t selection = 0;
  bool flag = false;
  // Applies one edit; the error code when refused (the editor's map unchanged).
  std::optional<std::uint8_t> apply(const ScoreMapEngine& engine, const std::string& edit, bool removes_system);
};

struct ScoreMapState {
  std::optional<std::uint64_t> probe_key;
  std::optional<base::Receiver<Eligibility>> probe;
  std::optional<AnalysisJob> job;
  std::vector<std::uint16_t> parts;
  std::uint64_t strips_emptied = 0;
  std::optional<ScoreMapView> map;
  std::optional<std::string> json;
  std::optional<ScoreMapEditor> editor;
  std::optional<Eligibility> eligibility;
  bool split_pending = false;
  // The probes' and analyses' threads. Last, so that they end before the rest goes.
  std::unique_ptr<base::Workers> workers = std::make_unique<base::Workers>();
};

// The text under "score_map_map" / "map" when it is text.
std::optional<std::string> stored_json(const crdt::Doc& doc);

// One frame: the probe's verdict taken or a new probe started for another PDF, the analysis
// polled, and a split asked for while the probe ran carried out. True when the frame should come
// back soon (something is still running).
bool score_map_frame(ScoreMapState& m, std::shared_ptr<const ScoreMapEngine> engine, DocumentSession& s,
                     DocumentWorld& world);
void request_split(ScoreMapState& m, std::shared_ptr<const ScoreMapEngine> engine, DocumentSession& s);
void cancel_analysis(ScoreMapState& m);
void refresh_score_map(ScoreMapState& m, const ScoreMapEngine& engine, const crdt::Doc& doc);
// Stores (or with none removes) the map, sending the room only that change. False for a guest.
bool write_score_map(ScoreMapState& m, const ScoreMapEngine& engine, DocumentSession& s, DocumentWorld& world,
                     const std::optional<std::string>& json);
void set_parts(ScoreMapState& m, const std::vector<std::uint16_t>& ids);
void toggle_part(ScoreMapState& m, std::uint16_t id);

// The library screens' question for many scores at once: a worker reads each file and answers
// (score id, splittable) in order, stopping early when nobody listens any more. The worker is
// `owner`'s.
base::Receiver<std::pair<std::string, bool>> start_library_probe(
    base::Workers& owner, std::shared_ptr<const ScoreMapEngine> engine,
    std::vector<std::pair<std::string, fs::path>> scores);

}  // namespace client::document_actions
