#pragma once
// Runs outside programs: an argument vector handed to the program as it is (no shell, so no
// quoting and no word splitting), its exit status, and what it wrote to standard output and to
// standard error, captured apart. Without the test framework, for programs that are not tests
// (the window-picture programs); tests include run_tool.hpp, which adds `require_tool`.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace test_support {

struct ToolResult {
  // The exit status; 128 + the signal's number when a signal ended the program; -1 when it
  // could not be started or was stopped at the time limit.
  int status = -1;
  std::string out;
  std::string err;
  bool started = false;
  bool timed_out = false;
  bool ok() const { return status == 0; }
  // Standard output cut into lines, without their line ends ("\n" or "\r\n"); text after the
  // last line end counts as a line too.
  std::vector<std::string> out_lines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
      std::size_t nl = out.find('\n', start);
      if (nl == std::string::npos) nl = out.size();
      std::size_t end = nl;
      if (end > start && out[end - 1] == '\r') --end;
      lines.push_back(out.substr(start, end - start));
      start = nl + 1;
    }
    return lines;
  }
};

struct ToolOptions {
  // Variables set for the program ("NAME=value"), over the test's own environment.
  std::vector<std::string> env;
  // Written to the program's standard input, which is then closed (empty: no input at all).
  std::string input;
  // The working folder; empty: the test's own.
  std::filesystem::path cwd;
  // The program is stopped (SIGKILL) when it runs longer than this.
  std::chrono::milliseconds timeout{std::chrono::minutes(2)};
};

// The program's full path when `name` is found on PATH (or is itself a path to a program).
inline std::optional<std::filesystem::path> find_tool(std::string_view name) {
  if (name.find('/') != std::string_view::npos) {
    if (::access(std::string(name).c_str(), X_OK) == 0) return std::filesystem::path(name);
    return std::nullopt;
  }
  const char* env = std::getenv("PATH");
  const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    if (!dir.empty()) {
      std::filesystem::path p = std::filesystem::path(dir) / name;
      if (::access(p.c_str(), X_OK) == 0) return p;
    }
    start = end + 1;
  }
  return std::nullopt;
}

namespace detail {

// The test's environment with `overrides` replacing or adding variables by name.
inline std::vector<std::string> merged_environment(const std::vector<std::string>& overrides) {
  std::vector<std::string> out;
  auto name_of = [](std::string_view kv) { return kv.substr(0, kv.find('=')); };
  for (char** e = environ; e && *e; ++e) {
    std::string_view kv(*e);
    bool replaced = false;
    for (const auto& o : overrides) replaced = replaced || name_of(o) == name_of(kv);
    if (!replaced) out.emplace_back(kv);
  }
  out.insert(out.end(), overrides.begin(), overrides.end());
  return out;
}

inline void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace detail

// Starts `argv[0]` (looked up on PATH) with `argv`, feeds it `options.input`, and waits for it
// to end, reading both of its output streams as it goes so that neither pipe can fill up.
inline ToolResult run_tool(const std::vector<std::string>& argv, const ToolOptions& options = {}) {
  ToolResult r;
  if (argv.empty()) return r;
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    for (int* p : {in, out, err}) {
      detail::close_fd(p[0]);
      detail::close_fd(p[1]);
    }
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  std::vector<std::string> args = argv;
  std::vector<char*> a;
  for (auto& s : args) a.push_back(s.data());
  a.push_back(nullptr);
  std::vector<std::string> env = detail::merged_environment(options.env);
  std::vector<char*> e;
  for (auto& s : env) e.push_back(s.data());
  e.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, a[0], &actions, nullptr, a.data(), e.data());
  posix_spawn_file_actions_destroy(&actions);
  detail::close_fd(in[0]);
  detail::close_fd(out[1]);
  detail::close_fd(err[1]);
  if (spawned != 0) {
    for (int* fd : {&in[1], &out[0], &err[0]}) detail::close_fd(*fd);
    r.err = std::string("could not start ") + argv[0] + ": " + std::strerror(spawned);
    return r;
  }
  r.started = true;
  // A program that stops reading its input early must not end the test with SIGPIPE.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  const bool feeding = !options.input.empty();
  if (feeding) ::sigaction(SIGPIPE, &ignore, &previous);

  std::size_t written = 0;
  if (options.input.empty()) {
    detail::close_fd(in[1]);
  } else {
    // Never block on a full input pipe: the program may be waiting for us to read its output.
    ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
  }
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  char buf[65536];
  while (out[0] >= 0 || err[0] >= 0) {
    pollfd fds[3];
    nfds_t n = 0;
    int* which[3];
    for (int* fd : {&out[0], &err[0]}) {
      if (*fd >= 0) {
        fds[n] = {*fd, POLLIN, 0};
        which[n++] = fd;
      }
    }
    if (in[1] >= 0) {
      fds[n] = {in[1], POLLOUT, 0};
      which[n++] = &in[1];
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timed_out = true;
      break;
    }
    const int ready = ::poll(fds, n, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    for (nfds_t i = 0; ready > 0 && i < n; ++i) {
      if (fds[i].revents == 0) continue;
      int& fd = *which[i];
      if (&fd == &in[1]) {
        const ssize_t k = ::write(fd, options.input.data() + written, options.input.size() - written);
        if (k > 0) written += static_cast<std::size_t>(k);
        const bool again = k < 0 && (errno == EAGAIN || errno == EINTR);
        if ((k < 0 && !again) || written == options.input.size()) detail::close_fd(fd);
        continue;
      }
      const ssize_t k = ::read(fd, buf, sizeof buf);
      if (k > 0) {
        (&fd == &out[0] ? r.out : r.err).append(buf, static_cast<std::size_t>(k));
      } else if (k == 0 || errno != EINTR) {
        detail::close_fd(fd);
      }
    }
  }
  for (int* fd : {&in[1], &out[0], &err[0]}) detail::close_fd(*fd);
  if (r.timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (feeding) ::sigaction(SIGPIPE, &previous, nullptr);
  if (r.timed_out) {
    r.status = -1;
  } else if (WIFEXITED(status)) {
    r.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.status = 128 + WTERMSIG(status);
  }
  return r;
}

// Starts this program again inside a virtual X screen of its own, as `self --inside ARGS...
// MARKER` under xvfb-run, and gives the inner run's exit status. The inner run writes MARKER as
// soon as it has started; when it never does (the screen did not come up), up to three display
// numbers are tried, spread by `salt` so that programs started together pick different ones. What
// the inner run printed is passed on.
inline int run_again_under_xvfb(const char* self, const std::vector<std::string>& args, const std::string& name,
                                int salt) {
  const auto marker = std::filesystem::temp_directory_path() / (name + "-started-" + std::to_string(::getpid()));
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::filesystem::remove(marker);
    const std::string first = std::to_string(100 + (::getpid() * salt + attempt * 137) % 800);
    std::vector<std::string> argv = {"xvfb-run", "-a", "-n", first, "-s", "-screen 0 1280x800x24 -noreset", self,
                                     "--inside"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(marker.string());
    const ToolResult inner = run_tool(argv);
    std::fwrite(inner.out.data(), 1, inner.out.size(), stdout);
    std::fwrite(inner.err.data(), 1, inner.err.size(), stderr);
    const bool started = std::filesystem::exists(marker);
    std::filesystem::remove(marker);
    if (started) return inner.status >= 0 && inner.status < 128 ? inner.status : 1;
  }
  return 1;
}

}  // namespace test_support
