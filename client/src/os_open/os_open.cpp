#include "client/src/os_open/os_open.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "base/src/percent.hpp"
#include "base/src/text_space.hpp"
#include "base/src/utf8.hpp"
#include "shared/src/student_link/student_link.hpp"

namespace client::os_open {

void OpenQueue::set_context(platform::shell::RepaintHandle repaint) {
  std::call_once(context_once_, [&] {
    repaint_ = std::move(repaint);
    ready_.store(true, std::memory_order_release);
  });
}

void OpenQueue::wake() {
  // Set once and only read afterwards; before that, queued items wait for the first drain.
  if (ready_.load(std::memory_order_acquire)) repaint_->request_repaint();
}

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void OpenQueue::push(const std::string& path) {
  if (!is_regular_file(path)) return;
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    pending_.push_back(path);
  }
  wake();
}

std::vector<std::string> OpenQueue::drain() {
  std::lock_guard<std::mutex> lock(pending_mutex_);
  std::vector<std::string> out(pending_.begin(), pending_.end());
  pending_.clear();
  return out;
}

bool OpenQueue::push_join_link(std::string_view link) {
  if (!shared::student_link::parse_join_slug(link)) return false;
  // White space as the join-link test reads it: a no-break or ideographic space pasted at an end
  // goes too.
  const std::string_view trimmed = base::trim_unicode_space(link);
  {
    std::lock_guard<std::mutex> lock(links_mutex_);
    join_links_.emplace_back(trimmed);
  }
  wake();
  return true;
}

std::vector<std::string> OpenQueue::drain_join_links() {
  std::lock_guard<std::mutex> lock(links_mutex_);
  std::vector<std::string> out(join_links_.begin(), join_links_.end());
  join_links_.clear();
  return out;
}

void OpenQueue::ask_front() {
  front_asked_.store(true, std::memory_order_release);
  wake();
}

bool OpenQueue::take_front_ask() { return front_asked_.exchange(false, std::memory_order_acq_rel); }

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
