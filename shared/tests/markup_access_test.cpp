/*
 * Checks the rules that decide which marks a person sees, moves and erases. Creation times are
 * read out of ids built by id_at or by the npm uuid package, so the reader is compared with two
 * sources. ScoreFilter then combines such a time with a cutoff, a view and a recency, while the
 * ownership rules depend on author, local user and role alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "shared/src/markup_access/markup_access.hpp"
#include "tests/support/run_tool.hpp"

namespace shared::markup_access {
namespace {

// A version-7 id made at 2026-01-02T03:04:05.678Z: 0x019b7c5d...
constexpr uint64_t kT = 1767323045678ull;
// The 48-bit time fills the first twelve hex digits, the high 32 bits before the first dash and
// the low 16 after it. The 7 that opens the third group is the version; the rest is fixed, so
// equal times give equal ids.
std::string id_at(uint64_t ms) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%08llx-%04llx-7abc-8def-0123456789ab", static_cast<unsigned long long>(ms >> 16),
                static_cast<unsigned long long>(ms & 0xffff));
  return buf;
}

TEST(MarkupAccess, CreationTimeFromIds) {
  const std::string u = id_at(kT);
  struct Case {
    std::string id;
    uint64_t ms;
  };
  std::string upper = u;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Index 14 is the version digit, after 8 digits, a dash, 4 digits and a dash. Changing it alone
  // proves that the version is checked even when the time digits are intact.
  std::string v4 = u;
  v4[14] = '4';
  // Zero is the answer when no time can be read. Upper case and a prefix ending in a dash, even a
  // bare dash, are accepted; a missing digit or a non-hex last digit is not.
  const Case cases[] = {
      {u, kT}, {"stroke-" + u, kT}, {"stroke" + u, 0},  // no dash before the UUID
      {v4, 0}, {upper, kT},         {u.substr(1), 0},  {"", 0}, {"x-" + u.substr(0, 35) + "g", 0}, {"-" + u, kT},
  };
  for (const auto& c : cases) EXPECT_EQ(created_at_ms_from_id(c.id), c.ms) << c.id;
}

// npm uuid makes version-7 ids at times we choose; we must read those times back.
TEST(MarkupAccess, CreationTimeOfNpmUuidIds) {
  const std::filesystem::path module = std::filesystem::path(TESSALINE_NODE_MODULES) / "uuid";
  ASSERT_TRUE(std::filesystem::exists(module)) << "npm uuid is not installed at " << module;
  ASSERT_TRUE(test_support::require_tool("node"));
  // 0xffffffffffff is the largest time 48 bits can hold; it lies below 2^53, so Number in the
  // script keeps it exact.
  const std::vector<uint64_t> times = {0, 1, 86'400'000, kT, 0xffffffffffffull, 1'700'000'000'123ull};
  std::string script =
      "const u = require(process.argv[1]); for (const t of process.argv.slice(2)) "
      "console.log(u.v7({msecs: Number(t)}));";
  // With -e there is no script path, so the module path becomes process.argv[1] and the times
  // start at index 2.
  std::vector<std::string> argv = {"node", "-e", script, module.string()};
  for (auto t : times) argv.push_back(std::to_string(t));
  const auto node = test_support::run_tool(argv);
  ASSERT_EQ(node.status, 0) << node.err;
  const auto lines = node.out_lines();
  ASSERT_EQ(lines.size(), times.size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_EQ(created_at_ms_from_id(lines[i]), times[i]) << lines[i];
    EXPECT_EQ(created_at_ms_from_id("comment-" + lines[i]), times[i]);
  }
}

TEST(MarkupAccess, RecencyBoundaries) {
  const uint64_t now = kT / 1000 + 10'000'000;
  auto created_ago = [&](uint64_t s) { return id_at((now - s) * 1000); };
  struct Case {
    MarkupRecency recency;
    uint64_t age_s;
    bool shown;
  };
  // Both limits are inclusive: an age of 86,400 s is still Today, and 2,592,000 s (30 days) is
  // already Archive. One second past the limit, or short of it for Archive, flips the answer.
  const Case cases[] = {
      {MarkupRecency::Today, 86'400, true},      {MarkupRecency::Today, 86'401, false},
      {MarkupRecency::Week, 604'800, true},      {MarkupRecency::Week, 604'801, false},
      {MarkupRecency::Archive, 2'592'000, true}, {MarkupRecency::Archive, 2'591'999, false},
      {MarkupRecency::Any, 9'000'000, true},
  };
  for (const auto& c : cases) {
    ScoreFilter f{std::nullopt, MarkupView::All, c.recency};
    EXPECT_EQ(f.shows_mark(created_ago(c.age_s), "ana", "ana", now), c.shown)
        << static_cast<int>(c.recency) << " " << c.age_s;
  }
  // No time: counts as made at the epoch. A future time has age 0.
  const ScoreFilter today{std::nullopt, MarkupView::All, MarkupRecency::Today};
  const ScoreFilter archive{std::nullopt, MarkupView::All, MarkupRecency::Archive};
  EXPECT_FALSE(today.shows_mark("plain", "", "", now));
  EXPECT_TRUE(archive.shows_mark("plain", "", "", now));
  const std::string future = id_at((now + 500) * 1000);
  EXPECT_TRUE(today.shows_mark(future, "", "", now));
  EXPECT_FALSE(archive.shows_mark(future, "", "", now));
}

TEST(MarkupAccess, CutoffAndViews) {
  const std::string id = id_at(kT);
  ScoreFilter f{kT, MarkupView::All, MarkupRecency::Any};
  EXPECT_TRUE(f.shows_mark(id, "a", "a", 0));
  // A mark made exactly at the cutoff is shown, so one millisecond less hides it. An id without a
  // time counts as 0 and passes.
  f.cutoff_ms = kT - 1;
  EXPECT_FALSE(f.shows_mark(id, "a", "a", 0));
  EXPECT_TRUE(f.shows_mark("no-time", "a", "a", 0));

  struct Case {
    MarkupView view;
    std::string author, local;
    bool shown;
  };
  // Mine needs an exact, untrimmed match and a local user who is not blank, so two empty names do
  // not match.
  const Case cases[] = {
      {MarkupView::Mine, "ana", "ana", true},    {MarkupView::Mine, "ana", "bo", false},
      {MarkupView::Mine, "", "", false},         {MarkupView::Mine, " ana", "ana", false},
      {MarkupView::Others, "ana", "ana", false}, {MarkupView::Others, "ana", "bo", true},
      {MarkupView::Others, "", " ", true},       {MarkupView::Clean, "ana", "ana", false},
      {MarkupView::All, "x", "", true},
      // White space beyond ASCII (no-break, ideographic) leaves the local user blank too.
      {MarkupView::Mine, "\u00a0", "\u00a0", false},  {MarkupView::Others, "\u3000", "\u3000", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shows(c.view, c.author, c.local), c.shown) << c.author << "/" << c.local;
    // Without a cutoff and with Any, only the view can hide a mark, so the result must equal
    // shows. The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((ScoreFilter{std::nullopt, c.view, MarkupRecency::Any}.shows_mark("id", c.author, c.local, 0)), c.shown);
  }
}

TEST(MarkupAccess, PrivateMoveAndEraseRules) {
  EXPECT_FALSE(hidden_private(false, "bo", "ana"));
  EXPECT_TRUE(hidden_private(true, "bo", "ana"));
  EXPECT_FALSE(hidden_private(true, "ana", "ana"));
  EXPECT_TRUE(hidden_private(true, "", ""));
  EXPECT_TRUE(hidden_private(true, "  ", "  "));  // a blank user owns nothing
  EXPECT_TRUE(hidden_private(true, "\u2003", "\u2003"));

  struct Case {
    std::string author, local;
    Role role;
    bool move;
    EraseDecision unconfirmed, confirmed;
  };
  using E = EraseDecision;
  // For someone else's mark, Solo erases at once, Host must confirm and Guest is refused even when
  // confirmed. Host may erase such a mark but not move it, and a blank or differently spaced name
  // does not make an owner.
  const Case cases[] = {
      {"bo", "ana", Role::Solo, true, E::Erase, E::Erase},
      {"bo", "ana", Role::Host, false, E::Ask, E::Erase},
      {"bo", "ana", Role::Guest, false, E::Refuse, E::Refuse},
      {"ana", "ana", Role::Guest, true, E::Erase, E::Erase},
      {"ana", "ana", Role::Host, true, E::Erase, E::Erase},
      {"", "", Role::Host, false, E::Ask, E::Erase},
      {"", "", Role::Guest, false, E::Refuse, E::Refuse},
      {"ana ", "ana", Role::Guest, false, E::Refuse, E::Refuse},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(can_move(c.author, c.local, c.role), c.move) << c.author << "/" << c.local;
    EXPECT_EQ(erase_decision(c.author, c.local, c.role, false), c.unconfirmed) << c.author;
    EXPECT_EQ(erase_decision(c.author, c.local, c.role, true), c.confirmed) << c.author;
  }
}

TEST(MarkupAccess, OwnerEraseTitles) {
  struct Case {
    uint64_t count;
    std::vector<std::string> authors;
    std::string title;
  };
  // The count is printed as given, apart from the number of authors. Repeated names merge and
  // blank ones become a single "someone else"; three owners are all named, but five become two
  // names and "3 others".
  const Case cases[] = {
      {1, {"Ana"}, "Erase 1 mark by Ana?"},
      {3, {"Ana", "Ana", ""}, "Erase 3 marks by Ana and someone else?"},
      {5, {"A", "B", "C", "D", "E"}, "Erase 5 marks by A, B and 3 others?"},
      {3, {"A", "B", "C"}, "Erase 3 marks by A, B and C?"},
      {0, {}, "Erase 0 marks by someone else?"},
      {3, {"", " ", "\t"}, "Erase 3 marks by someone else?"},
      {2, {"Ana", "Ana "}, "Erase 2 marks by Ana and Ana ?"},
  };
  for (const auto& c : cases) EXPECT_EQ(owner_erase_title(c.count, c.authors), c.title);
}

}  // namespace
}  // namespace shared::markup_access
