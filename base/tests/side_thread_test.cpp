/*
 * Checks that jobs handed to a side thread run one after another on a single other thread, with
 * the caller held until each is done and given whatever it throws.
 */
#include "base/src/side_thread.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SideThread, RunsEachJobInTurnOnOneThreadOfItsOwnAndWaitsForIt) {
  base::SideThread side;
  std::vector<std::thread::id> ran_on;
  std::vector<int> results;
  for (int i = 0; i < 5; ++i) {
    // Capturing locals by reference, and sharing the vectors without a lock, relies on run not
    // returning before the job has ended.
    side.run([&] {
      ran_on.push_back(std::this_thread::get_id());
      results.push_back(i * i);  // written there, read here once run returns
    });
    ASSERT_EQ(results.size(), std::size_t(i + 1));
    EXPECT_EQ(results.back(), i * i);
  }
  for (const auto& id : ran_on) {
    EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(id, ran_on.front());
  }
}

TEST(SideThread, WhatAJobThrowsIsThrownToTheCallerAndTheNextJobStillRuns) {
  base::SideThread side;
  try {
    side.run([] { throw std::runtime_error("no page"); });
    // Reached only if run returns normally, which would mean the exception was lost.
    ADD_FAILURE() << "nothing was thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "no page");
  }
  bool ran = false;
  EXPECT_NO_THROW(side.run([&] { ran = true; }));
  EXPECT_TRUE(ran);
}

}  // namespace
