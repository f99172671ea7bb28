// The file dialogs beside the frame loop: a question opens the dialog and returns at once, the
// command that asked is carried out again with the user's choice, a cancel or a dialog program
// that cannot be started ends it (the latter with a sentence for the user), and the system's
// launcher tells a program that ran from one that could not start.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "client/src/ui/chrome/launch.hpp"
#include "client/src/document_actions/dialogs.hpp"
#include "client/tests/held_dialog_launcher.hpp"

namespace {

using namespace client::document_actions;
using Answer = base::Result<std::optional<std::string>>;
using client::dialog_testing::HeldLauncher;

// The frames' polling until the open dialog has its answer.
DialogNews poll_until_answered(ZenityDialogs& d) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    DialogNews news = d.poll();
    if (news.answered || std::chrono::steady_clock::now() > until) return news;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST(FileDialogs, TheChoiceArrivesLaterAndTheCommandThatAskedIsCarriedOutAgainWithIt) {
  HeldLauncher l;
  std::vector<std::optional<fs::path>> seen;  // what each run of the command was told
  {
    ZenityDialogs d(l);
    std::function<void()> command = [&] {
      ResumeWith resume(&d, command);
      seen.push_back(d.open_file("Open a score", "Scores", {"pdf"}));
    };
    command();
    // The dialog program is still open: the command was answered "none" without waiting.
    ASSERT_TRUE(l.started(1));
    EXPECT_EQ(seen, (std::vector<std::optional<fs::path>>{std::nullopt}));
    EXPECT_TRUE(d.dialog_open());
    EXPECT_FALSE(d.poll().answered);
    // Another question while it is open opens nothing more.
    EXPECT_FALSE(d.save_file("", "PDF", {"pdf"}, "a.pdf"));
    l.answer(std::optional<std::string>("/music/x y.pdf\n"));
    const DialogNews news = poll_until_answered(d);
    EXPECT_TRUE(news.answered);
    EXPECT_FALSE(news.problem);
    EXPECT_FALSE(d.dialog_open());
    EXPECT_EQ(seen, (std::vector<std::optional<fs::path>>{std::nullopt, fs::path("/music/x y.pdf")}));
    EXPECT_EQ(l.asked().size(), 1u) << "the save question never started a dialog";
    // The choice was for that one run: the command asked anew opens the dialog anew.
    command();
    ASSERT_TRUE(l.started(2));
    EXPECT_EQ(seen.back(), std::nullopt);
    l.answer(std::optional<std::string>());  // cancelled
    EXPECT_TRUE(poll_until_answered(d).answered);
  }
  EXPECT_EQ(seen.size(), 3u) << "a cancelled dialog does not carry the command out again";
}

TEST(FileDialogs, ACommandAskingTwoQuestionsGetsBothChoices) {
  HeldLauncher l;
  ZenityDialogs d(l);
  std::vector<std::pair<std::optional<fs::path>, std::optional<fs::path>>> runs;
  std::function<void()> command = [&] {
    ResumeWith resume(&d, command);
    auto first = d.open_file("Open a score", "Scores", {"zorv"});
    std::optional<fs::path> second;
    if (first) second = d.open_file("Select PDF sheet music for a.zorv", "PDF Document", {"pdf"});
    runs.emplace_back(first, second);
  };
  command();
  ASSERT_TRUE(l.started(1));
  l.answer(std::optional<std::string>("/m/a.zorv\n"));
  poll_until_answered(d);
  ASSERT_TRUE(l.started(2)) << "the second question opened its dialog";
  l.answer(std::optional<std::string>("/m/a.pdf\n"));
  poll_until_answered(d);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs.back(), std::make_pair(std::optional<fs::path>("/m/a.zorv"), std::optional<fs::path>("/m/a.pdf")));
  EXPECT_EQ(l.asked().size(), 2u);
}

TEST(FileDialogs, ADialogProgramThatCannotStartIsToldToTheUser) {
  struct Case {
    bool resumable;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resumable ? "beside the frames" : "waited for");
    HeldLauncher l;
    ZenityDialogs d(l);
    int runs = 0;
    l.answer(base::err("zenity is not installed"));
    std::function<void()> command = [&] {
      ResumeWith resume(&d, c.resumable ? command : std::function<void()>());
      ++runs;
      EXPECT_FALSE(d.open_file("Open a score", "Scores", {"pdf"}));
    };
    command();
    const DialogNews news = c.resumable ? poll_until_answered(d) : d.poll();
    ASSERT_TRUE(news.problem);
    EXPECT_EQ(*news.problem, "The file dialog could not open: zenity is not installed.");
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(d.poll().problem) << "said once";
  }
}

TEST(FileDialogs, TheSystemLauncherTellsAProgramThatRanFromOneThatCouldNotStart) {
  client::ui::chrome::Launcher& l = client::ui::chrome::system_launcher();
  const Answer printed = l.ask({"printf", "/music/a b.pdf\\n"});
  ASSERT_TRUE(printed) << printed.error();
  EXPECT_EQ(*printed, std::optional<std::string>("/music/a b.pdf\n"));
  const Answer failed = l.ask({"false"});
  ASSERT_TRUE(failed);
  EXPECT_FALSE(*failed) << "a program that ends with a failure is a cancel";
  const Answer missing = l.ask({"tessaline-no-such-dialog-program"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "tessaline-no-such-dialog-program is not installed");
}

}  // namespace
