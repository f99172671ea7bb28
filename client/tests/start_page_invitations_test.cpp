// Answering invitations away from the frame: the job runs on the runner, the outcome is collected
// by a later drain, a second answer to the same invitation waits, and without a service the
// answer says so.
#include <gtest/gtest.h>

#include "client/src/start_page/invitation_answers.hpp"

namespace client::start_page {
namespace {

TEST(InvitationAnswers, RunOffTheFrameAndReportLater) {
  std::vector<std::function<void()>> jobs;
  std::vector<std::int64_t> accepted, declined;
  InvitationService svc;
  svc.accept = [&](std::int64_t id) -> base::Result<std::string> {
    accepted.push_back(id);
    return std::string("TRIO22");
  };
  svc.decline = [&](std::int64_t id) -> base::Result<void> {
    declined.push_back(id);
    return base::err("The service is unreachable.");
  };
  InvitationAnswers answers(svc, [&](std::function<void()> job) { jobs.push_back(std::move(job)); });
  int repaints = 0;
  answers.answer(7, true, [&] { ++repaints; });
  answers.answer(7, true);  // already on its way
  answers.answer(8, false);
  EXPECT_TRUE(accepted.empty());  // nothing ran on the calling thread
  EXPECT_EQ(answers.answering(), (std::vector<std::int64_t>{7, 8}));
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_TRUE(answers.drain().empty());
  for (auto& j : jobs) j();
  EXPECT_EQ(repaints, 1);
  EXPECT_TRUE(answers.answering().empty());
  auto out = answers.drain();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].id, 7);
  EXPECT_EQ(out[0].room_code, std::optional<std::string>("TRIO22"));
  EXPECT_FALSE(out[0].error);
  EXPECT_EQ(out[1].id, 8);
  EXPECT_EQ(out[1].error, std::optional<std::string>("The service is unreachable."));
  EXPECT_EQ(declined, std::vector<std::int64_t>{8});
}

TEST(InvitationAnswers, WithoutAServiceTheAnswerSaysSo) {
  std::vector<std::function<void()>> jobs;
  InvitationAnswers answers({}, [&](std::function<void()> job) { jobs.push_back(std::move(job)); });
  answers.answer(1, true);
  ASSERT_EQ(jobs.size(), 1u);
  jobs[0]();
  auto out = answers.drain();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].error, std::optional<std::string>(kInvitationsUnavailable));
}

}  // namespace
}  // namespace client::start_page
