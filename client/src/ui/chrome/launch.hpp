#pragma once
// Outside programs the chrome starts: the browser through xdg-open and the native file dialogs
// through zenity. Each is started directly with an argument vector, never through a shell, so
// text in a path or an address cannot become a command.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/result.hpp"

namespace client::ui::chrome {

// The story page the Help menu opens, unless the environment's ZORV_STORY_URL names another
// web address.
inline constexpr std::string_view kDefaultStoryUrl = "https://tessaline.app/why";
inline constexpr const char* kStoryUrlVariable = "ZORV_STORY_URL";

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts the program and does not wait for it, on any thread. False when it could not be
  // started.
  virtual bool start(const std::vector<std::string>& argv) = 0;
  // Runs the program to its end: its standard output, or none when it failed or was cancelled.
  virtual std::optional<std::string> run(const std::vector<std::string>& argv) = 0;
  // Runs a program that asks the user (a file dialog) to its end, on any thread: its standard
  // output when it ended well, none when it ended otherwise (the user cancelled), or the words
  // saying why it could not be started ("zenity is not installed").
  virtual base::Result<std::optional<std::string>> ask(const std::vector<std::string>& argv) { return run(argv); }
  // Ends the programs `ask` is waiting for (the application is going away).
  virtual void stop_asking() {}
};

// The real one: posix_spawnp with the environment of this process.
Launcher& system_launcher();

std::vector<std::string> open_url_argv(std::string_view url);
// Only web addresses are handed to the browser.
bool open_url(Launcher& l, std::string_view url);

// The story page's address: the configured value, white space around it dropped, when it is a
// web address; the default otherwise (unset, blank, or anything but http and https).
std::string story_url(const char* configured);
// Opens the story page in the browser; false when the browser could not be started.
bool open_story_page(Launcher& l, const char* configured);

// The chosen path from zenity's output (its last line end removed); none when cancelled.
std::optional<std::filesystem::path> chosen_path(const std::optional<std::string>& output);

}  // namespace client::ui::chrome
