// The settings file is written only for a changed value, once per frame; comment times show in
// local time.
#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <vector>

#include "client/src/rooms/frame_writes.hpp"

namespace client::rooms {
namespace {

TEST(FrameWrites, OnlyChangedValuesAndOncePerFrame) {
  int writes = 0;
  FrameWriteGate gate([&](bool) { ++writes; });
  EXPECT_FALSE(gate.end_frame());
  gate.offer("zoom:ROOM01", "1.5");
  gate.offer("zoom:ROOM01", "1.75");
  gate.offer("name:ROOM01", "Duo");
  EXPECT_TRUE(gate.end_frame());
  EXPECT_EQ(writes, 1);
  // The same values again (a viewport message, a presence name): nothing.
  for (int i = 0; i < 100; ++i) gate.offer("zoom:ROOM01", "1.75");
  gate.offer("name:ROOM01", "Duo");
  EXPECT_FALSE(gate.end_frame());
  EXPECT_EQ(writes, 1);
  gate.offer("name:ROOM01", "Trio");
  EXPECT_TRUE(gate.end_frame());
  EXPECT_EQ(writes, 2);
}

// Saves that already know their value changed: however many a frame asks, one write, waited for
// when any of them expected the file written on return.
TEST(FrameWrites, AskedSavesWriteOnceAndWaitWhenAnyWaits) {
  struct Case {
    std::vector<bool> asks;
    int writes;
    bool waited;
  };
  const Case cases[] = {
      {{}, 0, false},
      {{false}, 1, false},
      {{false, false, false}, 1, false},
      {{true}, 1, true},
      {{false, true, false}, 1, true},
  };
  for (const Case& c : cases) {
    int writes = 0;
    bool waited = false;
    FrameWriteGate gate([&](bool wait) {
      ++writes;
      waited = wait;
    });
    for (bool wait : c.asks) gate.ask(wait);
    EXPECT_EQ(gate.pending(), !c.asks.empty());
    EXPECT_EQ(gate.end_frame(), c.writes > 0);
    EXPECT_EQ(writes, c.writes) << c.asks.size();
    EXPECT_EQ(waited, c.waited) << c.asks.size();
    // The next frame starts clean: a frame without changes writes nothing.
    EXPECT_FALSE(gate.end_frame());
    EXPECT_EQ(writes, c.writes);
  }
}

struct ScopedTz {
  std::string old;
  bool had;
  explicit ScopedTz(const char* tz) {
    const char* o = std::getenv("TZ");
    had = o != nullptr;
    if (had) old = o;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ScopedTz() {
    if (had)
      ::setenv("TZ", old.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
};

TEST(FrameWrites, CommentTimesAreLocal) {
  const std::int64_t ms = 1765962300000;  // 2025-12-17 09:05 UTC
  {
    ScopedTz tz("UTC0");
    EXPECT_EQ(comment_time_text(ms), "2025-12-17 09:05");
  }
  {
    ScopedTz tz("JST-9");
    EXPECT_EQ(comment_time_text(ms), "2025-12-17 18:05");
  }
  {
    ScopedTz tz("EST5");
    EXPECT_EQ(comment_time_text(ms), "2025-12-17 04:05");
  }
  EXPECT_EQ(comment_time_text(std::nullopt), "");
}

}  // namespace
}  // namespace client::rooms
