#pragma once
// "Split by Instrument": whether the open PDF can be split (a probe on a worker thread), the
// analysis that builds a part map, the map kept in the collaborative document (host only in a
// room), read back when its stored text changes, and the choice of the parts shown. The probe
// and the analysis run the score map's detection through `ScoreMapEngine`.
#include <atomic>
#include <functional>
#include <span>
#include <cstdint>
#include <map>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/src/workers.hpp"
#include "base/src/channel.hpp"
#include "client/src/canvas/part_view.hpp"
#include "client/src/document_actions/session.hpp"
#include "shared/src/score_map/edit.hpp"
#include "shared/src/score_map/layout.hpp"
#include "shared/src/score_map/schema.hpp"

namespace client::frame::commands {
struct Commands;
}

namespace client::document_actions {

// 0 eligible (with the staves per system), 1 a scanned image, 2 one staff per system, 3 not
// readable.
struct Eligibility {
  std::uint8_t code = 3;
  std::uint16_t staves = 0;
  bool operator==(const Eligibility&) const = default;
};
std::string eligibility_reason(const Eligibility& e);

struct AnalyzeError {
  bool cancelled = false;
  std::string text;
};

// The detection, behind an interface so that tests can stand in for it.
class ScoreMapEngine {
 public:
  virtual ~ScoreMapEngine() = default;
  // Safe on any thread.
  // The bytes may be a file's not yet read into memory: it is then read where it needs.
  virtual Eligibility eligibility(const base::SharedBytes& pdf) const = 0;
  virtual std::variant<shared::score_map::ScoreMap, AnalyzeError> analyze(
      std::span<const std::uint8_t> pdf, const std::function<void(std::uint32_t, std::uint32_t)>& progress,
      const std::atomic<bool>& cancel) const = 0;
};

// The engine of the program: the score map's own detection.
std::shared_ptr<const ScoreMapEngine> make_score_map_engine();

struct AnalysisJob {
  std::optional<base::Receiver<std::variant<shared::score_map::ScoreMap, AnalyzeError>>> result;
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<std::uint32_t>> done = std::make_shared<std::atomic<std::uint32_t>>(0);
  std::shared_ptr<std::atomic<std::uint32_t>> total = std::make_shared<std::atomic<std::uint32_t>>(0);

  // On a thread `owner` holds, which gives the analysis up when it goes.
  static AnalysisJob start(base::Workers& owner, std::shared_ptr<const ScoreMapEngine> engine, Bytes pdf);
  std::string label() const;
};

struct ScoreMapEditor {
  shared::score_map::ScoreMap map;
  std::vector<shared::score_map::ScoreMap> undo, redo;  // newest last
  std::optional<std::string> message;  // the last refused edit's text
  std::optional<std::pair<std::uint32_t, std::uint32_t>> selected;  // system, band on `page`
  std::uint32_t page = 0;
  bool unsaved = false;
  // Applies one edit: none when made; else the refusal's code, with `message` its text and the
  // rest unchanged.
  std::optional<std::uint8_t> apply(const shared::score_map::edit::ScoreMapEdit& edit);
};

// The index of the first page with a system (0 when none).
std::uint32_t first_page_with_system(const shared::score_map::ScoreMap& map);

// The parts layout derived from the map for the parts shown and the pages' shapes (height over
// width).
struct PartsLayoutCache {
  std::vector<std::uint16_t> parts;
  std::vector<float> aspects;
  shared::score_map::layout::PartLayout layout;
};

struct ScoreMapState {
  std::optional<std::uint64_t> probe_key;
  std::optional<base::Receiver<Eligibility>> probe;
  std::optional<AnalysisJob> job;
  // The running probe of library scores: (score id, splittable) as they come.
  std::optional<base::Receiver<std::pair<std::string, bool>>> library_probe;
  std::vector<std::uint16_t> parts;
  // The canvas's layout of the shown parts, their strips in reading order (none: to be laid out
  // again); emptied when `parts` changes.
  std::optional<canvas::part_view::Plan> strips;
  std::optional<shared::score_map::ScoreMap> map;
  // The parts layout derived from `map`; dropped whenever the map is read again.
  std::optional<PartsLayoutCache> layout;
  // The stored text `map` was read from, shared with those that keep what they drew from it (a
  // new text is a new one).
  std::shared_ptr<const std::string> json;
  std::optional<ScoreMapEditor> editor;
  std::optional<Eligibility> eligibility;
  bool split_pending = false;
  // The probes' and analyses' threads. Last, so that they end before the rest goes.
  std::unique_ptr<base::Workers> workers = std::make_unique<base::Workers>();
};

// The text under "score_map_map" / "map" when it is text (none without the map or the key).
std::shared_ptr<const std::string> stored_json(const crdt::Doc& doc, const crdt::ReadTxn& txn);
// The ids of the playable instruments, in map order; empty without a map.
std::vector<std::uint16_t> playable_parts(const ScoreMapState& m);

// The open PDF's probe of which splits it allows: an answer taken, or a probe started for a PDF
// other than the one probed last (the running analysis is then cancelled and the editor closed).
// When it wants to be looked at again.
std::optional<std::chrono::milliseconds> poll_score_map_probe(ScoreMapState& m,
                                                              const std::shared_ptr<const ScoreMapEngine>& engine,
                                                              DocumentSession& s);
// One frame: the probe's verdict taken or a new probe started for another PDF, the analysis
// polled, and a split asked for while the probe ran carried out. While something still runs, how
// soon the frame should look again.
std::optional<std::chrono::milliseconds> score_map_frame(ScoreMapState& m, std::shared_ptr<const ScoreMapEngine> engine, DocumentSession& s,
                     DocumentWorld& world);
void request_split(ScoreMapState& m, std::shared_ptr<const ScoreMapEngine> engine, DocumentSession& s);
// The split asked for with the opening of a document: what was known of the last document no
// longer holds, so the split waits for the new one's eligibility, which the next frames probe.
void request_split_of_opened(ScoreMapState& m, std::shared_ptr<const ScoreMapEngine> engine, DocumentSession& s);
void cancel_analysis(ScoreMapState& m);
void refresh_score_map(ScoreMapState& m, const crdt::Doc& doc);
// Stores (or with none removes) the map in one transaction, which the room is sent as the frame's
// changes. False for a guest, and for a map whose text would not read back (a coordinate that is
// not a number).
bool write_score_map(ScoreMapState& m, DocumentSession& s, const std::optional<shared::score_map::ScoreMap>& map);
// Where the board stands when the parts shown change: with pages, the canvas is asked to scroll to
// the current page, so that the view stays where it was (no queue: nothing is asked).
struct PartsScroll {
  frame::commands::Commands* queue = nullptr;
  std::size_t page_count = 0;
  std::size_t current_page = 0;
};
void set_parts(ScoreMapState& m, const std::vector<std::uint16_t>& ids, const PartsScroll& scroll);

// The library screens' question for many scores at once: a worker reads each file and answers
// (score id, splittable) in order, stopping early when nobody listens any more. The worker is
// `owner`'s.
base::Receiver<std::pair<std::string, bool>> start_library_probe(
    base::Workers& owner, std::shared_ptr<const ScoreMapEngine> engine,
    std::vector<std::pair<std::string, fs::path>> scores);

// The library's probe as the application runs it (`library_probe`, on the state's workers): at
// most one worker at a time, its answers taken on the UI thread. Called every frame before the
// library is drawn: moves the answers that came into `offers`; when no probe runs and scores wait
// in `queue`, hands the whole queue to a new one. True when an answer came (the cards change).
bool tick_library_split_probe(ScoreMapState& m, const std::shared_ptr<const ScoreMapEngine>& engine,
                              std::vector<std::pair<std::string, fs::path>>& queue,
                              std::map<std::string, bool>& offers);

}  // namespace client::document_actions
