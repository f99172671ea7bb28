#include "client/src/document_actions/dialogs.hpp"

#include <algorithm>
#include <string_view>

#include "base/src/ascii.hpp"

namespace client::document_actions {

namespace {

std::string not_shown(const std::string& why) { return "The file dialog could not open: " + why + "."; }

}  // namespace

ZenityDialogs::~ZenityDialogs() {
  if (open_) l_.stop_asking();
  workers_.join();
}

std::function<void()> ZenityDialogs::resume_with(std::function<void()> again) {
  return std::exchange(again_, std::move(again));
}

std::optional<std::string> ZenityDialogs::ask(const std::vector<std::string>& argv) {
  if (replaying_)
    for (const auto& [asked, output] : chosen_)
      if (asked == argv) return output;
  if (open_) return std::nullopt;
  if (!again_) {
    Answer answer = l_.ask(argv);
    if (!answer) {
      problem_ = not_shown(answer.error());
      return std::nullopt;
    }
    return std::move(*answer);
  }
  auto [tx, rx] = base::channel<Answer>();
  workers_.spawn([tx = std::move(tx), argv, &l = l_]() mutable { (void)tx.send(l.ask(argv)); });
  open_ = Open{argv, again_, std::move(rx)};
  return std::nullopt;
}

DialogNews ZenityDialogs::poll() {
  DialogNews news;
  news.problem = std::exchange(problem_, std::nullopt);
  if (!open_) return news;
  auto got = open_->answer.try_recv();
  if (got.is_empty()) return news;
  Open done = std::move(*open_);
  open_.reset();
  news.answered = true;
  std::vector<std::pair<std::vector<std::string>, std::string>> before_this = std::move(chosen_);
  chosen_.clear();
  if (!got.has_value()) {
    news.problem = "The file dialog ended without an answer.";
    return news;
  }
  Answer answer = std::move(got).value();
  if (!answer) {
    news.problem = not_shown(answer.error());
    return news;
  }
  // Cancelled: the command took that way already, unless it waited for the answer; then it sees
  // the question cancelled (no path) when carried out again.
  if (!*answer && !done.again_when_cancelled) return news;
  chosen_ = std::move(before_this);
  chosen_.emplace_back(done.argv, std::move(*answer).value_or(std::string()));
  const std::function<void()> before = std::exchange(again_, done.again);
  replaying_ = true;
  done.again();
  replaying_ = false;
  again_ = before;
  // A command that asks a further question is carried out again once more, with every choice
  // made for it so far; the choices go when it asks nothing more.
  if (!open_) chosen_.clear();
  if (problem_) news.problem = std::exchange(problem_, std::nullopt);
  return news;
}

namespace {

// The pattern of one extension in either letter case ("pdf" gives "*.[pP][dD][fF]"): the dialog
// matches its patterns with the case as written, and a file's extension names its kind whatever
// its case (a camera's "IMG_0412.JPG" is a picture as much as "scan.jpg").
std::string any_case_pattern(std::string_view extension) {
  std::string p = "*.";
  for (const char c : extension) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
      p += c;
      continue;
    }
    p += '[';
    p += static_cast<char>(c | 0x20);
    p += static_cast<char>(c & ~0x20);
    p += ']';
  }
  return p;
}

}  // namespace

std::string zenity_filter(const std::string& filter_name, const std::vector<std::string>& extensions) {
  std::string f = "--file-filter=" + filter_name + " |";
  std::vector<std::string> taken;
  for (const auto& e : extensions) {
    // "pdf" and "PDF" are one pattern.
    std::string key = base::ascii_lower(e);
    if (std::find(taken.begin(), taken.end(), key) != taken.end()) continue;
    taken.push_back(std::move(key));
    f += " " + any_case_pattern(e);
  }
  return f;
}

std::optional<fs::path> ZenityDialogs::open_file(const std::string& title, const std::string& filter_name,
                                                 const std::vector<std::string>& extensions) {
  std::vector<std::string> argv = {"zenity", "--file-selection"};
  if (!title.empty()) argv.push_back("--title=" + title);
  if (!extensions.empty()) argv.push_back(zenity_filter(filter_name, extensions));
  return ui::chrome::chosen_path(ask(argv));
}

// One path a line: a file name may hold the dialog's default separator "|", hardly a line break.
std::vector<fs::path> ZenityDialogs::open_files(const std::string& title, const std::string& filter_name,
                                                const std::vector<std::string>& extensions) {
  std::vector<std::string> argv = {"zenity", "--file-selection", "--multiple", "--separator=\n"};
  if (!title.empty()) argv.push_back("--title=" + title);
  if (!extensions.empty()) argv.push_back(zenity_filter(filter_name, extensions));
  return chosen_paths(ask(argv));
}

std::vector<fs::path> open_files(Dialogs& dialogs, const std::string& title, const std::string& filter_name,
                                 const std::vector<std::string>& extensions) {
  if (auto* zenity = dynamic_cast<ZenityDialogs*>(&dialogs)) return zenity->open_files(title, filter_name, extensions);
  std::vector<fs::path> out;
  if (auto p = dialogs.open_file(title, filter_name, extensions)) out.push_back(std::move(*p));
  return out;
}

std::vector<fs::path> chosen_paths(const std::optional<std::string>& output) {
  std::vector<fs::path> out;
  if (!output) return out;
  std::string_view rest = *output;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) out.emplace_back(std::string(line));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return out;
}

std::optional<fs::path> ZenityDialogs::save_file(const std::string& title, const std::string& filter_name,
                                                 const std::vector<std::string>& extensions,
                                                 const std::string& proposed_name) {
  std::vector<std::string> argv = {"zenity", "--file-selection", "--save", "--confirm-overwrite"};
  if (!title.empty()) argv.push_back("--title=" + title);
  if (!proposed_name.empty()) argv.push_back("--filename=" + proposed_name);
  if (!extensions.empty()) argv.push_back(zenity_filter(filter_name, extensions));
  return ui::chrome::chosen_path(ask(argv));
}

std::optional<fs::path> ZenityDialogs::pick_folder(const std::string& title) {
  std::vector<std::string> argv = {"zenity", "--file-selection", "--directory"};
  if (!title.empty()) argv.push_back("--title=" + title);
  return ui::chrome::chosen_path(ask(argv));
}

}  // namespace client::document_actions
