// Time from the window's creation to the start of its first frame, for the program and for a bare
// GLFW + ImGui window with the toolkit's default font, each a fresh process, started by turns in
// the same run. Both print a line just before they create the window and one when everything the
// first frame needs is built; the time between the two lines is read here from their output.
// Needs a display (run it under Xvfb): bench_first_frame [runs]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_impl_glfw.h"
#include "imgui_impl_opengl3.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The reference: the same lines around the creation of a window with ImGui's default font.
int bare_window() {
  if (!glfwInit()) return 1;
  std::printf("launching\n");
  std::fflush(stdout);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  GLFWwindow* window = glfwCreateWindow(800, 600, "bare", nullptr, nullptr);
  if (!window) return 1;
  glfwMakeContextCurrent(window);
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::GetIO().Fonts->AddFontDefault();
  ImGui::GetIO().Fonts->Build();
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  ImGui_ImplOpenGL3_Init("#version 330");
  std::printf("initialized\n");
  std::fflush(stdout);
  for (int frame = 0; frame < 2 && !glfwWindowShouldClose(window); ++frame) {
    glfwPollEvents();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    ImGui::Text("A bare window");
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window);
  }
  pause();  // ended by the measuring process
  return 0;
}

// Starts `argv` with `env` added, and returns the seconds between its output lines containing
// `first` and `second`; the process is ended then.
std::optional<double> span_of(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                              const char* first, const char* second) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) envs.emplace_back(*e);
  envs.insert(envs.end(), env.begin(), env.end());
  std::vector<char*> a, e;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (const auto& s : envs) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, a[0], &fa, nullptr, a.data(), e.data());
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return std::nullopt;
  }
  std::optional<Clock::time_point> t0, t1;
  std::string pending;
  const auto give_up = Clock::now() + std::chrono::seconds(30);
  while (!t1 && Clock::now() < give_up) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    const auto now = Clock::now();
    pending.append(buf, static_cast<std::size_t>(n));
    for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
      const std::string line = pending.substr(0, nl);
      if (!t0 && line.find(first) != std::string::npos) t0 = now;
      if (t0 && !t1 && line.find(second) != std::string::npos) t1 = now;
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(out[0]);
  if (!t0 || !t1) return std::nullopt;
  return std::chrono::duration<double>(*t1 - *t0).count();
}

void report(const char* what, std::vector<double> v) {
  if (v.empty()) {
    std::printf("%-28s no successful run\n", what);
    return;
  }
  std::sort(v.begin(), v.end());
  const double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  std::printf("%-28s median %7.1f ms  [%.1f - %.1f]  (%zu runs)\n", what, median * 1e3, v.front() * 1e3, v.back() * 1e3,
              v.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return bare_window();
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "bench_first_frame needs a display (run it under Xvfb)\n");
    return 2;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("first-frame-" + std::to_string(getpid()));
  std::vector<double> program, bare;
  for (int i = 0; i < runs; ++i) {
    // A fresh settings folder each run, and a runtime folder of its own, so that no other window
    // of the program takes the start over.
    const std::filesystem::path home = scratch / std::to_string(i);
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    const std::vector<std::string> env = {"HOME=" + home.string(), "ZORV_HISTORY_DIR=" + home.string(),
                                          "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
                                          "XDG_CONFIG_HOME=" + home.string()};
    auto run_program = [&] {
      if (auto s = span_of({TESSALINE_PROGRAM}, env, "Launching Desktop App window", "application state initialized"))
        program.push_back(*s);
    };
    auto run_bare = [&] {
      if (auto s = span_of({argv[0], "--bare"}, env, "launching", "initialized")) bare.push_back(*s);
    };
    if (i % 2 == 0) {
      run_program();
      run_bare();
    } else {
      run_bare();
      run_program();
    }
  }
  std::filesystem::remove_all(scratch);
  std::printf("window created -> first frame can start (fresh processes, alternating)\n");
  report("Tessaline", program);
  report("bare GLFW + ImGui", bare);
  return 0;
}
