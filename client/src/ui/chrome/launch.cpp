/*
 * Starts outside programs with posix_spawnp and checks the addresses and paths that go with them.
 * A started program runs on alone and its pid is kept so that a later start can reap it, while an
 * asking program is read through a pipe until it ends. The two kinds of pid lie in separate lists,
 * each under its own lock, so the asking ones can be signalled from another thread while their
 * caller blocks. The story page's address is cleaned first and then passes the same web address
 * test as any other before the browser is started.
 */
#include "client/src/ui/chrome/launch.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

#include "client/src/ui/chrome/menus.hpp"

extern char** environ;

namespace client::ui::chrome {

namespace {

bool web_address(std::string_view url) { return url.starts_with("https://") || url.starts_with("http://"); }

// The pointers borrow the strings of `argv`, which must stay alive and unchanged until the spawn
// has returned. The closing null marks the end of the vector for exec.
std::vector<char*> c_argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

class SystemLauncher final : public Launcher {
 public:
  bool start(const std::vector<std::string>& argv) override {
    if (argv.empty()) return false;
    // Held over the reaping, the spawn and the push, so two threads starting programs cannot
    // change `children_` at once.
    std::lock_guard<std::mutex> hold(children_lock_);
    // Children that have ended since the last start are reaped here.
    reap();
    pid_t pid = 0;
    auto args = c_argv(argv);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // With /dev/null as its input the child cannot read from the terminal this process may have
    // been started in.
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    // An ended child stays a zombie until it is waited for, so its pid is kept for `reap`.
    children_.push_back(pid);
    return true;
  }

  // The words of an error are dropped here: a program that is missing and one that was cancelled
  // both give none.
  std::optional<std::string> run(const std::vector<std::string>& argv) override {
    auto out = ask(argv);
    return out ? std::move(*out) : std::nullopt;
  }

  base::Result<std::optional<std::string>> ask(const std::vector<std::string>& argv) override {
    if (argv.empty()) return base::err("There is no program to start.");
    int fds[2];
    // Close-on-exec keeps both ends out of children spawned meanwhile on other threads; an
    // inherited write end would hold back the end of file that the read loop waits for.
    if (pipe2(fds, O_CLOEXEC) != 0)
      return base::err(fmt::format("{} could not be started: {}", argv[0], std::strerror(errno)));
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The copy made by dup2 carries no close-on-exec flag, so the child keeps its standard output
    // while the pipe's original ends close.
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    auto args = c_argv(argv);
    const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    // posix_spawnp returns its error number instead of setting errno, hence `rc` in the messages
    // below.
    if (rc != 0) {
      ::close(fds[0]);
      if (rc == ENOENT) return base::err(fmt::format("{} is not installed", argv[0]));
      return base::err(fmt::format("{} could not be started: {}", argv[0], std::strerror(rc)));
    }
    {
      // The pid is listed before the first read, which may block as long as the dialog is open;
      // `stop_asking` finds it here.
      std::lock_guard<std::mutex> hold(asking_lock_);
      asking_.push_back(pid);
    }
    std::string out;
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n > 0) {
        out.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      // A signal that interrupts the read is no end of output; zero (end of file) or another error
      // is.
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    ::close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    {
      std::lock_guard<std::mutex> hold(asking_lock_);
      asking_.erase(std::remove(asking_.begin(), asking_.end(), pid), asking_.end());
    }
    // A non-zero exit, or an end by a signal such as the one from `stop_asking`, is a good result
    // holding none, which callers can tell from the error of a failed start.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::optional<std::string>();
    return std::optional<std::string>(std::move(out));
  }

  // Only sends the signal. Each waiting `ask` then sees its pipe close, collects its child and
  // takes the pid off the list itself.
  void stop_asking() override {
    std::lock_guard<std::mutex> hold(asking_lock_);
    for (pid_t p : asking_) ::kill(p, SIGTERM);
  }

 private:
  // The caller holds `children_lock_`. With WNOHANG, waitpid answers 0 for a child still running,
  // and only those pids are kept.
  void reap() {
    std::vector<pid_t> left;
    for (pid_t p : children_) {
      int st = 0;
      if (waitpid(p, &st, WNOHANG) == 0) left.push_back(p);
    }
    children_ = std::move(left);
  }
  std::mutex children_lock_;  // starts may come from any thread
  std::vector<pid_t> children_;
  // The programs `ask` waits for, on the threads that wait.
  std::mutex asking_lock_;
  std::vector<pid_t> asking_;
};
}  // namespace

Launcher& system_launcher() {
  static SystemLauncher l;
  return l;
}

std::vector<std::string> open_url_argv(std::string_view url) { return {"xdg-open", std::string(url)}; }

bool open_url(Launcher& l, std::string_view url) {
  if (!web_address(url)) return false;
  return l.start(open_url_argv(url));
}

std::string story_url(const char* configured) {
  std::string_view v = configured ? std::string_view(configured) : std::string_view();
  const auto first = v.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::string(kDefaultStoryUrl);
  v = v.substr(first, v.find_last_not_of(" \t\r\n") - first + 1);
  // An address with white space or control characters inside is no single web address.
  const bool plain = std::none_of(v.begin(), v.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
  return plain && web_address(v) ? std::string(v) : std::string(kDefaultStoryUrl);
}

bool open_story_page(Launcher& l, const char* configured) { return open_url(l, story_url(configured)); }

// All line ends at the back go, so "/a/b.pdf\r\n" gives "/a/b.pdf", and output of nothing but line
// ends counts as no choice.
std::optional<std::filesystem::path> chosen_path(const std::optional<std::string>& out) {
  if (!out) return std::nullopt;
  std::string s = *out;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  if (s.empty()) return std::nullopt;
  return std::filesystem::path(s);
}

}  // namespace client::ui::chrome
