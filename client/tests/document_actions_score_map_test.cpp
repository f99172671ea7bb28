#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <thread>

#include "client/src/frame/commands.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/tests/document_actions_support.hpp"
#include "client/tests/room_line_support.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;
using client::room_line_testing::RoomLine;

namespace sm = shared::score_map;

// The text the document holds under the map's key, read in a transaction of its own.
std::optional<std::string> stored_text(const platform::crdt::Doc& doc) {
  auto txn = doc.transact();
  if (!txn) return std::nullopt;
  const auto text = stored_json(doc, *txn);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

// A map of one page (index 1) whose one system has a band for each id.
sm::ScoreMap map_of(std::vector<std::uint16_t> ids) {
  sm::ScoreMap m;
  m.page_count = 2;
  sm::SystemMap sys;
  sys.bounds = {0.1f, 0.1f, 0.9f, 0.1f + 0.1f * float(ids.size())};
  float y = 0.1f;
  for (auto id : ids) {
    m.instruments.push_back({id, "Part " + std::to_string(id), "", 1});
    sys.bands.push_back({id, y, y + 0.1f});
    y += 0.1f;
  }
  m.pages = {sm::PageMap{0, {}}, sm::PageMap{1, {sys}}};
  return m;
}

// Stands in for the detection: a fixed verdict and map.
struct FakeMapEngine : ScoreMapEngine {
  Eligibility verdict{0, 3};
  sm::ScoreMap analysed = map_of({1, 2, 3});
  Eligibility eligibility(const base::SharedBytes&) const override { return verdict; }
  std::variant<sm::ScoreMap, AnalyzeError> analyze(std::span<const std::uint8_t>,
                                                   const std::function<void(std::uint32_t, std::uint32_t)>& progress,
                                                   const std::atomic<bool>& cancel) const override {
    progress(1, 2);
    if (cancel.load()) return AnalyzeError{true, "cancelled"};
    progress(2, 2);
    return analysed;
  }
};

DocumentSession with_pdf() {
  DocumentSession s;
  s.mode = Mode::LocalDocument;
  s.pdf_bytes = etude();
  return s;
}

// The room's host with a PDF open, and the document's road to the room.
struct HostInRoom {
  DocumentSession s = with_pdf();
  RoomLine room{*s.doc};
  DocumentWorld w;
  ScoreMapState m;
  HostInRoom() {
    s.mode = Mode::Room;
    s.is_host = true;
    (void)room.frame();  // the room has the document as it was
  }
  HostInRoom(const HostInRoom&) = delete;
};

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
  EXPECT_EQ(m.editor->map, map_of({1, 2, 3}));
  EXPECT_EQ(m.editor->page, 1u);
  EXPECT_TRUE(m.editor->unsaved);
  EXPECT_EQ(m.eligibility, (Eligibility{0, 3}));
}

// An analysis that runs until it is let go: the frame looks at it again 50 ms later (the probe
// 100 ms later), and lets the frame rest once nothing runs.
struct HeldMapEngine : FakeMapEngine {
  std::shared_ptr<std::atomic<bool>> go = std::make_shared<std::atomic<bool>>(false);
  std::variant<sm::ScoreMap, AnalyzeError> analyze(std::span<const std::uint8_t> pdf,
                                                   const std::function<void(std::uint32_t, std::uint32_t)>& progress,
                                                   const std::atomic<bool>& cancel) const override {
    while (!go->load() && !cancel.load()) std::this_thread::yield();
    return FakeMapEngine::analyze(pdf, progress, cancel);
  }
};

TEST(ScoreMap, TheFrameLooksAgainSoonerWhileTheAnalysisRuns) {
  auto engine = std::make_shared<HeldMapEngine>();
  DocumentSession s = with_pdf();
  DocumentWorld w;
  ScoreMapState m;
  EXPECT_EQ(score_map_frame(m, engine, s, w), std::chrono::milliseconds(100)) << "the probe has started";
  run_until([&] { return m.eligibility.has_value(); }, m, engine, s, w);
  EXPECT_EQ(score_map_frame(m, engine, s, w), std::nullopt) << "nothing runs";
  request_split(m, engine, s);
  ASSERT_TRUE(m.job);
  EXPECT_EQ(score_map_frame(m, engine, s, w), std::chrono::milliseconds(50));
  engine->go->store(true);
  run_until([&] { return m.editor.has_value(); }, m, engine, s, w);
  EXPECT_EQ(score_map_frame(m, engine, s, w), std::nullopt);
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
  EXPECT_FALSE(write_score_map(m, s, map_of({1})));
  AnalysisJob job;
  EXPECT_EQ(job.label(), "Opening the score\u2026");
  job.total->store(4);
  job.done->store(1);
  EXPECT_EQ(job.label(), "Reading page 2 of 4\u2026");
  job.done->store(4);
  EXPECT_EQ(job.label(), "Matching instruments\u2026");
}

TEST(ScoreMap, TheHostsMapReachesTheRoomAndTheParts) {
  HostInRoom host;
  auto& [s, room, w, m] = host;
  ASSERT_TRUE(write_score_map(m, s, map_of({4, 5, 6})));
  std::vector<std::vector<std::uint8_t>> sent = room.frame();
  ASSERT_EQ(sent.size(), 1u);
  platform::crdt::Doc peer;
  {
    auto txn = peer.transact_mut();
    ASSERT_TRUE(txn->apply_update_v1(sent[0]));
  }
  EXPECT_EQ(stored_text(peer), map_of({4, 5, 6}).to_json());
  ASSERT_TRUE(m.map);
  // The choice keeps the order it is given in, without the ids the map cannot play; every part
  // is the full score, and a repeated id does not pass for every part.
  const struct {
    std::vector<std::uint16_t> given, parts;
  } choices[] = {{{6, 9, 4}, {6, 4}}, {{4, 6}, {4, 6}}, {{5}, {5}}, {{4, 5, 6}, {}},
                 {{6, 4, 5}, {}},     {{4, 4, 5}, {4, 5}}, {{9}, {}}};
  // A change of the parts empties the canvas's strips and asks the canvas back to the current
  // page; the same choice again changes nothing.
  client::frame::commands::Commands queue;
  const PartsScroll scroll{&queue, 3, 2};
  for (const auto& c : choices) {
    const std::vector<std::uint16_t> before = m.parts;
    m.strips = client::canvas::part_view::Plan{};
    queue.queued.clear();
    set_parts(m, c.given, scroll);
    EXPECT_EQ(m.parts, c.parts) << ::testing::PrintToString(c.given);
    const bool changed = m.parts != before;
    EXPECT_EQ(m.strips.has_value(), !changed) << ::testing::PrintToString(c.given);
    const client::frame::commands::Queued asked{client::frame::commands::Command::ScrollToPage,
                                                client::frame::commands::PageScroll{2}};
    EXPECT_EQ(queue.queued, changed ? std::vector{asked} : std::vector<client::frame::commands::Queued>{})
        << ::testing::PrintToString(c.given);
  }
  set_parts(m, {}, scroll);
  queue.queued.clear();
  set_parts(m, {5}, PartsScroll{&queue, 0, 0});
  EXPECT_TRUE(queue.queued.empty()) << "without pages nothing is asked";
  set_parts(m, {}, scroll);
  set_parts(m, sm::layout::toggle_part(m.parts, 5, playable_parts(m)), scroll);
  EXPECT_EQ(m.parts, std::vector<std::uint16_t>{5});
  // The parts layout is dropped whenever the map is read again.
  m.layout = PartsLayoutCache{};
  // A new map without the chosen part empties the choice.
  ASSERT_TRUE(write_score_map(m, s, map_of({4, 6})));
  EXPECT_FALSE(m.layout);
  EXPECT_TRUE(m.parts.empty());
  EXPECT_EQ(room.frame().size(), 1u);
  ASSERT_TRUE(write_score_map(m, s, std::nullopt));
  EXPECT_FALSE(stored_text(*s.doc));
  EXPECT_FALSE(m.map);
  sent = room.frame();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(peer.apply_update_v1(sent[0]));
  EXPECT_FALSE(stored_text(peer)) << "the peer's map goes too";
}

// A coordinate that is not a number would be stored as null and the saved map would vanish when
// read back: nothing is stored, the room hears nothing, and the user is told why.
TEST(ScoreMap, AMapThatWouldNotReadBackIsNotStored) {
  DocumentSession s = with_pdf();
  RoomLine room(*s.doc);
  ScoreMapState m;
  ASSERT_TRUE(write_score_map(m, s, map_of({1, 2})));
  (void)room.frame();
  sm::ScoreMap broken = map_of({1, 2});
  broken.pages[1].systems[0].bands[0].bottom = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(write_score_map(m, s, broken));
  EXPECT_TRUE(room.frame().empty()) << "the room hears nothing";
  ASSERT_TRUE(s.toast);
  EXPECT_EQ(s.toast->text, "The part map was not saved: one of its positions is not a number.");
  EXPECT_EQ(stored_text(*s.doc), map_of({1, 2}).to_json());
  ASSERT_TRUE(m.map);
  EXPECT_EQ(*m.map, map_of({1, 2}));
}

// Text under "map" that another writer left in another form, or that is no map, reads as none.
TEST(ScoreMap, StoredTextThatIsNoMapIsNoMap) {
  DocumentSession s = with_pdf();
  ScoreMapState m;
  auto root = client::sidecar::score_map::root(*s.doc);
  for (const platform::crdt::Value& v : {platform::crdt::Value(std::string_view("not a map")),
                                         platform::crdt::Value(std::string_view(R"({"version":2})"))}) {
    {
      auto txn = s.doc->transact_mut();
      root.insert(*txn, "map", v);
      txn->commit();
    }
    refresh_score_map(m, *s.doc);
    EXPECT_FALSE(m.map);
  }
}

// The reference peer (npm yjs under node) reads the map text we store under "map", and we read
// the text it stores; a number or a nested map there is no map.
TEST(ScoreMap, TheMapTextCrossesWithTheReferencePeer) {
  ASSERT_TRUE(test_support::require_tool("node"));
  Scratch t;
  const std::string script =
      "const Y=require(process.argv[1]+'/yjs');const fs=require('fs');const [,, mode, file, text]=process.argv;"
      "const d=new Y.Doc();"
      "if(mode==='read'){Y.applyUpdate(d,fs.readFileSync(file));"
      "const v=d.getMap('score_map_map').get('map');process.stdout.write(typeof v==='string'?v:'none');}"
      "else{const m=d.getMap('score_map_map');"
      "if(mode==='text')m.set('map',text);else if(mode==='number')m.set('map',7);"
      "else{const n=new Y.Map();m.set('map',n);n.set('version',1);}"
      "fs.writeFileSync(file,Y.encodeStateAsUpdate(d));}";
  const std::string modules = TESSALINE_NODE_MODULES;

  HostInRoom host;
  auto& [s, room, w, m] = host;
  ASSERT_TRUE(write_score_map(m, s, map_of({4, 5})));
  const auto sent = room.frame();
  ASSERT_EQ(sent.size(), 1u);
  write_bytes(t / "ours.bin", sent[0]);
  auto r = test_support::run_tool({"node", "-e", script, modules, "read", (t / "ours.bin").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, map_of({4, 5}).to_json());

  struct Case {
    const char* mode;
    bool reads;
  };
  for (const Case c : {Case{"text", true}, Case{"number", false}, Case{"nested", false}}) {
    const auto file = t / (std::string(c.mode) + ".bin");
    r = test_support::run_tool({"node", "-e", script, modules, c.mode, file.string(), map_of({7}).to_json()});
    ASSERT_EQ(r.status, 0) << r.err;
    DocumentSession theirs = with_pdf();
    {
      auto txn = theirs.doc->transact_mut();
      ASSERT_TRUE(txn->apply_update_v1(read_bytes(file)));
    }
    ScoreMapState read;
    refresh_score_map(read, *theirs.doc);
    EXPECT_EQ(read.map.has_value(), c.reads) << c.mode;
    if (c.reads) {
      EXPECT_EQ(*read.map, map_of({7}));
    }
  }
}

// Every refusal the editor can meet: its code, its text for the editor, and the map, its undo
// and the selection left as they were.
TEST(ScoreMap, EditorRefusalsGiveTheirCodeAndText) {
  struct Case {
    const char* name;
    sm::edit::ScoreMapEdit edit;
    std::uint8_t code;
    const char* text;
  };
  const Case cases[] = {
      {"a page that is not there", sm::edit::RemoveSystem{7, 0}, 0, "That system is gone."},
      {"a system that is not there", sm::edit::RemoveSystem{1, 5}, 1, "That system is gone."},
      {"a band that is not there", sm::edit::MoveBoundary{1, 0, 5, 0.2f}, 2, "That system is gone."},
      {"an instrument that is not there", sm::edit::RenameInstrument{99, "Oboe", ""}, 3, "That instrument is gone."},
      {"a marking that is not there", sm::edit::RemoveMarking{1, 0, 0}, 4, "That marking is gone."},
      {"a boundary past the band below", sm::edit::MoveBoundary{1, 0, 0, 0.1f}, 5,
       "That would cross another line or squeeze a band too thin."},
      {"an instrument merged with itself", sm::edit::MergeInstruments{1, 1}, 6,
       "Pick a different instrument to merge with."},
      {"a blank name", sm::edit::RenameInstrument{1, "  ", ""}, 7, "An instrument needs a name."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScoreMapEditor e;
    e.map = map_of({1, 2});
    e.page = 1;
    e.selected = std::make_pair(0u, 1u);
    EXPECT_EQ(e.apply(c.edit), std::optional<std::uint8_t>(c.code));
    EXPECT_EQ(e.message, c.text);
    EXPECT_EQ(e.map, map_of({1, 2}));
    EXPECT_TRUE(e.undo.empty());
    EXPECT_EQ(e.selected, std::make_pair(0u, 1u));
  }
}

TEST(ScoreMap, EditorEditsUndoAndRefusals) {
  ScoreMapEditor e;
  e.map = map_of({1, 2});
  e.page = 1;
  e.selected = std::make_pair(0u, 1u);
  EXPECT_EQ(e.apply(sm::edit::MoveBoundary{1, 0, 0, 0.1f}), 5);
  EXPECT_EQ(e.message, "That would cross another line or squeeze a band too thin.");
  EXPECT_EQ(e.map, map_of({1, 2}));
  EXPECT_TRUE(e.undo.empty());
  EXPECT_EQ(e.apply(sm::edit::MoveBoundary{1, 0, 0, 0.25f}), std::nullopt);
  EXPECT_EQ(e.undo, std::vector<sm::ScoreMap>{map_of({1, 2})});
  EXPECT_TRUE(e.selected) << "only removing a system forgets the selection";
  EXPECT_FALSE(e.message);
  e.redo.push_back(map_of({9}));
  EXPECT_EQ(e.apply(sm::edit::RemoveSystem{1, 0}), std::nullopt);
  EXPECT_FALSE(e.selected);
  EXPECT_TRUE(e.redo.empty());
  EXPECT_EQ(e.undo.size(), 2u);
}

TEST(ScoreMap, AnotherPdfCancelsAndForgets) {
  auto engine = std::make_shared<FakeMapEngine>();
  DocumentSession s = with_pdf();
  DocumentWorld w;
  ScoreMapState m;
  run_until([&] { return m.eligibility.has_value(); }, m, engine, s, w);
  m.parts = {1};
  m.editor = ScoreMapEditor{};
  Bytes changed = *s.pdf_bytes;
  changed.push_back('\n');
  s.pdf_bytes = std::move(changed);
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

namespace client::document_actions {
namespace {

// The application's side of the probe: one worker at a time takes the whole queue, its answers
// reach the offers, and scores queued meanwhile wait for the next worker.
TEST(ScoreMap, TheLibraryProbeTickRunsOneWorkerAtATimeAndFillsTheOffers) {
  Scratch t;
  write_bytes(t / "a.pdf", etude());
  auto engine = std::make_shared<FakeMapEngine>();
  ScoreMapState probe;
  std::vector<std::pair<std::string, fs::path>> queue{{"a", t / "a.pdf"}, {"gone", t / "missing.pdf"}};
  std::map<std::string, bool> offers;
  EXPECT_FALSE(tick_library_split_probe(probe, engine, queue, offers));
  EXPECT_TRUE(queue.empty()) << "the worker took the whole queue";
  ASSERT_TRUE(probe.library_probe.has_value());
  queue.emplace_back("later", t / "a.pdf");
  bool answered = false;
  for (int i = 0; i < 1000000 && offers.size() < 3; ++i) {
    answered = tick_library_split_probe(probe, engine, queue, offers) || answered;
    // What was queued meanwhile goes to a worker only once the first has answered everything.
    if (queue.empty()) {
      EXPECT_EQ(offers.count("a") + offers.count("gone"), 2u) << "a second worker while the first ran";
    }
    std::this_thread::yield();
  }
  EXPECT_TRUE(answered);
  EXPECT_EQ(offers, (std::map<std::string, bool>{{"a", true}, {"gone", false}, {"later", true}}));
}

// When the system refuses the probe's thread the frame goes on: the channel reads as closed and
// is dropped by the next tick, the scores taken are offered nothing, and a later queue starts a
// probe of its own. The child gives up root and is allowed no new threads at all.
TEST(ScoreMap, ALibraryProbeWhoseThreadIsRefusedIsDroppedByTheNextTick) {
  Scratch t;
  write_bytes(t / "a.pdf", etude());
  auto engine = std::make_shared<FakeMapEngine>();
  pid_t child = fork();
  if (child == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    rlimit none{0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(4);
    ScoreMapState probe;
    std::vector<std::pair<std::string, fs::path>> queue{{"a", t / "a.pdf"}};
    std::map<std::string, bool> offers;
    try {
      if (tick_library_split_probe(probe, engine, queue, offers)) _exit(5);
      if (!queue.empty() || !probe.library_probe) _exit(6);
      if (tick_library_split_probe(probe, engine, queue, offers)) _exit(7);
      if (probe.library_probe || !offers.empty()) _exit(8);
      queue.emplace_back("b", t / "a.pdf");
      (void)tick_library_split_probe(probe, engine, queue, offers);
      if (!queue.empty() || !probe.library_probe) _exit(9);
    } catch (...) {
      _exit(10);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the child stopped instead of going on";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace client::document_actions
