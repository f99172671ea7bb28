#include <gtest/gtest.h>

#include <thread>

#include "client/src/document_actions/score_map.hpp"
#include "client/tests/document_actions_support.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;

// A map here is its JSON text listing the playable ids, like "[1,2,3]".
struct FakeMapEngine : ScoreMapEngine {
  Eligibility verdict{0, 3};
  std::string analysed = "[1,2,3]";
  Eligibility eligibility(std::span<const std::uint8_t>) const override { return verdict; }
  std::variant<std::string, AnalyzeError> analyze(std::span<const std::uint8_t>,
                                                  const std::function<void(std::uint32_t, std::uint32_t)>& progress,
                                                  const std::atomic<bool>& cancel) const override {
    progress(1, 2);
    if (cancel.load()) return AnalyzeError{true, "cancelled"};
    progress(2, 2);
    return analysed;
  }
  std::optional<ScoreMapView> read(const std::string& json) const override {
    if (json.size() < 2 || json.front() != '[' || json.back() != ']') return std::nullopt;
    ScoreMapView v;
    std::string digits;
    for (char c : json.substr(1)) {
      if (c >= '0' && c <= '9') {
        digits.push_back(c);
      } else if (!digits.empty()) {
        v.playable.push_back(static_cast<std::uint16_t>(std::stoi(digits)));
        digits.clear();
      }
    }
    v.first_page_with_system = 1;
    return v;
  }
  std::variant<std::string, std::uint8_t> apply_edit(const std::string& json, const std::string& edit) const override {
    if (edit == "bad") return std::uint8_t{5};
    return json.substr(0, json.size() - 1) + "," + edit + "]";
  }
};

DocumentSession with_pdf() {
  DocumentSession s;
  s.mode = Mode::LocalDocument;
  s.pdf_bytes = etude();
  return s;
}

void run_until(const std::function<bool()>& done, ScoreMapState& m, std::shared_ptr<const ScoreMapEngine> engine,
               DocumentSession& s, DocumentWorld& w) {
  while (!done()) {
    score_map_frame(m, engine, s, w);
    std::this_thread::yield();
  }
}

TEST(ScoreMap, ASplitAskedDuringTheProbeRunsTheAnalysisAndOpensTheEditor) {
  auto engine = std::make_shared<FakeMapEngine>();
  DocumentSession s = with_pdf();
  DocumentWorld w;
  ScoreMapState m;
  score_map_frame(m, engine, s, w);
  ASSERT_TRUE(m.probe_key);
  request_split(m, engine, s);
  EXPECT_TRUE(m.split_pending || m.job);
  run_until([&] { return m.editor.has_value(); }, m, engine, s, w);
  EXPECT_EQ(m.editor->map, "[1,2,3]");
  EXPECT_EQ(m.editor->page, 1u);
  EXPECT_EQ(m.eligibility, (Eligibility{0, 3}));
}

TEST(ScoreMap, ReasonsGuestsAndTheProgressLine) {
  auto engine = std::make_shared<FakeMapEngine>();
  engine->verdict = {1, 0};
  DocumentSession s = with_pdf();
  DocumentWorld w;
  ScoreMapState m;
  run_until([&] { return m.eligibility.has_value(); }, m, engine, s, w);
  request_split(m, engine, s);
  EXPECT_EQ(s.toast->text, "This PDF is a scanned image. Splitting by instrument needs an engraved PDF.");
  s.mode = Mode::Room;
  request_split(m, engine, s);
  EXPECT_EQ(s.toast->text, "Only the room's host can split the score or change its part map.");
  EXPECT_FALSE(write_score_map(m, *engine, s, w, std::string("[1]")));
  AnalysisJob job;
  EXPECT_EQ(job.label(), "Opening the score\u2026");
  job.total->store(4);
  job.done->store(1);
  EXPECT_EQ(job.label(), "Reading page 2 of 4\u2026");
  job.done->store(4);
  EXPECT_EQ(job.label(), "Matching instruments\u2026");
}

TEST(ScoreMap, TheHostsMapReachesTheRoomAndTheParts) {
  auto engine = std::make_shared<FakeMapEngine>();
  DocumentSession s = with_pdf();
  s.mode = Mode::Room;
  s.is_host = true;
  RecordingRoom room;
  DocumentWorld w;
  w.room = &room;
  ScoreMapState m;
  ASSERT_TRUE(write_score_map(m, *engine, s, w, std::string("[4,5,6]")));
  ASSERT_EQ(room.sent.size(), 1u);
  platform::crdt::Doc peer;
  {
    auto txn = peer.transact_mut();
    ASSERT_TRUE(txn->apply_update_v1(room.sent[0]));
  }
  EXPECT_EQ(stored_json(peer), "[4,5,6]");
  ASSERT_TRUE(m.map);
  set_parts(m, {6, 9, 4});
  EXPECT_EQ(m.parts, (std::vector<std::uint16_t>{6, 4}));
  set_parts(m, {4, 5, 6});
  EXPECT_TRUE(m.parts.empty());  // every part is the full score
  toggle_part(m, 5);
  EXPECT_EQ(m.parts, std::vector<std::uint16_t>{5});
  // A new map without the chosen part empties the choice; an unreadable one is no map.
  ASSERT_TRUE(write_score_map(m, *engine, s, w, std::string("[4,6]")));
  EXPECT_TRUE(m.parts.empty());
  ASSERT_TRUE(write_score_map(m, *engine, s, w, std::string("not a map")));
  EXPECT_FALSE(m.map);
  ASSERT_TRUE(write_score_map(m, *engine, s, w, std::nullopt));
  EXPECT_FALSE(stored_json(*s.doc));
  EXPECT_EQ(room.sent.size(), 4u);
}

TEST(ScoreMap, EditorEditsUndoAndRefusals) {
  FakeMapEngine engine;
  ScoreMapEditor e;
  e.map = "[1]";
  e.selection = 3;
  EXPECT_EQ(e.apply(engine, "bad", false), std::optional<std::uint8_t>(5));
  EXPECT_EQ(e.message, "That would cross another line or squeeze a band too thin.");
  EXPECT_EQ(e.map, "[1]");
  EXPECT_EQ(e.apply(engine, "2", true), std::nullopt);
  EXPECT_EQ(e.map, "[1,2]");
  EXPECT_EQ(e.undo, std::vector<std::string>{"[1]"});
  EXPECT_EQ(e.selection, 0u);
  EXPECT_FALSE(e.message);
}

TEST(ScoreMap, AnotherPdfCancelsAndForgets) {
  auto engine = std::make_shared<FakeMapEngine>();
  DocumentSession s = with_pdf();
  DocumentWorld w;
  ScoreMapState m;
  run_until([&] { return m.eligibility.has_value(); }, m, engine, s, w);
  m.parts = {1};
  m.editor = ScoreMapEditor{};
  s.pdf_bytes->push_back('\n');
  score_map_frame(m, engine, s, w);
  EXPECT_FALSE(m.editor);
  EXPECT_TRUE(m.parts.empty());
  EXPECT_FALSE(m.eligibility);
  s.pdf_bytes.reset();
  run_until([&] { return !m.probe.has_value(); }, m, engine, s, w);
  score_map_frame(m, engine, s, w);
  EXPECT_FALSE(m.probe_key);
}

TEST(ScoreMap, TheLibraryProbeAnswersEveryScoreInOrder) {
  Scratch t;
  write_bytes(t / "a.pdf", etude());
  auto engine = std::make_shared<FakeMapEngine>();
  base::Workers workers;
  auto rx = start_library_probe(workers, engine, {{"a", t / "a.pdf"}, {"gone", t / "missing.pdf"}});
  std::vector<std::pair<std::string, bool>> got;
  for (;;) {
    auto r = rx.try_recv();
    if (r.has_value()) got.push_back(std::move(r).value());
    if (r.is_disconnected()) break;
    std::this_thread::yield();
  }
  EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{{"a", true}, {"gone", false}}));
}

}  // namespace
