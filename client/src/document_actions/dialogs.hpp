#pragma once
// The native file dialogs: zenity, started with an argument vector and never through a shell, so
// nothing in a title or a proposed name becomes a command.
#include "client/src/chrome/launch.hpp"
#include "client/src/document_actions/session.hpp"

namespace client::document_actions {

class ZenityDialogs final : public Dialogs {
 public:
  explicit ZenityDialogs(chrome::Launcher& launcher) : l_(launcher) {}
  std::optional<fs::path> open_file(const std::string& title, const std::string& filter_name,
                                    const std::vector<std::string>& extensions) override;
  // Several files chosen at once (none when cancelled).
  std::vector<fs::path> open_files(const std::string& title, const std::string& filter_name,
                                   const std::vector<std::string>& extensions);
  std::optional<fs::path> save_file(const std::string& title, const std::string& filter_name,
                                    const std::vector<std::string>& extensions,
                                    const std::string& proposed_name) override;
  std::optional<fs::path> pick_folder(const std::string& title) override;

 private:
  chrome::Launcher& l_;
};

// Several files from any dialogs: all that were chosen when they can pick several at once (the
// program's), else the one file they give.
std::vector<fs::path> open_files(Dialogs& dialogs, const std::string& title, const std::string& filter_name,
                                 const std::vector<std::string>& extensions);

// The paths of a multiple choice, one a line (the separator the dialog is given); empty lines and
// a missing answer give none.
std::vector<fs::path> chosen_paths(const std::optional<std::string>& output);

// "--file-filter=Name | *.a *.b"
std::string zenity_filter(const std::string& filter_name, const std::vector<std::string>& extensions);

}  // namespace client::document_actions
