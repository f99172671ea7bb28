#include "shared/src/safety/lock_ext.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <latch>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>


namespace {

using shared::safety::LockExt;
using shared::safety::Mutex;

const std::string kLine = std::string(shared::safety::kRecoveryLine) + "\n";

// Holds the lock, changes the value, then fails while still holding it, on a thread of its own.
template <class T, class F>
void fail_while_holding(Mutex<T>& m, F change) {
  std::thread([&] {
    try {
      auto g = m.lock_or_recover();
      change(*g);
      throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {}
  }).join();
}

// The recovery line is written once per process, so every case that recovers runs in a fresh
// process of its own: a death test with the "threadsafe" style re-executes the test program.
class LockRecovery : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(LockRecovery, UnpoisonedLockWritesNothing) {
  testing::internal::CaptureStderr();
  Mutex<std::vector<float>> samples;
  {
    // The operation is the lock extension's, over any value type.
    LockExt<std::vector<float>>& ext = samples;
    auto g = ext.lock_or_recover();
    g->push_back(0.25f);
  }
  {
    auto g = samples.lock_or_recover();
    EXPECT_EQ(g->size(), 1u);
  }
  EXPECT_FALSE(samples.is_poisoned());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(LockRecovery, FailedHolderPoisonsAndTheNextLockGetsTheValueAsLeftWithOneLine) {
  EXPECT_EXIT(
      {
        Mutex<std::vector<float>> samples;
        fail_while_holding(samples, [](std::vector<float>& v) { v.assign({1.f, 2.f, 3.f}); });
        if (!samples.is_poisoned()) std::exit(10);
        if (shared::safety::POISON_REPORTED.load()) std::exit(15);  // a failure alone reports nothing
        {
          auto g = samples.lock_or_recover();
          if (!shared::safety::POISON_REPORTED.load()) std::exit(16);
          if (*g != std::vector<float>{1.f, 2.f, 3.f}) std::exit(11);
          g->push_back(4.f);  // the caller goes on with the value it found
        }
        // The same lock again, and a second poisoned lock of another value type: silent.
        {
          auto g = samples.lock_or_recover();
          if (g->size() != 4) std::exit(12);
        }
        Mutex<std::optional<float>> seek;
        fail_while_holding(seek, [](std::optional<float>& s) { s = 1.5f; });
        {
          auto g = seek.lock_or_recover();
          if (*g != std::optional<float>(1.5f)) std::exit(13);
        }
        if (!samples.is_poisoned() || !seek.is_poisoned()) std::exit(14);  // never cleared
        std::exit(0);
      },
      testing::ExitedWithCode(0), testing::Eq(kLine));
}

TEST_F(LockRecovery, TwoThreadsRecoveringAtOnceWriteOneLine) {
  EXPECT_EXIT(
      {
        constexpr int kThreads = 8;
        std::vector<std::unique_ptr<Mutex<std::size_t>>> locks;
        for (int i = 0; i < kThreads; ++i) {
          locks.push_back(std::make_unique<Mutex<std::size_t>>(std::size_t(i)));
          fail_while_holding(*locks.back(), [](std::size_t& v) { v += 100; });
        }
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        std::atomic<int> wrong{0};
        for (int i = 0; i < kThreads; ++i) {
          threads.emplace_back([&, i] {
            start.arrive_and_wait();
            auto g = locks[i]->lock_or_recover();
            if (*g != std::size_t(i) + 100) ++wrong;
          });
        }
        for (auto& t : threads) t.join();
        std::exit(wrong.load() == 0 ? 0 : 20);
      },
      testing::ExitedWithCode(0), testing::Eq(kLine));
}

// Takes the lock while its thread is already unwinding; with `nested`, a second failure, thrown
// and caught inside that unwinding, leaves the guard's scope.
struct LocksWhileUnwinding {
  Mutex<int>* m;
  bool nested;
  ~LocksWhileUnwinding() {
    try {
      auto g = m->lock_or_recover();
      ++*g;
      if (nested) throw std::runtime_error("nested failure");
    } catch (const std::runtime_error&) {}
  }
};

// A guard taken while its thread unwinds never poisons, whatever leaves its scope.
TEST_F(LockRecovery, GuardTakenDuringUnwindingDoesNotPoison) {
  for (const bool nested : {false, true}) {
    Mutex<int> m(0);
    try {
      LocksWhileUnwinding l{&m, nested};
      throw std::runtime_error("unrelated failure");
    } catch (const std::runtime_error&) {}
    EXPECT_FALSE(m.is_poisoned()) << nested;
    EXPECT_EQ(*m.lock_or_recover(), 1) << nested;
  }
}

TEST_F(LockRecovery, FailureHandledInsideTheGuardsScopeDoesNotPoison) {
  Mutex<int> m(0);
  {
    auto g = m.lock_or_recover();
    try {
      throw std::runtime_error("handled");
    } catch (const std::runtime_error&) {
      *g = 5;
    }
  }
  EXPECT_FALSE(m.is_poisoned());
  EXPECT_EQ(*m.lock_or_recover(), 5);
}

// A guard moved to a new owner: the one moved from holds nothing (released while its thread
// unwinds, it neither poisons the mutex nor lets the lock go), and the new owner holds the lock
// until it ends.
TEST_F(LockRecovery, MovedGuardKeepsTheLockUntilItsNewOwnerEnds) {
  Mutex<int> m(0);
  std::optional<shared::safety::MutexGuard<int>> held;
  try {
    auto g = m.lock_or_recover();
    held.emplace(std::move(g));
    throw std::runtime_error("failure after the move");
  } catch (const std::runtime_error&) {}
  EXPECT_FALSE(m.is_poisoned());
  std::thread other([&] { EXPECT_EQ(*m.lock_or_recover(), 9); });
  **held = 9;
  held.reset();
  other.join();
  EXPECT_FALSE(m.is_poisoned());
}

TEST_F(LockRecovery, LockExcludesOtherHolders) {
  Mutex<long> counter(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        auto g = counter.lock_or_recover();
        const long v = *g;
        *g = v + 1;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(*counter.lock_or_recover(), 80000);
}

}  // namespace
