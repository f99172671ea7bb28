#pragma once
// The native file dialogs: zenity, started with an argument vector and never through a shell, so
// nothing in a title or a proposed name becomes a command. They run beside the frame loop.
#include <functional>
#include <utility>

#include "base/src/channel.hpp"
#include "base/src/workers.hpp"
#include "client/src/ui/chrome/launch.hpp"
#include "client/src/document_actions/session.hpp"

namespace client::document_actions {

// A dialog does not hold up the frames. Asked with a way to resume the command that asks (set by
// `ResumeWith` around it), a question starts the dialog on a thread of its own and the command
// sees no answer yet, as when the user cancels; when the user has chosen, `poll` carries out the
// command again, and the same question asked then gets the choice at once (a command that asks
// one question after another gets every choice made for it). A dialog the user cancels leaves it
// at that, unless the command waits for the answer (`again_when_cancelled`): it is carried out
// again with the question cancelled. While a dialog is open a further question gets no answer
// and opens nothing. Asked without a way to resume, the dialog is waited for.
class ZenityDialogs final : public Dialogs {
 public:
  explicit ZenityDialogs(ui::chrome::Launcher& launcher) : l_(launcher) {}
  // Closes a dialog still open and waits for its thread.
  ~ZenityDialogs() override;
  ZenityDialogs(const ZenityDialogs&) = delete;
  ZenityDialogs& operator=(const ZenityDialogs&) = delete;

  std::optional<fs::path> open_file(const std::string& title, const std::string& filter_name,
                                    const std::vector<std::string>& extensions) override;
  // Several files chosen at once (none when cancelled).
  std::vector<fs::path> open_files(const std::string& title, const std::string& filter_name,
                                   const std::vector<std::string>& extensions);
  std::optional<fs::path> save_file(const std::string& title, const std::string& filter_name,
                                    const std::vector<std::string>& extensions,
                                    const std::string& proposed_name) override;
  std::optional<fs::path> pick_folder(const std::string& title) override;

  std::function<void()> resume_with(std::function<void()> again) override;
  DialogNews poll() override;
  bool dialog_open() const override { return open_.has_value(); }
  void again_when_cancelled() override {
    if (open_) open_->again_when_cancelled = true;
  }

 private:
  // The dialog's output for the question `argv`, when there is one now.
  std::optional<std::string> ask(const std::vector<std::string>& argv);

  using Answer = base::Result<std::optional<std::string>>;
  struct Open {
    std::vector<std::string> argv;
    std::function<void()> again;
    base::Receiver<Answer> answer;
    bool again_when_cancelled = false;
  };
  ui::chrome::Launcher& l_;
  std::function<void()> again_;
  std::optional<Open> open_;
  // The choices made for the command being carried out again, by question.
  std::vector<std::pair<std::vector<std::string>, std::string>> chosen_;
  bool replaying_ = false;
  std::optional<std::string> problem_;
  // The dialogs' threads. Last, so that they end before the rest goes.
  base::Workers workers_;
};

// Several files from any dialogs: all that were chosen when they can pick several at once (the
// program's), else the one file they give.
std::vector<fs::path> open_files(Dialogs& dialogs, const std::string& title, const std::string& filter_name,
                                 const std::vector<std::string>& extensions);

// The paths of a multiple choice, one a line (the separator the dialog is given); empty lines and
// a missing answer give none.
std::vector<fs::path> chosen_paths(const std::optional<std::string>& output);

// "--file-filter=Name | *.[aA] *.[bB]": each extension once, matched in either letter case.
std::string zenity_filter(const std::string& filter_name, const std::vector<std::string>& extensions);

}  // namespace client::document_actions
