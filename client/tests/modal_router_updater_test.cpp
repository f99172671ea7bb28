// The update states' sources: versions compared, a check's answer turned into a state, the
// channel drained, and when a new check is due.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "client/src/modal_router/updater.hpp"

namespace client::modal_router {
namespace {

using namespace std::chrono_literals;

TEST(ModalRouterUpdater, LaterVersionsComparePartByPartAsNumbers) {
  struct Case {
    const char* latest;
    const char* installed;
    bool later;
  };
  const Case cases[] = {
      {"0.1.88", "0.1.87", true},  {"0.1.87", "0.1.87", false}, {"0.1.100", "0.1.87", true},
      {"0.2", "0.1.87", true},     {"0.1", "0.1.87", false},    {"v0.1.90", "0.1.87", true},
      {"1.0.0", "0.9.9", true},    {"0.1.86", "0.1.87", false}, {"0.1.87.1", "0.1.87", true},
      {"0.1.x", "0.1.87", false},  {"", "0.1.87", false},       {"0..2", "0.1.87", false},
  };
  for (const Case& c : cases) EXPECT_EQ(later_version(c.latest, c.installed), c.later) << c.latest;
}

TEST(ModalRouterUpdater, AnAnswerBecomesUpToDateAvailableOrFailed) {
  const auto newer = status_of_check(UpdateManifest{"0.2.0", "https://tessaline.app/get", "Faster pages"}, "0.1.87");
  const auto* available = std::get_if<update::Available>(&newer);
  ASSERT_NE(available, nullptr);
  EXPECT_EQ(available->version, "0.2.0");
  EXPECT_EQ(available->download_url, "https://tessaline.app/get");
  EXPECT_EQ(available->message, "Faster pages");

  const auto same = status_of_check(UpdateManifest{"0.1.87", "", ""}, "0.1.87");
  ASSERT_TRUE(std::holds_alternative<update::UpToDate>(same));
  EXPECT_EQ(std::get<update::UpToDate>(same).version, "0.1.87");

  const auto failed = status_of_check(unavailable_version_check()(), "0.1.87");
  ASSERT_TRUE(std::holds_alternative<update::Failed>(failed));
  EXPECT_EQ(std::get<update::Failed>(failed).error, kVersionCheckUnavailable);
}

TEST(ModalRouterUpdater, TheWorkerReportsCheckingThenItsAnswerAndOnlyAnAvailableOneOpensTheWindow) {
  auto channel = std::make_shared<UpdateChannel>();
  std::atomic<int> wakes = 0;
  UpdateSender send = UpdateChannel::sender(channel, [&wakes] { ++wakes; });
  base::Workers workers;
  start_version_check_thread(workers, send, [] { return base::Result<UpdateManifest>(UpdateManifest{"0.3.1", "", ""}); });
  std::vector<UpdateStatus> seen;
  for (int i = 0; i < 2000 && seen.size() < 2; ++i) {
    while (auto s = channel->try_receive()) seen.push_back(*s);
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<update::Checking>(seen[0]));
  EXPECT_TRUE(std::holds_alternative<update::Available>(seen[1]));
  EXPECT_EQ(wakes.load(), 2);

  UpdateStatus status = update::Idle{};
  channel->send(update::Checking{});
  channel->send(update::UpToDate{"0.1.87"});
  EXPECT_FALSE(drain_updates(*channel, status));
  EXPECT_TRUE(std::holds_alternative<update::UpToDate>(status));
  channel->send(update::Available{"0.2", "", ""});
  channel->send(update::Downloading{"Downloading", 10});
  EXPECT_TRUE(drain_updates(*channel, status));
  EXPECT_TRUE(std::holds_alternative<update::Downloading>(status));  // the last one wins
  EXPECT_FALSE(channel->try_receive().has_value());
}

TEST(ModalRouterUpdater, ARestingStateIsCheckedAgainAfterFourHours) {
  const auto t0 = std::chrono::steady_clock::time_point{} + 1000h;
  const UpdateStatus states[] = {update::Idle{}, update::UpToDate{"0.1.87"}, update::Failed{"x"}};
  for (const auto& s : states) {
    EXPECT_FALSE(version_check_due(s, t0, t0 + 4h - 1s));
    EXPECT_TRUE(version_check_due(s, t0, t0 + 4h));
    EXPECT_FALSE(version_check_due(s, std::nullopt, t0 + 10h));
  }
  const UpdateStatus busy[] = {update::Checking{}, update::Available{}, update::Downloading{"", 50},
                               update::ReadyToInstall{}, update::FinishInstall{""}};
  for (const auto& s : busy) EXPECT_FALSE(version_check_due(s, t0, t0 + 40h));
}

}  // namespace
}  // namespace client::modal_router
