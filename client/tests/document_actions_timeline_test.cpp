/*
 * Tests the rehearsal timeline, which shows a document as of an earlier moment by the times
 * carried in its marks' ids. Marks become an index of entries and distinct stamps, and a
 * fingerprint of the dated marks is kept beside it. The scrubber moves a cutoff over the stamps,
 * where no cutoff means the present, and the lock puts editing tools away while a cutoff is set.
 * One test runs these together frame by frame; the others take them singly.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "base/src/codec_templates.hpp"
#include "base/src/uuid.hpp"
#include "client/src/document_actions/timeline.hpp"
#include "client/src/model/marks.hpp"
#include "client/tests/document_actions_support.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace client::document_actions;
using client::tools::ToolType;

// Every expression packed by one Python run (starting Python is the slow part), one hex line each.
std::vector<Bytes> python_bytes(const std::vector<std::string>& exprs) {
  // One print for each expression, so output line n belongs to expression n. An expression that
  // fails ends the script early, which is why the caller compares the counts before it pairs them.
  std::string script = "import struct,sys\n";
  for (const auto& e : exprs) script += "print((" + e + ").hex())\n";
  auto r = test_support::run_tool({"python3", "-c", script});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<Bytes> out;
  std::size_t at = 0;
  while (at < r.out.size()) {
    auto end = r.out.find('\n', at);
    if (end == std::string::npos) end = r.out.size();
    Bytes b;
    for (std::size_t i = at; i + 1 < end; i += 2) b.push_back(static_cast<std::uint8_t>(std::stoi(r.out.substr(i, 2), nullptr, 16)));
    out.push_back(std::move(b));
    at = end + 1;
  }
  return out;
}

// A record opens with id and author, each behind a 64-bit length, then a 16-bit page and the
// kind's own geometry; '<' packs it little-endian without padding. A two-ended mark anchors at its
// middle and a stroke at the centre of its bounds: (0.1, 0.2), (0.5, 0.9), (0.3, 0.4) give 0.3 and
// 0.55, where the mean of the points would give 0.5 for y. A mark without points gets the page's
// centre.
TEST(TimelineAnchors, RecordHeadsAsPythonPacksThem) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  // An empty want stands for a record that must give no anchor: one cut off before its last
  // number, a length or point count beyond the bytes present, a NaN coordinate, or a map name that
  // is not known.
  struct Case {
    const char* map;
    std::string expr;
    std::optional<MarkAnchor> want;
  } cases[] = {
      {"texts_map", "struct.pack('<Q',2)+b'id'+struct.pack('<Q',3)+b'Ana'+struct.pack('<Hff',4,0.25,0.75)+b'rest'",
       MarkAnchor{4, 0.25f, 0.75f}},
      {"ligados_map", "struct.pack('<Q',1)+b'x'+struct.pack('<Q',0)+struct.pack('<Hffff',2,0.0,0.5,1.0,0.25)",
       MarkAnchor{2, 0.5f, 0.375f}},
      {"strokes_map",
       "struct.pack('<Q',1)+b's'+struct.pack('<Q',0)+struct.pack('<HQffffff',1,3,0.1,0.2,0.5,0.9,0.3,0.4)",
       MarkAnchor{1, 0.3f, 0.55f}},
      {"voice_highlights_map", "struct.pack('<Q',1)+b'v'+struct.pack('<Q',0)+struct.pack('<HQ',9,0)",
       MarkAnchor{9, 0.5f, 0.5f}},
      {"texts_map", "struct.pack('<Q',2)+b'id'+struct.pack('<Q',3)+b'Ana'+struct.pack('<Hf',4,0.25)", std::nullopt},
      {"strokes_map", "struct.pack('<Q',1)+b's'+struct.pack('<Q',0)+struct.pack('<HQ',1,1000000)", std::nullopt},
      {"texts_map", "struct.pack('<Q',99)+b'id'", std::nullopt},
      {"texts_map", "struct.pack('<Q',1)+b'i'+struct.pack('<Q',0)+struct.pack('<Hff',0,float('nan'),0.5)",
       std::nullopt},
      {"unknown_map", "struct.pack('<Q',1)+b'i'+struct.pack('<Q',0)+struct.pack('<Hff',0,0.5,0.5)", std::nullopt},
  };
  std::vector<std::string> exprs;
  for (const auto& c : cases) exprs.push_back(c.expr);
  const auto packed = python_bytes(exprs);
  ASSERT_EQ(packed.size(), exprs.size());
  for (std::size_t i = 0; i < exprs.size(); ++i)
    EXPECT_EQ(mark_anchor(cases[i].map, packed[i]), cases[i].want) << cases[i].map << " " << cases[i].expr;
}

// The encoder and the anchor reader have to agree on the layout. The stroke spans x 0.2 to 0.6 and
// y 0.2 to 0.4, so its centre is (0.4, 0.3).
TEST(TimelineAnchors, OurOwnRecordsReadTheSame) {
  client::model::StrokeData stroke{"s", "Ana", 3, {{0.2f, 0.2f}, {0.6f, 0.4f}}, {0, 0, 0, 255}, 2.0f};
  EXPECT_EQ(mark_anchor("strokes_map", base::encode_record(stroke)), (MarkAnchor{3, 0.4f, 0.3f}));
  shared::masking_tape::MaskingTapeData tape;
  tape.page_index = 2;
  tape.start = {0.1f, 0.2f};
  tape.end = {0.3f, 0.6f};
  EXPECT_EQ(mark_anchor("masks_map", base::encode_record(tape)), (MarkAnchor{2, 0.2f, 0.4f}));
}

// Builds an index from times in any order, plus one mark whose id holds no time. That mark must be
// left out, so four times give four entries and an empty list gives an index with nothing to play.
RehearsalTimelineIndex index_of(std::vector<std::uint64_t> times) {
  std::vector<TimelineEntry> entries;
  for (auto t : times) entries.push_back(TimelineEntry::for_located_mark("strokes_map", base::uuid_v7_at(t), {}));
  entries.push_back(TimelineEntry::for_located_mark("comments_map", "no-time-in-this-id", {}));
  return RehearsalTimelineIndex::make(std::move(entries));
}

// Stepping back from the present hides the newest moment, 3000, by setting the cutoff to 2000.
// Before the first moment there is one more stop, 999, where the position is 0 and no mark shows;
// a further step back stays there.
TEST(TimelineIndex, MomentsAndSteps) {
  auto index = index_of({3000, 1000, 2000, 2000});
  EXPECT_EQ(index.entries.size(), 4u);
  EXPECT_EQ(index.stamps, (std::vector<std::uint64_t>{1000, 2000, 3000}));
  EXPECT_EQ(index.entries.front().kind, "Pen stroke");
  TimelineScrubber s;
  s.step_backward(index);
  EXPECT_EQ(s.cutoff, 2000u);
  s.step_backward(index);
  EXPECT_EQ(s.cutoff, 1000u);
  s.step_backward(index);
  EXPECT_EQ(s.cutoff, 999u);
  EXPECT_EQ(index.position(s.cutoff), 0u);
  s.step_backward(index);
  EXPECT_EQ(s.cutoff, 999u);
  s.step_forward(index);
  s.step_forward(index);
  EXPECT_EQ(s.cutoff, 2000u);
  // Two marks of one millisecond come back together; from the second-to-last moment a step
  // forward is the present.
  EXPECT_EQ(index.step_forward_target(s.cutoff), &index.entries.back());
  s.step_forward(index);
  EXPECT_FALSE(s.cutoff);
  // The backward target is the mark that the step would hide: the newest one from the present, and
  // none once everything is hidden.
  EXPECT_EQ(index.step_backward_target(std::nullopt), &index.entries.back());
  EXPECT_EQ(index.step_backward_target(999), nullptr);
  EXPECT_EQ(index.newest_visible(2000)->at_ms, 2000u);
  // A cutoff between two moments reports the last one at or before it, and nothing when it lies
  // before the first.
  EXPECT_EQ(index.shown_timestamp(2500), 2000u);
  EXPECT_FALSE(index.shown_timestamp(10));
}

// The step is 250 ms halved once for each speed level, in whole milliseconds, so speed 2 gives 62.
// Time too short for a step is carried over: step - 1 moves nothing, and 1 ms more moves one
// moment. Play started from the present first goes back to 999, just before the first mark.
TEST(TimelinePlay, StepsEveryQuarterSecondHalvedBySpeed) {
  auto index = index_of({1000, 2000, 3000, 4000});
  for (auto [speed, step] : {std::pair<std::uint8_t, std::uint64_t>{0, 250}, {1, 125}, {2, 62}}) {
    TimelineScrubber s;
    s.speed = speed;
    s.toggle_play(index);
    ASSERT_TRUE(s.playing);
    EXPECT_EQ(s.cutoff, 999u);
    EXPECT_FALSE(s.tick(index, step - 1));
    EXPECT_TRUE(s.tick(index, 1));
    EXPECT_EQ(s.cutoff, 1000u);
    EXPECT_TRUE(s.tick(index, 2 * step));
    EXPECT_EQ(s.cutoff, 3000u);
    // The last moment, 4000, is the same as the present, so reaching it clears the cutoff and
    // stops the play.
    EXPECT_TRUE(s.tick(index, step));
    EXPECT_FALSE(s.cutoff);
    EXPECT_FALSE(s.playing);
  }
  auto empty = index_of({});
  TimelineScrubber s;
  s.toggle_play(empty);
  EXPECT_FALSE(s.playing);
}

// The target refers to the test's own variables, so a tool chosen between two calls is seen by the
// next lock. Locking in the past remembers the tool it takes away, and the first lock back at the
// present returns it unless the target is read-only.
TEST(TimelineLock, PutsTheToolAwayInThePastAndGivesItBack) {
  RehearsalTimeline t;
  auto tool = ToolType::Pen;
  bool editing = true, selection = true;
  TimelineLockTarget target{tool, false, editing, selection};
  t.scrubber.cutoff = 5;
  apply_timeline_lock(t, target);
  EXPECT_EQ(tool, ToolType::None);
  EXPECT_FALSE(editing);
  EXPECT_FALSE(selection);
  t.scrubber.cutoff.reset();
  apply_timeline_lock(t, target);
  EXPECT_EQ(tool, ToolType::Pen);

  // Listening to a passage stays possible in the past.
  tool = ToolType::PassageAudition;
  t.scrubber.cutoff = 5;
  apply_timeline_lock(t, target);
  EXPECT_EQ(tool, ToolType::PassageAudition);

  // Read-only at the present: the tool stays put away.
  tool = ToolType::Text;
  apply_timeline_lock(t, target);
  TimelineLockTarget locked{tool, true, editing, selection};
  t.scrubber.cutoff.reset();
  apply_timeline_lock(t, locked);
  EXPECT_EQ(tool, ToolType::None);
}

// Runs whole frames with a hand-set clock in seconds. Play counts from its own first frame, so
// 10.0 moves nothing although a frame ran at 9.0. The next one, 249.6 ms later, rounds to 250 and
// makes one step. The frames after that add up to about 100 ms, too little for another step, so
// the cutoff stays at 1000 while marks come and go.
TEST(TimelineFrame, BuildsTicksWithTheClockAndClosesOnANewDocument) {
  platform::crdt::Doc doc;
  auto strokes = doc.get_or_insert_map("strokes_map");
  std::map<std::uint64_t, std::string> ids;
  auto add = [&](std::uint64_t ms, float x = 0.5f) {
    // One id is kept for each time, so adding a time again overwrites that record instead of
    // making a second mark.
    if (!ids.count(ms)) ids[ms] = base::uuid_v7_at(ms);
    client::model::StrokeData stroke{ids[ms], "Ana", 0, {{x, 0.5f}}, {0, 0, 0, 255}, 2.0f};
    auto txn = doc.transact_mut();
    strokes.insert(*txn, stroke.id, platform::crdt::Value::bytes(base::encode_record(stroke)));
  };
  add(1000);
  add(2000);
  add(3000);
  RehearsalTimeline t;
  auto tool = ToolType::Pen;
  bool editing = false, selection = false;
  TimelineLockTarget target{tool, false, editing, selection};
  // The frame refreshes and locks through what it is handed; the locks of one frame are counted.
  int locks = 0;
  auto frame = [&](const platform::crdt::Doc& d, double now) {
    locks = 0;
    return timeline_frame(t, d, true, now, [&] { refresh_timeline_index(t, doc); },
                          [&] {
                            ++locks;
                            apply_timeline_lock(t, target);
                          });
  };
  toggle_rehearsal_timeline(t, doc, true, target);
  ASSERT_TRUE(t.open);
  EXPECT_EQ(t.index.stamps.size(), 3u);
  EXPECT_FALSE(frame(doc, 9.0));
  EXPECT_EQ(locks, 1);  // at the end only
  t.scrubber.toggle_play(t.index);
  EXPECT_TRUE(frame(doc, 10.0));
  EXPECT_EQ(locks, 2);  // after the tick, and at the end
  EXPECT_EQ(tool, ToolType::None);
  EXPECT_EQ(t.scrubber.cutoff, 999u);
  frame(doc, 10.2496);  // 250 ms to the nearest
  EXPECT_EQ(t.scrubber.cutoff, 1000u);
  // A mark added meanwhile rebuilds the index and keeps the moment.
  add(4000);
  frame(doc, 10.3);
  EXPECT_EQ(t.index.stamps.size(), 4u);
  EXPECT_EQ(t.scrubber.cutoff, 1000u);
  // Editing a mark in place changes nothing; removing one rebuilds.
  add(2000, 0.7f);
  // The stroke has moved but kept its id, and the fingerprint is made from the times in ids, so it
  // still matches.
  frame(doc, 10.31);
  EXPECT_EQ(t.index.stamps.size(), 4u);
  EXPECT_EQ(t.index.entries.size(), 4u);
  {
    auto txn = doc.transact_mut();
    strokes.remove(*txn, ids.at(3000));
  }
  frame(doc, 10.32);
  EXPECT_EQ(t.index.stamps, (std::vector<std::uint64_t>{1000, 2000, 4000}));
  // The document is who it is whoever writes into it: another writer's id keeps it open.
  doc.set_client_id(doc.client_id() + 1);
  frame(doc, 10.35);
  EXPECT_TRUE(t.open);
  // Another document closes it, even one written under the same client id.
  platform::crdt::Doc other(doc.client_id());
  EXPECT_NE(other.guid(), doc.guid());
  // Closing clears the cutoff before the frame's one lock, and that lock then hands the pen back.
  EXPECT_FALSE(frame(other, 10.4));
  EXPECT_EQ(locks, 1);
  EXPECT_FALSE(t.open);
  EXPECT_FALSE(t.scrubber.cutoff);
  EXPECT_EQ(tool, ToolType::Pen);
}

// The records hold a single byte, so counting goes by the ids and not by the contents. The
// arithmetic wraps at 64 bits. Folding starts from 0, so one mark at time 5 gives just 5 times the
// constant.
TEST(TimelineFingerprint, CountsDatedMarksOnly) {
  platform::crdt::Doc doc;
  auto texts = doc.get_or_insert_map("texts_map");
  auto strokes = doc.get_or_insert_map("strokes_map");
  {
    auto txn = doc.transact_mut();
    texts.insert(*txn, base::uuid_v7_at(5), platform::crdt::Value::bytes(Bytes{1}));
    texts.insert(*txn, "undated", platform::crdt::Value::bytes(Bytes{1}));
  }
  {
    auto txn = doc.transact();
    auto f = fingerprint(doc, *txn);
    EXPECT_EQ(f.count, 1u);
    EXPECT_EQ(f.hash, 5u * 0x9E3779B97F4A7C15ull);
  }
  // Folded in the kinds' order (strokes before texts): each time times the constant, XOR the
  // hash so far turned left by 7 bits.
  {
    auto txn = doc.transact_mut();
    strokes.insert(*txn, base::uuid_v7_at(9), platform::crdt::Value::bytes(Bytes{1}));
  }
  auto txn = doc.transact();
  auto f = fingerprint(doc, *txn);
  EXPECT_EQ(f.count, 2u);
  const std::uint64_t k = 0x9E3779B97F4A7C15ull, after_stroke = 9u * k;
  EXPECT_EQ(f.hash, (5u * k) ^ ((after_stroke << 7) | (after_stroke >> 57)));
}

// Keeps one index up to date through small changes and compares it with one built from nothing,
// entry by entry and in order, after each frame. The seed is fixed, so a frame that fails does so
// again on the next run.
TEST(TimelineIndex, MarksComingAndGoingWhileOpenGiveTheIndexAFullRebuildGives) {
  platform::crdt::Doc doc;
  auto strokes = doc.get_or_insert_map("strokes_map");
  auto texts = doc.get_or_insert_map("texts_map");
  std::mt19937 rng(7);
  std::vector<std::pair<std::string, std::string>> live;  // (map, id)
  auto add = [&](std::uint64_t ms) {
    const bool stroke = rng() % 2 == 0;
    const std::string id = base::uuid_v7_at(ms);
    auto txn = doc.transact_mut();
    if (stroke) {
      // The x varies with the time, from 0 to 0.6, so an entry paired with the wrong record shows
      // up as a wrong anchor.
      client::model::StrokeData st{id, "Ana", 0, {{0.1f * static_cast<float>(ms % 7), 0.5f}}, {0, 0, 0, 255}, 2.0f};
      strokes.insert(*txn, id, platform::crdt::Value::bytes(base::encode_record(st)));
      live.emplace_back("strokes_map", id);
    } else {
      texts.insert(*txn, id, platform::crdt::Value::bytes(Bytes{1}));
      live.emplace_back("texts_map", id);
    }
  };
  for (std::uint64_t ms = 1000; ms < 1020; ++ms) add(ms);
  RehearsalTimeline t;
  auto tool = ToolType::Pen;
  bool editing = false, selection = false;
  TimelineLockTarget target{tool, false, editing, selection};
  toggle_rehearsal_timeline(t, doc, true, target);
  ASSERT_TRUE(t.open);
  for (int frame = 0; frame < 60; ++frame) {
    // Each frame adds some marks (some at the same millisecond as others) and removes some.
    for (int k = static_cast<int>(rng() % 3); k > 0; --k) add(1000 + rng() % 40);
    for (int k = static_cast<int>(rng() % 3); k > 0 && !live.empty(); --k) {
      const std::size_t i = rng() % live.size();
      auto txn = doc.transact_mut();
      (live[i].first == "strokes_map" ? strokes : texts).remove(*txn, live[i].second);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The write transactions above ended with their own scopes, and the read transaction opens
    // after this call, so the refresh runs with none of the test's transactions held.
    refresh_timeline_index(t, doc);
    auto txn = doc.transact();
    const RehearsalTimelineIndex full = timeline_index(doc, *txn);
    ASSERT_EQ(t.index.entries.size(), full.entries.size()) << "frame " << frame;
    for (std::size_t i = 0; i < full.entries.size(); ++i) {
      EXPECT_EQ(t.index.entries[i].id, full.entries[i].id) << "frame " << frame << " entry " << i;
      EXPECT_EQ(t.index.entries[i].map, full.entries[i].map);
      EXPECT_EQ(t.index.entries[i].anchor, full.entries[i].anchor);
    }
    EXPECT_EQ(t.index.stamps, full.stamps);
    EXPECT_EQ(t.built, fingerprint(doc, *txn)) << "frame " << frame;
  }
}

}  // namespace

namespace {

// One id in two maps: the index keeps them in the kinds' reading order (strokes before texts),
// however the second one arrived.
TEST(TimelineIndex, OneIdInTwoMapsKeepsTheKindsOrderWhenTheSecondArrivesWhileOpen) {
  platform::crdt::Doc doc;
  auto strokes = doc.get_or_insert_map("strokes_map");
  auto texts = doc.get_or_insert_map("texts_map");
  const std::string id = base::uuid_v7_at(1700000000000ull);
  {
    auto txn = doc.transact_mut();
    strokes.insert(*txn, id, platform::crdt::Value::bytes(Bytes{1}));
  }
  RehearsalTimeline t;
  auto tool = ToolType::None;
  bool editing = false, selection = false;
  TimelineLockTarget target{tool, false, editing, selection};
  // Opening here indexes the stroke alone, so the text has to come in through the later refresh.
  // The stroke's one-byte record is still listed: an entry needs a dated id, not a readable body.
  toggle_rehearsal_timeline(t, doc, true, target);
  ASSERT_EQ(t.index.entries.size(), 1u);
  {
    auto txn = doc.transact_mut();
    texts.insert(*txn, id, platform::crdt::Value::bytes(Bytes{1}));
  }
  refresh_timeline_index(t, doc);
  ASSERT_EQ(t.index.entries.size(), 2u);
  EXPECT_EQ(t.index.entries[0].map, "strokes_map");
  EXPECT_EQ(t.index.entries[1].map, "texts_map");
  // Two entries of one time share a single stamp, so stepping treats them as one moment.
  EXPECT_EQ(t.index.stamps, std::vector<std::uint64_t>{1700000000000ull});
}

}  // namespace
