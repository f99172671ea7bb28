#pragma once
// The forScore import dialog's own record and its texts: what it shows in each step (reading
// the package, the preview with its choices, importing, the summary, the error), the options the
// choices make for the staging job, and the sentences it draws. Pure values; the window that
// draws them lives with the application.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/src/archives/forscore_import.hpp"
#include "client/src/archives/forscore_records.hpp"

namespace client::library {

namespace forscore_phase {
struct Inspecting {
  bool operator==(const Inspecting&) const = default;
};
struct Preview {
  bool operator==(const Preview&) const = default;
};
struct Importing {
  bool operator==(const Importing&) const = default;
};
struct Done {
  archives::ForscoreImportResult result;
  bool operator==(const Done&) const = default;
};
struct Failed {
  std::string text;
  bool operator==(const Failed&) const = default;
};
}  // namespace forscore_phase
using ForscorePhase = std::variant<forscore_phase::Inspecting, forscore_phase::Preview, forscore_phase::Importing,
                                   forscore_phase::Done, forscore_phase::Failed>;

struct ForscoreImportState {
  std::filesystem::path source;
  std::string name;
  std::string new_folder_name;
  std::string tags_text;
  std::filesystem::path imports_dir;
  std::vector<bool> expanded;
  std::optional<std::string> library_id;
  std::optional<std::string> folder;
  std::optional<std::filesystem::path> chosen_destination;
  ForscorePhase phase = forscore_phase::Inspecting{};
  std::optional<archives::ForscoreCollectionManifest> manifest;
  bool new_folder = false;
  bool create_setlist = true;

  static ForscoreImportState begin(std::filesystem::path source, std::filesystem::path imports_dir);
  // The inspection's answer: the collection (the preview follows) or an error sentence.
  void on_inspected(archives::ForscoreCollectionManifest collection);
  void on_failed(std::string text);
  // Where the PDFs go: the folder chosen with "Change…", else a folder named after the
  // collection inside the imports folder.
  std::filesystem::path destination() const;
  archives::ForscoreImportOptions options() const;
  // The import button is enabled: something to import and a name that is not blank.
  bool can_import() const;
};

// What one frame of the dialog asks of the application.
namespace forscore_action {
struct Cancel {
  bool operator==(const Cancel&) const = default;
};
struct Import {
  bool operator==(const Import&) const = default;
};
struct ChooseDestination {
  bool operator==(const ChooseDestination&) const = default;
};
struct PlaySetlist {
  std::string setlist_id;
  bool operator==(const PlaySetlist&) const = default;
};
struct ShowSetlist {
  std::string setlist_id;
  bool operator==(const ShowSetlist&) const = default;
};
struct ShowLibrary {
  bool operator==(const ShowLibrary&) const = default;
};
struct Close {
  bool operator==(const Close&) const = default;
};
}  // namespace forscore_action
using ForscoreDialogAction =
    std::variant<forscore_action::Cancel, forscore_action::Import, forscore_action::ChooseDestination,
                 forscore_action::PlaySetlist, forscore_action::ShowSetlist, forscore_action::ShowLibrary,
                 forscore_action::Close>;

// The action of the window's own close button in the phase shown.
ForscoreDialogAction close_button_action(const ForscorePhase& phase);

// Tags typed as "#jazz, real book;#live": cut at spaces, commas and semicolons, leading "#"
// removed, empty pieces dropped.
std::vector<std::string> parse_tags(std::string_view text);
namespace forscore_import_modal {
std::string done_message(const archives::ForscoreImportResult& result);
}  // namespace forscore_import_modal
std::vector<std::string> badges(const archives::ForscoreCollectionManifest& collection);
// "3–5", "4"; with the word "Page 3–5".
std::string pages_label(std::uint64_t first, std::uint64_t last, bool with_word);
std::string container_label(archives::ForscoreContainerType type);
// "1024 KB" below a mebibyte (rounded up), "1.0 MB" from there.
std::string size_label(std::uint64_t bytes);
std::string detected_line(const archives::ForscoreCollectionManifest& collection);
// The composer cell of a score row: its own composer, "Various" when only its bookmarks name one.
std::string composer_cell(const archives::ForscoreImportItem& item);
std::string import_button_label(const archives::ForscoreCollectionManifest& collection);
// "“Recital” with 2 pieces" under the Create Setlist chip, or the line saying it is off.
std::string setlist_line(const ForscoreImportState& state);

// The dialog in `slot` opened on `source` in place of any other, or closed.
void open_forscore(std::optional<ForscoreImportState>& slot, std::filesystem::path source,
                   std::filesystem::path imports_dir);
void close_forscore(std::optional<ForscoreImportState>& slot);

}  // namespace client::library
