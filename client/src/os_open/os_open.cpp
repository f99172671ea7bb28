#include "client/src/os_open/os_open.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <optional>

#include "base/src/percent.hpp"
#include "base/src/text_space.hpp"
#include "base/src/utf8.hpp"
#include "shared/src/student_link/student_link.hpp"

namespace client::os_open {

namespace {

// A value of the process, made on first use and never freed: it outlives every thread that may
// still push into it while the process ends.
template <class T>
class Lazy {
 public:
  constexpr Lazy() = default;
  T& get() {
    std::call_once(once_, [this] { value_ = new T(); });
    return *value_;
  }

 private:
  std::once_flag once_;
  T* value_ = nullptr;
};

struct Queue {
  std::mutex mutex;
  std::deque<std::string> items;
};

// The context used only to ask for a frame: set once, read afterwards.
struct Context {
  std::once_flag once;
  std::optional<platform::shell::RepaintHandle> repaint;
  std::atomic<bool> ready{false};  // set once `repaint` holds its value
};

Lazy<Queue> PENDING;
Lazy<Queue> JOIN_LINKS;
Lazy<Context> CTX;
std::atomic<bool> front_asked{false};

void wake() {
  // Before the context is set, queued items wait for the first drain.
  Context& ctx = CTX.get();
  if (ctx.ready.load(std::memory_order_acquire)) ctx.repaint->request_repaint();
}

void append(Queue& q, std::string item) {
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.items.push_back(std::move(item));
  }
  wake();  // after the lock is released
}

std::vector<std::string> take_all(Queue& q) {
  std::lock_guard<std::mutex> lock(q.mutex);
  std::vector<std::string> out(std::make_move_iterator(q.items.begin()), std::make_move_iterator(q.items.end()));
  q.items.clear();
  return out;
}

}  // namespace

void set_context(platform::shell::RepaintHandle repaint) {
  Context& ctx = CTX.get();
  std::call_once(ctx.once, [&] {
    ctx.repaint = std::move(repaint);
    ctx.ready.store(true, std::memory_order_release);
  });
}

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void push(const std::string& path, Batch* batch) {
  if (!is_regular_file(path)) return;
  if (batch) batch->files.push_back(path);
  append(PENDING.get(), path);
}

std::vector<std::string> drain() { return take_all(PENDING.get()); }

bool push_join_link(std::string_view link, Batch* batch) {
  if (!shared::student_link::parse_join_slug(link)) return false;
  // White space as the join-link test reads it: a no-break or ideographic space pasted at an end
  // goes too.
  std::string kept(base::trim_unicode_space(link));
  if (batch) batch->links.push_back(kept);
  append(JOIN_LINKS.get(), std::move(kept));
  return true;
}

std::vector<std::string> drain_join_links() { return take_all(JOIN_LINKS.get()); }

namespace {

// The batch's items in one queue: looked for, or taken out (each once, the newest first); whether
// any was there.
bool find_in(Queue& q, const std::vector<std::string>& items, bool take) {
  std::lock_guard<std::mutex> lock(q.mutex);
  bool found = false;
  for (const std::string& item : items) {
    const auto at = std::find(q.items.rbegin(), q.items.rend(), item);
    if (at == q.items.rend()) continue;
    found = true;
    if (!take) return true;
    q.items.erase(std::next(at).base());
  }
  return found;
}

}  // namespace

bool waiting(const Batch& batch) {
  return find_in(PENDING.get(), batch.files, false) || find_in(JOIN_LINKS.get(), batch.links, false);
}

bool withdraw(const Batch& batch) {
  const bool files = find_in(PENDING.get(), batch.files, true);
  const bool links = find_in(JOIN_LINKS.get(), batch.links, true);
  return files || links;
}

void ask_front() {
  front_asked.store(true, std::memory_order_release);
  wake();
}

bool take_front_ask() { return front_asked.exchange(false, std::memory_order_acq_rel); }

std::string percent_decode(std::string_view text) { return base::percent_decode(text); }

namespace {

// What an argument names on disk: none for the "-psn_" argument macOS adds; a "file://" URL
// decoded to its path.
std::optional<std::string> path_of_arg(const std::string& arg) {
  std::string text = base::utf8_lossy(arg);
  if (text.size() > 4 && text.rfind("-psn_", 0) == 0) return std::nullopt;
  if (base::utf8_valid(arg) && arg.size() > 6 && arg.rfind("file://", 0) == 0) return percent_decode(arg.substr(7));
  return arg;
}

}  // namespace

std::vector<std::string> file_args(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const auto& arg : args) {
    const auto candidate = path_of_arg(arg);
    if (candidate && is_regular_file(*candidate)) out.push_back(*candidate);
  }
  return out;
}

namespace {

bool is_link_arg(const std::string& arg) {
  if (arg.rfind("file://", 0) == 0 || arg.rfind("-psn_", 0) == 0) return false;
  return arg.find("://") != std::string::npos;
}

// The path a second start hands over for a file argument: a file URL even when nothing is there
// (the window names it, then drops it); a plain argument that names nothing is left behind.
std::optional<std::string> handed_path(const std::string& arg) {
  const auto candidate = path_of_arg(arg);
  if (!candidate || candidate->empty()) return std::nullopt;
  struct stat st {};
  if (arg.rfind("file://", 0) != 0 && ::stat(candidate->c_str(), &st) != 0) return std::nullopt;
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(*candidate, ec);
  return ec ? *candidate : absolute.string();
}

}  // namespace

std::vector<HandedArg> handed_args(const std::vector<std::string>& args) {
  std::vector<HandedArg> out;
  for (const auto& arg : args) {
    if (is_link_arg(arg))
      out.push_back({HandedArg::Kind::Link, arg});
    else if (auto path = handed_path(arg))
      out.push_back({HandedArg::Kind::File, std::move(*path)});
  }
  return out;
}

std::vector<std::string> link_args(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const auto& arg : args)
    if (is_link_arg(arg)) out.push_back(arg);
  return out;
}

}  // namespace client::os_open
