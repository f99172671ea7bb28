#include "client/src/document_actions/dialogs.hpp"

namespace client::document_actions {

std::string zenity_filter(const std::string& filter_name, const std::vector<std::string>& extensions) {
  std::string f = "--file-filter=" + filter_name + " |";
  for (const auto& e : extensions) f += " *." + e;
  return f;
}

std::optional<fs::path> ZenityDialogs::open_file(const std::string& title, const std::string& filter_name,
                                                 const std::vector<std::string>& extensions) {
  std::vector<std::string> argv = {"zenity", "--file-selection"};
  if (!title.empty()) argv.push_back("--title=" + title);
  if (!extensions.empty()) argv.push_back(zenity_filter(filter_name, extensions));
  return chrome::chosen_path(l_.run(argv));
}

// One path a line: a file name may hold the dialog's default separator "|", hardly a line break.
std::vector<fs::path> ZenityDialogs::open_files(const std::string& title, const std::string& filter_name,
                                                const std::vector<std::string>& extensions) {
  std::vector<std::string> argv = {"zenity", "--file-selection", "--multiple", "--separator=\n"};
  if (!title.empty()) argv.push_back("--title=" + title);
  if (!extensions.empty()) argv.push_back(zenity_filter(filter_name, extensions));
  return chosen_paths(l_.run(argv));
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
  return chrome::chosen_path(l_.run(argv));
}

std::optional<fs::path> ZenityDialogs::pick_folder(const std::string& title) {
  std::vector<std::string> argv = {"zenity", "--file-selection", "--directory"};
  if (!title.empty()) argv.push_back("--title=" + title);
  return chrome::chosen_path(l_.run(argv));
}

}  // namespace client::document_actions
