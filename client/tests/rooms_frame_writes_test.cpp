// The settings file is written once per frame, however many saves the frame asks for.
#include <gtest/gtest.h>

#include <vector>

#include "client/src/rooms/frame_writes.hpp"

namespace client::rooms {
namespace {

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

}  // namespace
}  // namespace client::rooms
