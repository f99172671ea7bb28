/*
 * Checks what each end of a channel sees as values pass and as the other end goes away. An end is
 * dropped at a chosen moment by moving it into a local of an inner block or into a thread's
 * lambda, which destroys it on ending. The last tests use the one-slot channel, where a send into
 * a full slot waits, and watch the count of waiting senders to know that a thread has got that
 * far.
 */
#include "base/src/channel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/eventually.hpp"

namespace {

using namespace std::chrono_literals;

TEST(Channel, DeliversInOrderAndReportsEmpty) {
  auto [tx, rx] = base::channel<int>();
  EXPECT_TRUE(rx.try_recv().is_empty());
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(tx.send(i));
  for (int i = 0; i < 5; ++i) {
    auto r = rx.try_recv();
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, i);
  }
  EXPECT_TRUE(rx.try_recv().is_empty());
  EXPECT_TRUE(tx.connected());
}

TEST(Channel, CountsTheQueuedValuesAPredicateNames) {
  auto [tx, rx] = base::channel<int>();
  auto even = [](int v) { return v % 2 == 0; };
  EXPECT_EQ(rx.queued_matching(even), 0u);
  for (int i = 0; i < 5; ++i) tx.send(i);
  EXPECT_EQ(rx.queued_matching(even), 3u);
  ASSERT_TRUE(rx.try_recv());  // 0 taken: what was taken no longer counts
  EXPECT_EQ(rx.queued_matching(even), 2u);
  EXPECT_EQ(base::Receiver<int>().queued_matching(even), 0u);
}

TEST(Channel, ReceiverSeesDisconnectOnlyAfterTheLastSenderAndTheQueueDrained) {
  auto [tx, rx] = base::channel<std::string>();
  {
    base::Sender<std::string> copy = tx;
    base::Sender<std::string> moved = std::move(tx);  // the moved-from sender counts for nothing
    EXPECT_TRUE(copy.send("a"));
    EXPECT_TRUE(moved.send("b"));
    // tx was moved from and has no channel left, so its send fails although two other senders are
    // still connected.
    EXPECT_FALSE(tx.send("lost"));
  }
  // Queued values survive their senders.
  auto a = rx.try_recv();
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, "a");
  EXPECT_EQ(rx.recv(), std::optional<std::string>("b"));
  EXPECT_TRUE(rx.try_recv().is_disconnected());
  EXPECT_EQ(rx.recv(), std::nullopt);
  // With no sender left the wait ends at once: were it to sleep on, an unbounded wait would hang.
  EXPECT_TRUE(rx.recv_timeout(std::chrono::hours::max()).is_disconnected());
}

TEST(Channel, SenderSeesDisconnectWhenTheReceiverIsGone) {
  auto owner = std::make_shared<int>(1);
  auto [tx, rx] = base::channel<std::shared_ptr<int>>();
  EXPECT_TRUE(tx.send(owner));
  // One owner is the variable, the other the copy in the queue.
  EXPECT_EQ(owner.use_count(), 2);
  { auto gone = std::move(rx); }
  EXPECT_EQ(owner.use_count(), 1);  // queued values are dropped with the receiver
  EXPECT_FALSE(tx.send(owner));
  EXPECT_FALSE(tx.connected());
  // The refused send must not keep its copy either.
  EXPECT_EQ(owner.use_count(), 1);
}

TEST(Channel, UnconnectedEndsFailCleanly) {
  base::Sender<int> tx;
  base::Receiver<int> rx;
  EXPECT_FALSE(tx.send(1));
  EXPECT_FALSE(tx.connected());
  EXPECT_TRUE(rx.try_recv().is_disconnected());
  EXPECT_EQ(rx.recv(), std::nullopt);
  EXPECT_TRUE(rx.recv_timeout(1ms).is_disconnected());
}

TEST(Channel, ReplacingAReceiverAbandonsTheOldChannel) {
  auto [old_tx, rx] = base::channel<int>();
  auto [new_tx, new_rx] = base::channel<int>();
  // The assignment drops the receiver's old channel just as destroying it would, so old_tx loses
  // its other end.
  rx = std::move(new_rx);
  EXPECT_FALSE(old_tx.send(1));
  EXPECT_TRUE(new_tx.send(2));
  EXPECT_EQ(*rx.try_recv(), 2);
}

TEST(Channel, MoveOnlyValues) {
  auto [tx, rx] = base::channel<std::unique_ptr<int>>();
  EXPECT_TRUE(tx.send(std::make_unique<int>(7)));
  auto r = rx.recv_timeout(1s);
  ASSERT_TRUE(r);
  std::unique_ptr<int> p = std::move(r).value();
  EXPECT_EQ(*p, 7);
}

TEST(Channel, RecvTimeoutTimesOutWhileSendersLive) {
  auto [tx, rx] = base::channel<int>();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(rx.recv_timeout(30ms).is_timeout());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
  tx.send(3);
  // A wait of zero must still hand over a value that is already queued.
  auto r = rx.recv_timeout(0ms);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 3);
}

TEST(Channel, BlockingReceivesWakeForValuesAndForTheLastSenderLeaving) {
  auto [tx, rx] = base::channel<int>();
  std::thread worker([tx = std::move(tx)]() mutable {
    std::this_thread::sleep_for(20ms);
    tx.send(42);
    std::this_thread::sleep_for(20ms);
    tx.send(43);
    std::this_thread::sleep_for(20ms);
    // tx is destroyed here: the waiting receiver must wake up
  });
  EXPECT_EQ(rx.recv(), std::optional<int>(42));
  auto r = rx.recv_timeout(std::chrono::hours::max());
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 43);
  // Only the sender's leaving can end this wait.
  EXPECT_TRUE(rx.recv_timeout(std::chrono::hours::max()).is_disconnected());
  worker.join();
}

TEST(Channel, ManyProducersLoseNothingAndKeepEachProducersOrder) {
  constexpr int kProducers = 4, kEach = 2000;
  auto [tx, rx] = base::channel<std::pair<int, int>>();
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([p, tx] {
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(tx.send({p, i}));
    });
  }
  { auto drop = std::move(tx); }
  std::vector<int> next(kProducers, 0);
  int total = 0;
  // Ends only once the last sender is gone. The threads hold copies, so the original had to be
  // dropped first; kept alive here, it would leave this loop waiting for ever.
  while (auto v = rx.recv()) {
    // next holds the number due from each producer. Values of different producers may mix, as in
    // (0,0), (1,0), (0,1), but each one's own must run 0, 1, 2 without a gap.
    ASSERT_EQ(v->second, next[v->first]++);
    ++total;
  }
  for (auto& t : producers) t.join();
  EXPECT_EQ(total, kProducers * kEach);
}

TEST(SlotChannel, SendWaitsWhileTheSlotIsFull) {
  auto [tx, rx] = base::slot_channel<int>();
  EXPECT_TRUE(tx.send(1));  // fills the slot without waiting
  std::atomic<bool> second_sent{false};
  std::thread sender([&, tx] {
    EXPECT_TRUE(tx.send(2));
    second_sent = true;
  });
  // Waiting for the count, not for a fixed time, makes sure the second send has really met the
  // full slot; before that, an unset flag would prove nothing.
  EXPECT_TRUE(test_support::eventually([&] { return rx.senders_waiting() == 1; }));
  EXPECT_FALSE(second_sent.load());  // still waiting for room
  EXPECT_EQ(*rx.try_recv(), 1);
  // Taking 1 made room, but the other thread may not have run yet, so this receive has to wait for
  // the 2.
  EXPECT_EQ(rx.recv_timeout(5s).value(), 2);
  sender.join();
  EXPECT_TRUE(second_sent.load());
  EXPECT_TRUE(rx.try_recv().is_empty());
}

TEST(SlotChannel, WaitingSenderFailsWhenTheReceiverGoes) {
  auto [tx, rx] = base::slot_channel<int>();
  ASSERT_TRUE(tx.send(1));
  // Starts at -1, so a result never set differs from a failed send (0) and a successful one (1).
  std::atomic<int> result{-1};
  std::thread sender([&, tx] { result = tx.send(2) ? 1 : 0; });
  EXPECT_TRUE(test_support::eventually([&] { return rx.senders_waiting() == 1; }));
  { auto gone = std::move(rx); }
  // Returns only if losing the receiver wakes the waiting sender; otherwise the test would hang
  // here.
  sender.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_FALSE(tx.send(3));
}

TEST(SlotChannel, OneReplyThenDisconnect) {
  // The usual shape: a worker answers once into a fresh one-slot channel and ends.
  auto [tx, rx] = base::slot_channel<std::string>();
  std::thread worker([tx = std::move(tx)] { tx.send("done"); });
  // Joining before receiving cannot block: the slot is empty, so the send does not wait, and the
  // answer outlives its sender.
  worker.join();
  auto r = rx.try_recv();
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "done");
  EXPECT_TRUE(rx.try_recv().is_disconnected());
}

}  // namespace
