#pragma once
// Tests that start the real program: child processes with their own environment, a virtual
// screen, and waiting for something to show up.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace client::testing {

inline const std::filesystem::path kProgram = std::filesystem::path(TESSALINE_BINARY_DIR) / "client" / "tessaline";

inline bool on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p = path;
  for (std::size_t start = 0; start <= p.size();) {
    std::size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    if (::access((p.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// A child process with its own environment, ended by its id when the test is done. The
// sanitizers' settings of the test's own environment go along, so that a sanitizer build checks
// the program the way it checks the tests (its suppressions included).
class Child {
 public:
  Child(std::vector<std::string> argv, std::vector<std::string> env, const std::filesystem::path& output) {
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    // The program reaches no service's host from a test: what it asks at start (the account
    // service, the update check) goes to the discard address on loopback, unless the test names
    // a server of its own.
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"AUTH_SERVER_URL", "http://127.0.0.1:9"},
                                      {"CRDT_UPDATE_CHECK_URL", "http://127.0.0.1:9/api/client/version"}}) {
      bool named = false;
      for (const auto& e : env) named = named || e.rfind(name + "=", 0) == 0;
      if (!named) env.push_back(name + "=" + value);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) {
      posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    if (posix_spawnp(&pid_, a[0], &actions, nullptr, a.data(), e.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { stop(SIGKILL); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t pid() const { return pid_; }
  // Waits up to `limit` for the exit; the exit status (128 + the signal for a signal), or -1.
  int wait_for(std::chrono::milliseconds limit) {
    using namespace std::chrono_literals;
    if (pid_ <= 0) return -1;
    for (auto waited = 0ms; waited < limit; waited += 20ms) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }
  int stop(int sig, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, sig);
    return wait_for(limit);
  }

 private:
  pid_t pid_ = -1;
};

template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit) {
  using namespace std::chrono_literals;
  for (auto waited = 0ms; waited < limit; waited += 50ms) {
    if (pred()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return pred();
}

// A virtual screen on a free display number; `display` is its name (":N"), empty when it did not
// start. `log` receives its output.
struct VirtualScreen {
  explicit VirtualScreen(const std::filesystem::path& log) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    // -noreset: a server that resets itself when its last client leaves drops a connection
    // being made meanwhile (a second start's, or the window's after a tool's).
    std::vector<std::string> xargs = {"Xvfb",      "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24",
                                      "-nolisten", "tcp",        "-noreset"};
    server.emplace(xargs, std::vector<std::string>{"PATH=" + std::string(std::getenv("PATH"))}, log);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char buf[32];
    while (number.find('\n') == std::string::npos && ::poll(&p, 1, 15000) > 0) {
      ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (server->pid() > 0 && number.find('\n') != std::string::npos)
      display = ":" + number.substr(0, number.find('\n'));
  }
  ~VirtualScreen() {
    if (server) server->stop(SIGTERM);
  }
  std::optional<Child> server;
  std::string display;
};

}  // namespace client::testing
