// The bar fixer's session over a small reading made by hand: one staff of five bars, three of
// them refused (two for the same reason, one judged by eye). Stepping through the bars in doubt,
// confirming them (with the score export's own reader of the confirmation keys as the check),
// and the card's labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "client/src/corrections/bar_fixer.hpp"
#include "platform/src/crdt/doc.hpp"
#include "score_reader/src/musicxml/session.hpp"

namespace client::corrections {
namespace {

namespace nt = score_reader::notation;

nt::Measure measure(float x0, nt::Music music) {
  nt::Measure m;
  m.staff = 0;
  m.x0 = x0;
  m.x1 = x0 + 100;
  m.music = std::move(music);
  return m;
}

Pages reading() {
  nt::PageNotation page;
  page.size_pts = {600, 800};
  page.staves.push_back(nt::Staff{100, 140, 0, 500, 0, std::nullopt});
  page.measures.push_back(measure(0, nt::Ok{}));
  page.measures.push_back(measure(100, nt::Err{nt::Unplayable::DoesNotFill}));
  page.measures.push_back(measure(200, nt::Err{nt::Unplayable::DoesNotFill}));
  page.measures.push_back(measure(300, nt::Err{nt::Unplayable::NoClef}));
  page.measures.back().by_eye.push_back(nt::EyeNote{});
  page.measures.push_back(measure(400, nt::Ok{}));
  return {page};
}

struct Fixture {
  Pages pages = reading();
  std::set<std::string> confirmed;
  FixerHost host() {
    FixerHost h;
    h.pages = &pages;
    h.fingerprint = "abc123";
    h.confirmed_bars = &confirmed;
    return h;
  }
};

TEST(CorrectionsBarFixer, StepsThroughTheBarsInDoubtAroundTheScore) {
  Fixture f;
  const FixerHost host = f.host();
  EXPECT_EQ(numbered_bars(f.pages).size(), 5u);
  Session s;
  struct Step {
    bool forward;
    std::uint64_t bar;
  };
  const Step steps[] = {{true, 2}, {true, 3}, {true, 4}, {true, 2}, {false, 4}, {false, 3}};
  for (const Step& step : steps) {
    const auto got = s.step_problem(host, step.forward);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->bar_number, step.bar) << step.forward;
    EXPECT_EQ(s.current, got);
  }
  Session fresh;
  EXPECT_EQ(fresh.step_problem(host, false)->bar_number, 4u);
}

// The fixes tried walk back and forward one at a time; a new fix forgets what was walked back,
// and another bar starts a history of its own.
TEST(CorrectionsBarFixer, TheEditHistoryWalksBackAndForward) {
  Fixture f;
  Session s;
  auto fix = [](const char* id) {
    shared::score_patch::ScorePatch p;
    p.patch_id = id;
    return p;
  };
  auto ids = [&] {
    std::string out;
    for (const auto& p : s.in_force) out += p.patch_id;
    return out;
  };
  EXPECT_FALSE(s.walk_history(true)) << "nothing to walk";
  s.try_fix(fix("a"));
  s.try_fix(fix("b"));
  EXPECT_EQ(ids(), "ab");
  EXPECT_TRUE(s.walk_history(true));
  EXPECT_EQ(ids(), "a");
  EXPECT_TRUE(s.walk_history(true));
  EXPECT_EQ(ids(), "");
  EXPECT_FALSE(s.walk_history(true));
  EXPECT_TRUE(s.walk_history(false));
  EXPECT_EQ(ids(), "a");
  s.try_fix(fix("c"));
  EXPECT_EQ(ids(), "ac");
  EXPECT_FALSE(s.walk_history(false)) << "the walked-back fix is forgotten";
  s.step_problem(f.host(), true);
  EXPECT_EQ(ids(), "");
  EXPECT_FALSE(s.walk_history(true)) << "another bar, another history";
}

TEST(CorrectionsBarFixer, ConfirmingWritesTheKeysTheScoreExportReads) {
  Fixture f;
  FixerHost host = f.host();
  Session s;
  s.step_problem(host, true);  // bar 2: does not fill, like bar 3
  EXPECT_EQ(s.confirm_state(host), kCanConfirm);
  EXPECT_EQ(s.compare_label(host), std::optional<std::string>("With doubts"));
  EXPECT_EQ(s.same_issue_count(host), 1u);
  EXPECT_EQ(same_issue_label(1), "Also the 1 other bar with this issue");
  EXPECT_EQ(same_issue_label(3), "Also the 3 other bars with this issue");

  s.set_also_same_issue(true);
  EXPECT_TRUE(s.confirm(host));
  EXPECT_EQ(f.confirmed.size(), 2u);
  EXPECT_EQ(s.confirm_state(host), kConfirmed);
  EXPECT_FALSE(s.also_same_issue_bar.has_value());
  // The export takes exactly those two bars as confirmed, at their left edges.
  const auto bars =
      score_reader::musicxml::confirmed_bars(f.pages, score_reader::musicxml::ScoreFingerprint{"abc123", false}, "",
                                             std::vector<std::string>(f.confirmed.begin(), f.confirmed.end()));
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].x, 100.0f);
  EXPECT_EQ(bars[1].x, 200.0f);
  // Confirmed bars are no longer in doubt: the only one left is the bar judged by eye.
  EXPECT_EQ(s.step_problem(host, true)->bar_number, 4u);
  EXPECT_EQ(s.confirm_state(host), kByEyeOnly);
  EXPECT_TRUE(s.is_by_eye(host));
  EXPECT_FALSE(s.confirm(host));
  EXPECT_EQ(s.step_problem(host, true)->bar_number, 4u);

  // Unconfirming bar 3 brings it back among the bars in doubt.
  s.current = BarRef{0, 2, 0, 3};
  EXPECT_TRUE(s.unconfirm(host));
  EXPECT_FALSE(s.unconfirm(host));
  EXPECT_EQ(f.confirmed.size(), 1u);
  EXPECT_EQ(s.confirm_state(host), kCanConfirm);
}

TEST(CorrectionsBarFixer, TheCardsLabelsFollowTheBarAndItsFixes) {
  Fixture f;
  FixerHost host = f.host();
  Session s;
  EXPECT_EQ(s.confirm_state(host), kNothingToConfirm);
  EXPECT_FALSE(s.compare_label(host).has_value());
  s.current = BarRef{0, 0, 0, 1};  // a bar read in full
  EXPECT_EQ(s.confirm_state(host), kNothingToConfirm);
  EXPECT_FALSE(s.compare_label(host).has_value());
  shared::score_patch::ScorePatch fix;
  fix.patch_id = "p1";
  fix.bar_number = 1;
  host.patches.push_back(fix);
  EXPECT_EQ(s.compare_label(host), std::optional<std::string>("Your changes"));
  // Without a fingerprint nothing can be keyed, so nothing is confirmed.
  host.fingerprint.clear();
  s.current = BarRef{0, 1, 0, 2};
  EXPECT_FALSE(s.confirm(host));
  EXPECT_TRUE(f.confirmed.empty());
  EXPECT_EQ(scan_status(f.pages), 0);
  EXPECT_EQ(scan_status(Pages{nt::PageNotation{}}), 2);
}

TEST(CorrectionsBarFixer, NamesOfLengths) {
  struct Case {
    std::uint32_t n, d;
    const char* name;
  };
  const Case cases[] = {{1, 1, "1"},           {3, 2, "1 dotted"},     {1, 4, "1/4"},
                        {2, 8, "1/4"},         {3, 8, "1/4 dotted"},   {7, 16, "1/4 double dotted"},
                        {1, 6, "1/4 triplet"}, {1, 12, "1/8 triplet"}, {1, 128, "1/128"},
                        {5, 8, "5/8"},         {1, 256, "1/256"},      {2, 3, "1 triplet"}};
  for (const Case& c : cases) EXPECT_EQ(length_name(c.n, c.d), c.name) << c.n << "/" << c.d;
  EXPECT_EQ(length_label(3, 16), "Length 1/8 dotted");
}

// A bar sounds with the notes of every staff carrying its number, in time order; a bar read in
// part with what was read; a refused bar with nothing read is silent.
TEST(CorrectionsBarFixer, TheSoundOfABarComesFromItsReading) {
  nt::MeasureMusic upper, lower, part;
  upper.notes = {{67, {1, 4}, {1, 4}, 0}, {64, {0, 1}, {1, 4}, 0}};
  lower.notes = {{48, {0, 1}, {1, 2}, 0}};
  part.notes = {{72, {0, 1}, {3, 8}, 0}};
  nt::PageNotation page;
  page.size_pts = {600, 800};
  page.staves.push_back(nt::Staff{100, 140, 0, 500, 0, std::nullopt});
  page.staves.push_back(nt::Staff{200, 240, 0, 500, 0, std::nullopt});
  page.measures.push_back(measure(0, nt::Ok{upper}));
  page.measures.push_back(measure(100, nt::Err{nt::Unplayable::DoesNotFill}));
  page.measures.back().partial = part;
  page.measures.push_back(measure(200, nt::Err{nt::Unplayable::UnreadNote}));
  for (float x : {0.0f, 100.0f, 200.0f}) {
    page.measures.push_back(measure(x, x == 0 ? nt::Music{nt::Ok{lower}} : nt::Music{nt::Ok{}}));
    page.measures.back().staff = 1;
  }
  page.groups.push_back(nt::IndexRange{0, 2});
  const Pages pages{page};

  const auto first = bar_notes(pages, 1);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ((std::vector<int>{first[0].midi, first[1].midi, first[2].midi}), (std::vector<int>{64, 48, 67}));
  EXPECT_DOUBLE_EQ(whole_notes_of(first), 0.5);
  const auto second = bar_notes(pages, 2);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].midi, 72);
  EXPECT_EQ(second[0].dur_num, 3u);
  EXPECT_EQ(second[0].dur_den, 8u);
  EXPECT_TRUE(bar_notes(pages, 3).empty());
  EXPECT_TRUE(bar_notes(pages, 9).empty());
}

// Removing a fix takes its companions ("id+...") with it and leaves fixes whose ids only begin
// the same way.
TEST(CorrectionsBarFixer, RemovingAFixTakesItsCompanions) {
  platform::crdt::Doc doc;
  auto map = doc.get_or_insert_map("score_patches_map");
  {
    auto txn = doc.transact_mut();
    for (const char* id : {"p1", "p1+dot", "p1+sharp", "p10", "p2"}) map.insert(*txn, id, platform::crdt::Value(id));
  }
  EXPECT_FALSE(remove_fix(doc, "p3"));
  EXPECT_FALSE(remove_fix(doc, ""));
  EXPECT_TRUE(remove_fix(doc, "p1"));
  std::vector<std::string> left;
  {
    auto txn = doc.transact();
    map.for_each(*txn, [&](std::string_view key, const platform::crdt::Value&) { left.emplace_back(key); });
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"p10", "p2"}));
}

}  // namespace
}  // namespace client::corrections
