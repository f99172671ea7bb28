/*
 * Tests how a local favourites list is reconciled with the service's copy, how change times
 * advance, and how a PDF's key is computed. The favourites tests are tables of plain values. The
 * key test writes random files to a Scratch folder, has one Python run hash them all and matches
 * the results by position, so the order of the files must hold from the arguments to the output.
 */
#include <gtest/gtest.h>

#include <random>

#include "client/src/document_actions/favorites_sync.hpp"
#include "client/src/document_actions/pdf_key.hpp"
#include "client/tests/document_actions_support.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;
using Clock = std::chrono::steady_clock;

// A local copy is its list, its account, its change time and a dirty flag. The account comes
// before the contents: another account's list gives Adopt even where both lists are equal. An
// upload needs a strictly newer local time, so 10 against 9 uploads while 10 against 10 adopts.
TEST(FavoritesPlan, Table) {
  const std::vector<std::string> mine = {"pen", "ligado"};
  const std::vector<std::string> theirs = {"staff"};
  struct Case {
    const char* what;
    LocalFavorites local;
    std::optional<RemoteFavoritesCopy> remote;
    SyncPlan want;
  } cases[] = {
      {"no remote copy", {mine, "ana@x.org", 10, true}, std::nullopt, SyncPlan::Nothing},
      {"another account's list", {mine, "bo@x.org", 10, true}, RemoteFavoritesCopy{mine, 99}, SyncPlan::Adopt},
      {"the same account stored in capitals", {mine, "Ana@X.Org", 10, true}, RemoteFavoritesCopy{theirs, 9},
       SyncPlan::Upload},
      {"dirty and newer", {mine, "ana@x.org", 10, true}, RemoteFavoritesCopy{theirs, 9}, SyncPlan::Upload},
      {"fresh install, fresh account", {{}, std::nullopt, 0, false}, RemoteFavoritesCopy{{}, 0}, SyncPlan::Nothing},
      {"defaults equal the service's defaults", {{}, std::nullopt, 0, false},
       RemoteFavoritesCopy{default_favorites(), 5}, SyncPlan::Nothing},
      {"equal lists", {mine, "ana@x.org", 10, false}, RemoteFavoritesCopy{mine, 20}, SyncPlan::Nothing},
      {"dirty but older", {mine, "ana@x.org", 10, true}, RemoteFavoritesCopy{theirs, 10}, SyncPlan::Adopt},
      {"dirty, service never stored", {mine, "ana@x.org", 10, true}, RemoteFavoritesCopy{{}, 0}, SyncPlan::Upload},
      {"clean and different", {mine, "ana@x.org", 10, false}, RemoteFavoritesCopy{theirs, 5}, SyncPlan::Adopt},
      {"dirty equal time, service copy 0", {mine, std::nullopt, 0, true}, RemoteFavoritesCopy{theirs, 0},
       SyncPlan::Nothing},
  };
  for (const auto& c : cases) EXPECT_EQ(plan_sync(c.local, "Ana@X.org", c.remote), c.want) << c.what;
}

// The result is the larger of now and previous + 1: 5000 with the clock at -7 gives 5001, and 1002
// with the clock at 5000 gives 5000.
TEST(FavoritesChangeTimes, GrowWhateverTheClockDoes) {
  struct Case {
    std::int64_t previous, now, want;
  } cases[] = {{1000, 1000, 1001}, {1001, 1000, 1002}, {1002, 5000, 5000}, {5000, -7, 5001}, {0, -1, 1}};
  for (const auto& c : cases) EXPECT_EQ(next_change_time(c.previous, c.now), c.want) << c.previous << " " << c.now;
}

// The key against Python's hash of the same framed bytes: with PYTHONHASHSEED=0 Python hashes
// bytes with SipHash-1-3 under zero keys, and gives -2 for the one value that would be -1.
std::vector<std::uint64_t> python_hashes_of_frames(const std::vector<std::string>& files) {
  // The frame is the file's length, then head and tail, each behind its own length. Up to 4096
  // bytes the tail is the whole file again; at 4097 it is bytes 1 to 4096 and overlaps the head.
  // The mask turns Python's signed hash into the unsigned 64-bit value.
  const char* script =
      "import struct,sys\n"
      "for name in sys.argv[1:]:\n"
      "  b=open(name,'rb').read()\n"
      "  h=b[:4096]; t=b[-4096:] if len(b)>4096 else b\n"
      "  f=struct.pack('<Q',len(b))+struct.pack('<Q',len(h))+h+struct.pack('<Q',len(t))+t\n"
      "  print(hash(f) & 0xffffffffffffffff)\n";
  std::vector<std::string> argv = {"python3", "-c", script};
  argv.insert(argv.end(), files.begin(), files.end());
  auto r = test_support::run_tool(argv, {{"PYTHONHASHSEED=0"}});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::uint64_t> out;
  std::size_t at = 0;
  while (at < r.out.size()) {
    auto end = r.out.find('\n', at);
    if (end == std::string::npos) end = r.out.size();
    out.push_back(std::stoull(r.out.substr(at, end - at)));
    at = end + 1;
  }
  return out;
}

TEST(PdfKey, EqualsPythonsSipHashOfTheSameFrame) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  Scratch t;
  std::mt19937 rng(7);
  std::vector<std::string> files;
  std::vector<std::uint64_t> ours;
  for (std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{4096}, std::size_t{4097}, std::size_t{9000},
                           std::size_t{100000}}) {
    Bytes b(size);
    for (auto& c : b) c = static_cast<std::uint8_t>(rng());
    files.push_back((t / ("x" + std::to_string(size) + ".pdf")).string());
    write_bytes(files.back(), b);
    ours.push_back(pdf_key(b));
  }
  auto python = python_hashes_of_frames(files);
  ASSERT_EQ(python.size(), ours.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    // Python folds -1 into -2; any other value is the hash itself.
    if (ours[i] == ~std::uint64_t{0}) python[i] = ~std::uint64_t{0};
    EXPECT_EQ(ours[i], python[i]) << files[i];
  }
}

TEST(PdfKey, ReadsOnlyTheEnds) {
  Bytes a(50000, 1), b(50000, 1);
  // Byte 20000 lies between the head, which ends at 4095, and the tail, which starts at 45904, so
  // the key misses it. Byte 100, changed next, is in the head.
  b[20000] = 2;
  EXPECT_EQ(pdf_key(a), pdf_key(b));
  b[100] = 2;
  EXPECT_NE(pdf_key(a), pdf_key(b));
  // Head and tail are the same as those of a; the length in the frame alone tells the two apart.
  Bytes c(50001, 1);
  EXPECT_NE(pdf_key(a), pdf_key(c));
}

}  // namespace
