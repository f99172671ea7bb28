#include "client/src/crash/crash.hpp"

#include <backtrace.h>
#include <cxxabi.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <thread>

#include <fmt/format.h>

#include "client/src/api/conventions.hpp"
#include "client/src/sync/net_send_once.hpp"
#include "client/src/sync/net_thread.hpp"
#include "client/src/sync/room_session.hpp"
#include "shared/src/crash/crash.hpp"
#include "shared/src/platform/platform.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace client::crash {

namespace {

// The project's folder on the build machine, from this file's own path: reports name its files
// from "brimwold/" on, so that the path before it never leaves the machine.
std::string_view source_root() {
  constexpr std::string_view self = __FILE__;
  constexpr std::string_view tail = "client/src/crash/crash.cpp";
  if (self.size() >= tail.size() && self.substr(self.size() - tail.size()) == tail)
    return self.substr(0, self.size() - tail.size());
  return {};
}

// A file the compiler was given by a path relative to the build folder (as the compiler cache
// gives them, so that checkouts elsewhere share its objects) is named by that relative path, or
// through the build folder ("<root>build/../client/..."): the name is read from the build folder
// and made plain first.
std::string project_path(std::string_view file) {
  // The build names the checkout's folder so in the line tables already.
  if (std::string plain = std::filesystem::path(file).lexically_normal().string(); plain.rfind("brimwold/", 0) == 0)
    return plain;
  std::filesystem::path named(file);
#ifdef TESSALINE_CRASH_BUILD_DIR
  if (named.is_relative()) named = std::filesystem::path(TESSALINE_CRASH_BUILD_DIR) / named;
#endif
  const std::string plain = named.lexically_normal().string();
  const std::string_view root = source_root();
  if (!root.empty() && std::string_view(plain).substr(0, root.size()) == root)
    return "brimwold/" + plain.substr(root.size());
  return std::string(file);
}

struct UserSlot {
  std::shared_mutex mutex;
  std::string name = "Anonymous";
};
UserSlot& user_slot() {
  static UserSlot* slot = new UserSlot;  // never freed: a failing thread may read it at exit
  return *slot;
}

std::atomic<bool> g_sandboxed{false};
thread_local bool t_in_hook = false;
std::terminate_handler g_previous = nullptr;
backtrace_state* g_trace_state = nullptr;
std::string g_process_thread_name;  // what a thread started without a name inherits

void on_trace_error(void*, const char*, int) {}

backtrace_state* trace_state() {
  static backtrace_state* state = backtrace_create_state(nullptr, 1, on_trace_error, nullptr);
  return state;
}

std::string demangled(const char* name) {
  if (!name) return "<unknown>";
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && d ? std::string(d.get()) : std::string(name);
}

struct Frame {
  std::string symbol, file;
  int line = 0;
};

struct Capture {
  std::vector<Frame> frames;
};

void on_symbol(void* data, uintptr_t, const char* symname, uintptr_t, uintptr_t) {
  auto* name = static_cast<std::string*>(data);
  if (symname) *name = demangled(symname);
}

int on_frame(void* data, uintptr_t pc, const char* file, int line, const char* function) {
  auto* c = static_cast<Capture*>(data);
  Frame f;
  if (function) {
    f.symbol = demangled(function);
  } else {
    f.symbol = "<unknown>";
    backtrace_syminfo(trace_state(), pc, on_symbol, on_trace_error, &f.symbol);
  }
  if (file) {
    f.file = project_path(file);
    f.line = line;
  }
  c->frames.push_back(std::move(f));
  return c->frames.size() >= 128 ? 1 : 0;
}

bool capturing_code(const Frame& f) {
  return f.symbol.rfind("client::crash::", 0) == 0 || f.file.rfind("brimwold/client/src/crash/", 0) == 0 ||
         f.symbol.find("__cxxabiv1::") != std::string::npos || f.symbol == "std::terminate()";
}

std::vector<Frame> capture() {
  Capture c;
  if (trace_state()) backtrace_full(trace_state(), 0, on_frame, on_trace_error, &c);
  std::vector<Frame> kept;
  for (auto& f : c.frames)
    if (!capturing_code(f)) kept.push_back(std::move(f));
  return kept;
}

std::string render(const std::vector<Frame>& frames) {
  std::string out;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    out += fmt::format("{:4}: {}\n", i, frames[i].symbol);
    if (!frames[i].file.empty()) out += fmt::format("             at {}:{}:0\n", frames[i].file, frames[i].line);
  }
  return out;
}

// Where the failure happened: the first frame in the project's own sources (known where the build
// kept line tables; the column is not recorded, so it reads 0).
std::string location_of(const std::vector<Frame>& frames) {
  for (const auto& f : frames)
    if (f.file.rfind("brimwold/", 0) == 0) return fmt::format("{}:{}:0", f.file, f.line);
  return "<unknown>:0:0";
}

void crash_hook() {
  if (!t_in_hook) {
    t_in_hook = true;
    try {
      const std::string report = compose_report(std::current_exception());
      send_crash_report_blocking(crash_user(), report);
    } catch (...) {}
  }
  if (g_previous) g_previous();
  std::abort();
}

}  // namespace

void install_panic_hook() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_trace_state = trace_state();  // made now, not inside a failing thread
    char name[32] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) == 0) g_process_thread_name = name;
    user_slot();
    g_previous = std::set_terminate(crash_hook);
  });
}

std::string crash_user() {
  std::shared_lock lock(user_slot().mutex);
  return user_slot().name;
}

void set_crash_user(const std::string& name) {
  if (name.find_first_not_of(" \t\n\v\f\r") == std::string::npos) return;
  std::unique_lock lock(user_slot().mutex);
  user_slot().name = name;
}

void set_crash_sandboxed(bool sandboxed) { g_sandboxed.store(sandboxed); }
bool crash_reports_leave_machine() { return !g_sandboxed.load(); }

std::string current_thread_name() {
  if (static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid()) return "main";
  char name[32] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) == 0 && name[0] != '\0' && g_process_thread_name != name)
    return name;
  return "<unnamed>";
}

std::vector<uint8_t> encode_crash_report(const std::string& user, const std::string& report) {
  namespace rm = shared::room_messages;
  return rm::encode_message(rm::CrashReport{user, std::string(shared::platform::kPlatform), report});
}

namespace {

// The collaboration server's address, as the room connection takes it.
std::string crash_server_url() {
  return sync::crdt_server_url(
      [](const char* k) -> std::optional<std::string> {
        const char* v = std::getenv(k);
        return v ? std::optional<std::string>(v) : std::nullopt;
      },
      api::no_default_servers());
}

}  // namespace

void report_in_background(std::string text, std::string user, std::function<void()> repaint) {
  if (!crash_reports_leave_machine()) {
    std::fprintf(stderr, "[crash-report suppressed] %s\n", text.c_str());
    return;
  }
  const std::string url = crash_server_url();
  if (api::no_default_servers() && !api::is_test_safe_url(url)) return;
  namespace rm = shared::room_messages;
  sync::let_go(sync::spawn_network_thread(
      url, rm::CrashReport{std::move(user), std::string(shared::platform::kPlatform), std::move(text)}, std::move(repaint)));
}

std::string compose_report(const std::exception_ptr& failure) {
  const std::vector<Frame> frames = capture();
  // The message is redacted as well: what a failure says may name the user's files.
  return shared::crash::format_panic_report(
      shared::crash::sanitize_backtrace(shared::crash::panic_message(failure)),
      shared::crash::sanitize_location(location_of(frames)), current_thread_name(), shared::platform::kClientVersion,
      shared::platform::kPlatform, shared::crash::sanitize_backtrace(render(frames)));
}

void send_crash_report_blocking(std::string user, std::string report) {
  std::vector<uint8_t> bytes = encode_crash_report(user, report);
  const std::string url = crash_server_url();
  if (!crash_reports_leave_machine()) {
    std::fprintf(stderr, "[crash-report suppressed] %s\n", report.c_str());
    return;
  }
  if (api::no_default_servers() && !api::is_test_safe_url(url)) return;
  struct Done {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
  };
  auto done = std::make_shared<Done>();
  try {
    std::thread([done, url, bytes = std::move(bytes)] {
      sync::send_one_message(url, bytes, kSendLimit);
      std::lock_guard lock(done->mutex);
      done->done = true;
      done->cv.notify_all();
    }).detach();
  } catch (...) {
    return;  // no thread could be started: the report is not sent
  }
  std::unique_lock lock(done->mutex);
  done->cv.wait_for(lock, kSendLimit, [&] { return done->done; });
}

}  // namespace client::crash
