// The settings file is written only for a changed value, once per frame; comment times show in
// local time.
#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>

#include "client/src/rooms/frame_writes.hpp"

namespace client::rooms {
namespace {

TEST(FrameWrites, OnlyChangedValuesAndOncePerFrame) {
  int writes = 0;
  FrameWriteGate gate([&] { ++writes; });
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
