/*
 * Checks that version 7 UUIDs are written in canonical form, carry their creation time in
 * milliseconds and can be read back. Fresh ids are bracketed between two clock readings, ids made
 * for a given time are decoded again, and a table covers prefixes and malformed text. Finally a
 * batch of ids is handed to Node, where another implementation judges them.
 */
#include "base/src/uuid.hpp"
#include "tests/support/run_tool.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::uint64_t now_ms() {
  return std::uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

// The length is asserted first because the indexing below relies on it. A failed ASSERT leaves
// only this helper; the calling test goes on.
void expect_canonical_v7(const std::string& id) {
  ASSERT_EQ(id.size(), 36u) << id;
  for (std::size_t i = 0; i < id.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(id[i], '-') << id;
    } else {
      EXPECT_TRUE((id[i] >= '0' && id[i] <= '9') || (id[i] >= 'a' && id[i] <= 'f')) << id;
    }
  }
  EXPECT_EQ(id[14], '7') << id;
  // The first digit of the fourth group starts with the variant bits 10, which leaves 8, 9, a or
  // b.
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << "variant bits: " << id;
}

TEST(UuidV7, FreshIdsAreCanonicalCarryTheTimeAndDiffer) {
  const std::uint64_t before = now_ms();
  std::set<std::string> seen;
  for (int i = 0; i < 5000; ++i) {
    const std::string id = base::uuid_v7();
    if (i < 50) expect_canonical_v7(id);
    EXPECT_TRUE(base::is_uuid_v7(id));
    seen.insert(id);
  }
  const std::uint64_t after = now_ms();
  EXPECT_EQ(seen.size(), 5000u);
  // The time fills the leading digits at a fixed width, so the first id in text order carries the
  // earliest time of the batch.
  const std::uint64_t t = base::uuid_v7_time_ms(*seen.begin());
  EXPECT_GE(t, before);
  EXPECT_LE(t, after);
}

TEST(UuidV7, GivenTimeRoundTrips) {
  // Both ends of the 48-bit range are included. A result of 0 is also what unreadable text gives,
  // so for time 0 the form check above the comparison matters.
  for (std::uint64_t ms : {0ull, 1ull, 1700000000123ull, 0xffffffffffffull}) {
    const std::string id = base::uuid_v7_at(ms);
    expect_canonical_v7(id);
    EXPECT_EQ(base::uuid_v7_time_ms(id), ms);
    EXPECT_EQ(base::uuid_v7_time_ms("zorv-" + id), ms);
  }
  // Only 48 bits of time exist.
  EXPECT_EQ(base::uuid_v7_time_ms(base::uuid_v7_at(0x1000000000005ull)), 5u);
}

TEST(UuidV7, TimeFromIdTable) {
  const std::string v7 = "018f3a2b-4c5d-7e6f-8a9b-0c1d2e3f4a5b";
  // The first twelve hex digits of v7, its dash left out.
  const std::uint64_t t = 0x018f3a2b4c5dull;
  struct Case {
    std::string id;
    std::uint64_t ms;
  };
  // 0 means that no time could be read. Two of the rows with misplaced dashes are still 36
  // characters long, so a length check alone would not reject them.
  const Case cases[] = {
      {v7, t},
      {"piano-guide-" + v7, t},  // a prefix ending in a dash
      {"-" + v7, t},
      {"zorv" + v7, 0},                              // no dash before the UUID
      {"018F3A2B-4C5D-7E6F-8A9B-0C1D2E3F4A5B", t},   // upper case is read
      {"018f3a2b-4c5d-4e6f-8a9b-0c1d2e3f4a5b", 0},   // version 4
      {"018f3a2b-4c5d-7e6f-8a9b-0c1d2e3f4a5", 0},    // 35 characters
      {"018f3a2b4c5d-7e6f-8a9b-0c1d2e3f4a5b0", 0},   // dash missing
      {"018f3a2g-4c5d-7e6f-8a9b-0c1d2e3f4a5b", 0},   // not hexadecimal
      {"018f3a2b-4c5d-7e6f-8a9b-0c1d2e3f4a5b-", 0},  // does not end in the UUID
      {"", 0},
      {"stroke", 0},
      {"000000000000-0000-7000-0000-00000000", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(base::uuid_v7_time_ms(c.id), c.ms) << c.id;
  EXPECT_TRUE(base::is_uuid_v7(v7));
  // Unlike the time reader, this check wants the UUID alone, with no prefix.
  EXPECT_FALSE(base::is_uuid_v7("x-" + v7));
}

// The npm package `uuid` is an independent reader of the format.
TEST(UuidV7, NpmUuidReadsOursAsVersion7) {
  const std::filesystem::path module = std::filesystem::path(TESSALINE_NODE_MODULES) / "uuid";
  ASSERT_TRUE(std::filesystem::exists(module))
      << "npm uuid is not installed at " << module << " (run scripts/install-deps)";
  ASSERT_TRUE(test_support::require_tool("node"));
  std::vector<std::string> ids;
  for (int i = 0; i < 8; ++i) ids.push_back(base::uuid_v7());
  // Time digits all zero and all f: the version must still read as 7 at both extremes.
  ids.push_back(base::uuid_v7_at(0));
  ids.push_back(base::uuid_v7_at(0xffffffffffffull));
  const std::string script =
      "const u = require(process.argv[1]); for (const id of process.argv.slice(2)) "
      "console.log(u.validate(id) + ' ' + u.version(id));";
  // With -e there is no script file in process.argv, so the module path is argv[1] and the ids
  // start at argv[2].
  std::vector<std::string> argv = {"node", "-e", script, module.string()};
  argv.insert(argv.end(), ids.begin(), ids.end());
  const auto node = test_support::run_tool(argv);
  ASSERT_EQ(node.status, 0) << "node failed: " << node.err;
  const std::string& out = node.out;
  std::istringstream lines(out);
  for (const auto& id : ids) {
    std::string valid, version;
    // Two words are read for each id, in the order they were passed; output that ends early stops
    // the test.
    ASSERT_TRUE(lines >> valid >> version);
    EXPECT_EQ(valid, "true") << id;
    EXPECT_EQ(version, "7") << id;
  }
}

}  // namespace
