/*
 * Checks how requests for a file dialog become zenity argument lists and how the tool's output
 * becomes paths, without opening a window. A launcher that records its arguments and returns a
 * preset answer stands in for the process, so the expectations compare the last recorded list or
 * the paths read from that answer.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/src/json_value.hpp"
#include "client/src/api/http.hpp"
#include "client/src/document_actions/dialogs.hpp"
#include "tests/support/fake_account_service.hpp"

namespace {

using namespace client::document_actions;

// The answer stays set across runs until a test changes it, and an empty optional plays a
// cancelled dialog. Each run is recorded before it returns, so ran.back() is the latest call.
struct RecordingLauncher : client::ui::chrome::Launcher {
  std::vector<std::vector<std::string>> ran;
  std::optional<std::string> answer;
  bool start(const std::vector<std::string>&) override { return true; }
  std::optional<std::string> run(const std::vector<std::string>& argv) override {
    ran.push_back(argv);
    return answer;
  }
};

TEST(ZenityDialogs, ArgumentsAndAnswers) {
  RecordingLauncher l;
  ZenityDialogs d(l);
  l.answer = "/music/x.pdf\n";
  // The title's spaces and semicolon must arrive inside one argument, and "pdf" with "PDF" gives a
  // single pattern.
  EXPECT_EQ(d.open_file("Select PDF sheet music for a;rm -rf.zorv", "PDF Document", {"pdf", "PDF"}),
            std::optional<fs::path>("/music/x.pdf"));
  EXPECT_EQ(l.ran.back(), (std::vector<std::string>{"zenity", "--file-selection",
                                                    "--title=Select PDF sheet music for a;rm -rf.zorv",
                                                    "--file-filter=PDF Document | *.[pP][dD][fF]"}));
  l.answer.reset();
  // An empty title leaves out the --title argument altogether.
  EXPECT_FALSE(d.save_file("", "Brimwold Annotations", {"zorv"}, "Song.zorv"));
  EXPECT_EQ(l.ran.back(), (std::vector<std::string>{"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                                    "--filename=Song.zorv",
                                                    "--file-filter=Brimwold Annotations | *.[zZ][oO][rR][vV]"}));
  // Only the line's newline is dropped; the folder's trailing slash stays in the path.
  l.answer = "/music/\n";
  EXPECT_EQ(d.pick_folder("Link a folder"), std::optional<fs::path>("/music/"));
  // Several files at once, one a line, so that a "|" in a name stays in it.
  l.answer = "/music/a b.pdf\n/music/c|d.zip\n";
  EXPECT_EQ(d.open_files("", "Scores", {"pdf", "zip"}),
            (std::vector<fs::path>{"/music/a b.pdf", "/music/c|d.zip"}));
  EXPECT_EQ(l.ran.back(), (std::vector<std::string>{"zenity", "--file-selection", "--multiple", "--separator=\n",
                                                    "--file-filter=Scores | *.[pP][dD][fF] *.[zZ][iI][pP]"}));
  l.answer.reset();
  EXPECT_TRUE(d.open_files("", "Scores", {"pdf"}).empty()) << "cancelled";
  // Blank lines, even one holding a carriage return, yield no path.
  EXPECT_TRUE(chosen_paths(std::string("\r\n\n")).empty());
}

// Each extension is offered once, in either letter case: the dialog matches its patterns with the
// case as written, where a file's extension names its kind whatever its case.
TEST(ZenityDialogs, FiltersMatchEachExtensionInEitherLetterCase) {
  // Letters become lower and upper pairs while digits and dots stay as they are, so "mp3" gives
  // *.[mM][pP]3.
  const struct {
    std::vector<std::string> extensions;
    const char* filter;
  } rows[] = {
      {{"pdf"}, "--file-filter=F | *.[pP][dD][fF]"},
      {{"pdf", "PDF", "Pdf"}, "--file-filter=F | *.[pP][dD][fF]"},
      {{"JPG", "jpeg"}, "--file-filter=F | *.[jJ][pP][gG] *.[jJ][pP][eE][gG]"},
      {{"mp3", "tar.gz"}, "--file-filter=F | *.[mM][pP]3 *.[tT][aA][rR].[gG][zZ]"},
  };
  for (const auto& r : rows) EXPECT_EQ(zenity_filter("F", r.extensions), r.filter);
}

}  // namespace
