/*
 * Checks how web addresses are vetted and handed to the browser, how the real launcher runs
 * programs, and how a file dialog's output becomes a path. The address tests use a recording
 * launcher, so no browser opens. The system launcher test starts real command line programs and
 * expects them on the machine.
 */
#include <gtest/gtest.h>

#include "client/src/ui/chrome/launch.hpp"

namespace client::ui::chrome {
namespace {

// Stands in for the real launcher: it stores each argument list and starts nothing. start and run
// record into separate lists, so a test can tell which of them was used.
class RecordingLauncher : public Launcher {
 public:
  std::vector<std::vector<std::string>> started, ran;
  std::optional<std::string> output;
  bool start(const std::vector<std::string>& argv) override {
    started.push_back(argv);
    return true;
  }
  std::optional<std::string> run(const std::vector<std::string>& argv) override {
    ran.push_back(argv);
    return output;
  }
};

TEST(Launch, TheBrowserGetsTheAddressAsOneArgument) {
  RecordingLauncher l;
  // The address holds characters a shell would act on, such as ; and $(. It must arrive unchanged
  // as a single element after xdg-open.
  EXPECT_TRUE(open_url(l, "https://example.org/why?a=1;b=$(id)"));
  ASSERT_EQ(l.started.size(), 1u);
  EXPECT_EQ(l.started[0], (std::vector<std::string>{"xdg-open", "https://example.org/why?a=1;b=$(id)"}));
  for (std::string_view bad : {"file:///etc/passwd", "--help", "javascript:alert(1)", ""})
    EXPECT_FALSE(open_url(l, bad)) << bad;
  // Still one start, from the good address: a refused address never reaches the launcher.
  EXPECT_EQ(l.started.size(), 1u);
}

// The Help menu's story page: the configured address when it is one web address, else the
// default; either way the browser gets it as one argument.
TEST(Launch, StoryPageAddressFromTheEnvironment) {
  struct Case {
    const char* configured;
    std::string_view url;
  };
  for (const Case& c : {
           // A null pointer stands for an unset variable. Blank text counts as unset too, and
           // blanks around a good address are trimmed.
           Case{nullptr, kDefaultStoryUrl}, Case{"", kDefaultStoryUrl}, Case{"  \t ", kDefaultStoryUrl},
           Case{" https://example.org/story \n", "https://example.org/story"},
           Case{"http://localhost:8080/why", "http://localhost:8080/why"}, Case{"file:///etc/passwd", kDefaultStoryUrl},
           Case{"--help", kDefaultStoryUrl},
           Case{"https://a.org/x https://b.org", kDefaultStoryUrl},  // two words are no address
       }) {
    EXPECT_EQ(story_url(c.configured), c.url) << (c.configured ? c.configured : "(unset)");
    RecordingLauncher l;
    EXPECT_TRUE(open_story_page(l, c.configured));
    ASSERT_EQ(l.started.size(), 1u);
    EXPECT_EQ(l.started[0], (std::vector<std::string>{"xdg-open", std::string(c.url)}));
  }
}

// The real launcher starts programs without a shell: shell syntax arrives as plain text.
TEST(Launch, SystemLauncherPassesArgumentsVerbatim) {
  Launcher& l = system_launcher();
  const std::string hostile = "$(echo owned); echo `id` > /tmp/x | cat";
  // printf with %s writes its argument back without adding a newline, so the output must equal the
  // input exactly.
  EXPECT_EQ(l.run({"printf", "%s", hostile}), hostile);
  // A program that exits with failure and one that does not exist both give nullopt, so a caller
  // of run cannot tell them apart.
  EXPECT_EQ(l.run({"false"}), std::nullopt);
  EXPECT_EQ(l.run({"no-such-program-for-chrome-tests"}), std::nullopt);
  EXPECT_TRUE(l.start({"true"}));
  EXPECT_FALSE(l.start({"no-such-program-for-chrome-tests"}));
}

TEST(Launch, ChosenPathFromTheDialogsOutput) {
  // Only the line end is dropped; the space inside the file name stays. An output of just a line
  // end means no path was chosen.
  EXPECT_EQ(chosen_path(std::string("/home/a/b c.mxl\n")), std::filesystem::path("/home/a/b c.mxl"));
  EXPECT_EQ(chosen_path(std::string("\n")), std::nullopt);
  EXPECT_EQ(chosen_path(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace client::ui::chrome
