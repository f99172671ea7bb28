#include "client/src/os_open/os_open.hpp"

#include <sys/stat.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>

#include "base/src/percent.hpp"
#include "base/src/utf8.hpp"
#include "shared/src/student_link/student_link.hpp"

namespace client::os_open {

namespace {

struct Queues {
  std::mutex mutex;
  std::deque<std::string> pending;
  std::deque<std::string> join_links;
};

// Process-wide, created on first use and never freed.
Queues& queues() {
  static Queues* q = new Queues();
  return *q;
}

struct Context {
  std::once_flag once;
  std::optional<platform::shell::RepaintHandle> repaint;
  std::atomic<bool> ready{false};  // set once `repaint` holds its value
};

Context& context() {
  static Context* c = new Context();
  return *c;
}

void wake() {
  auto& c = context();
  // Set once and only read afterwards; before that, queued items wait for the first drain.
  if (c.ready.load(std::memory_order_acquire)) c.repaint->request_repaint();
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

void set_context(platform::shell::RepaintHandle repaint) {
  auto& c = context();
  std::call_once(c.once, [&] {
    c.repaint = std::move(repaint);
    c.ready.store(true, std::memory_order_release);
  });
}

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void push(const std::string& path) {
  if (!is_regular_file(path)) return;
  {
    std::lock_guard<std::mutex> lock(queues().mutex);
    queues().pending.push_back(path);
  }
  wake();
}

std::vector<std::string> drain() {
  std::lock_guard<std::mutex> lock(queues().mutex);
  std::vector<std::string> out(queues().pending.begin(), queues().pending.end());
  queues().pending.clear();
  return out;
}

bool push_join_link(std::string_view link) {
  if (!shared::student_link::parse_join_slug(link)) return false;
  std::size_t b = 0, e = link.size();
  while (b < e && is_space(link[b])) ++b;
  while (e > b && is_space(link[e - 1])) --e;
  {
    std::lock_guard<std::mutex> lock(queues().mutex);
    queues().join_links.emplace_back(link.substr(b, e - b));
  }
  wake();
  return true;
}

std::vector<std::string> drain_join_links() {
  std::lock_guard<std::mutex> lock(queues().mutex);
  std::vector<std::string> out(queues().join_links.begin(), queues().join_links.end());
  queues().join_links.clear();
  return out;
}

std::string percent_decode(std::string_view text) { return base::percent_decode(text); }

std::vector<std::string> file_args(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const auto& arg : args) {
    std::string text = base::utf8_lossy(arg);
    if (text.size() > 4 && text.rfind("-psn_", 0) == 0) continue;
    std::string candidate = arg;
    if (base::utf8_valid(arg) && arg.size() > 6 && arg.rfind("file://", 0) == 0) candidate = percent_decode(arg.substr(7));
    if (is_regular_file(candidate)) out.push_back(candidate);
  }
  return out;
}

std::vector<std::string> link_args(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const auto& arg : args) {
    if (arg.rfind("file://", 0) == 0 || arg.rfind("-psn_", 0) == 0) continue;
    if (arg.find("://") == std::string::npos) continue;
    out.push_back(arg);
  }
  return out;
}

}  // namespace client::os_open
