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
