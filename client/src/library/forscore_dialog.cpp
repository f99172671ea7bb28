/*
 * Builds the state behind one forScore import and the sentences drawn from it. A state starts in
 * the inspecting phase; the inspection's answer fills the manifest and moves it to the preview,
 * while a failure replaces the phase with its text. The user's choices then sit in plain fields
 * until options turns them into the job's settings. The importing and done phases are not set
 * here, so the caller drives those steps. The text functions only read the state, manifest or
 * result passed to them.
 */
#include "client/src/library/forscore_dialog.hpp"

#include <fmt/format.h>

#include "shared/src/library/archive_import.hpp"

namespace client::library {

namespace fs = std::filesystem;

namespace {

// Strips ASCII white space only; text that is all blank gives an empty string, which the callers
// read as nothing typed.
std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n\f\v");
  return std::string(s.substr(first, last - first + 1));
}

const char* plural(std::uint64_t n, const char* one, const char* many) { return n == 1 ? one : many; }

}  // namespace

ForscoreImportState ForscoreImportState::begin(fs::path source, fs::path imports_dir) {
  ForscoreImportState s;
  s.source = std::move(source);
  s.imports_dir = std::move(imports_dir);
  return s;
}

void ForscoreImportState::on_inspected(archives::ForscoreCollectionManifest collection) {
  // The title and the item count are read before the collection is moved into manifest, since a
  // moved-from collection may no longer hold them.
  name = collection.title;
  // One flag for each item: a lone score starts unfolded, several start folded.
  expanded.assign(collection.items.size(), collection.items.size() == 1);
  manifest = std::move(collection);
  phase = forscore_phase::Preview{};
}

void ForscoreImportState::on_failed(std::string text) { phase = forscore_phase::Failed{std::move(text)}; }

fs::path ForscoreImportState::destination() const {
  if (chosen_destination) return *chosen_destination;
  // The result names a folder, so a .pdf ending is cut off: Recital.pdf becomes Recital. The loop
  // also takes off a doubled ending, and its size test keeps the subtraction from wrapping on
  // short names.
  std::string folder = shared::library::safe_pdf_name(name);
  while (folder.size() >= 4 && folder.compare(folder.size() - 4, 4, ".pdf") == 0) folder.resize(folder.size() - 4);
  return imports_dir / folder;
}

archives::ForscoreImportOptions ForscoreImportState::options() const {
  archives::ForscoreImportOptions o;
  o.name = trim(name);
  o.setlist_name = o.name;
  o.tags = parse_tags(tags_text);
  o.destination = destination();
  o.library_id = library_id;
  // While new_folder is set the typed name wins, even over a folder picked earlier; a blank one
  // leaves virtual_folder as the options were constructed.
  if (new_folder) {
    std::string typed = trim(new_folder_name);
    if (!typed.empty()) o.virtual_folder = std::move(typed);
  } else {
    o.virtual_folder = folder;
  }
  o.create_setlist = create_setlist;
  return o;
}

bool ForscoreImportState::can_import() const { return manifest && !manifest->items.empty() && !trim(name).empty(); }

ForscoreDialogAction close_button_action(const ForscorePhase& phase) {
  if (std::holds_alternative<forscore_phase::Done>(phase) || std::holds_alternative<forscore_phase::Failed>(phase))
    return forscore_action::Close{};
  return forscore_action::Cancel{};
}

std::vector<std::string> parse_tags(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // A start equal to the size is still a valid, empty piece, as after a final comma; the last
  // piece then puts start one past the size, which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(" ,;", start);
    if (end == std::string_view::npos) end = text.size();
    std::string piece = trim(text.substr(start, end - start));
    // A piece made of nothing but # has no first other character and becomes empty, so it is
    // dropped below like the gap between a comma and a space.
    const auto hashes = piece.find_first_not_of('#');
    piece = hashes == std::string::npos ? std::string() : piece.substr(hashes);
    if (!piece.empty()) out.push_back(std::move(piece));
    start = end + 1;
  }
  return out;
}

namespace forscore_import_modal {
// With two bookmarks, a setlist and one duplicate this reads: Imported “Recital” with 2 bookmarks
// & created a setlist! (1 score was already in your library.)
std::string done_message(const archives::ForscoreImportResult& r) {
  std::string out = fmt::format("Imported \u201c{}\u201d", r.name);
  if (r.bookmarks_added != 0)
    out += fmt::format(" with {} {}", r.bookmarks_added, plural(r.bookmarks_added, "bookmark", "bookmarks"));
  if (r.setlist_id) out += " & created a setlist";
  out += "!";
  if (r.duplicates != 0)
    out += fmt::format(" ({} {} already in your library.)", r.duplicates,
                       plural(r.duplicates, "score was", "scores were"));
  return out;
}
}  // namespace forscore_import_modal

std::vector<std::string> badges(const archives::ForscoreCollectionManifest& c) {
  std::vector<std::string> out{
      fmt::format("{} {}", c.items.size(), plural(c.items.size(), "Score", "Scores")),
      fmt::format("{} {}", c.total_pages, plural(c.total_pages, "Page", "Pages")),
      fmt::format("{} {}", c.total_bookmarks, plural(c.total_bookmarks, "Bookmark", "Bookmarks")),
  };
  if (auto key = c.common_key()) out.push_back(fmt::format("Key: {}", *key));
  return out;
}

std::string pages_label(std::uint64_t first, std::uint64_t last, bool with_word) {
  // A last page equal to or below the first gives the first page alone.
  std::string range = first < last ? fmt::format("{}\u2013{}", first, last) : fmt::format("{}", first);
  return with_word ? "Page " + range : range;
}

std::string container_label(archives::ForscoreContainerType type) {
  switch (type) {
    case archives::ForscoreContainerType::Score4sc: return "forScore Score Container (.4sc)";
    case archives::ForscoreContainerType::Setlist4ss: return "forScore Setlist (.4ss)";
    case archives::ForscoreContainerType::Archive4sb: return "forScore Archive (.4sb)";
    case archives::ForscoreContainerType::CsvIndexWithPdfs: return "forScore CSV Index";
    case archives::ForscoreContainerType::LoosePdfCollection: return "PDF Collection";
  }
  return "";
}

std::string size_label(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1'048'576;
  // Adding 1023 before the division rounds up, so a single byte shows as 1 KB and only an empty
  // file as 0 KB.
  if (bytes < kMiB) return fmt::format("{} KB", (bytes + 1023) / 1024);
  return fmt::format("{:.1f} MB", static_cast<double>(bytes) / static_cast<double>(kMiB));
}

std::string detected_line(const archives::ForscoreCollectionManifest& c) {
  return fmt::format("Detected: {} \u00b7 {} \u00b7 Source: {}", container_label(c.container), size_label(c.file_size),
                     c.file_name);
}

std::string composer_cell(const archives::ForscoreImportItem& item) {
  if (item.metadata.composer) return *item.metadata.composer;
  // One bookmark with a composer is enough for the general word, even when it is the only one
  // named.
  for (const auto& b : item.bookmarks)
    if (b.composer) return "Various";
  return "";
}

std::string import_button_label(const archives::ForscoreCollectionManifest& c) {
  return fmt::format("1-Click Import ({} {})", c.items.size(), plural(c.items.size(), "Score", "Scores"));
}

std::string setlist_line(const ForscoreImportState& s) {
  if (!s.create_setlist) return "Off: the scores go in the library only";
  // Counts the manifest's setlist entries, not its scores, and gives zero before a manifest has
  // arrived.
  const std::size_t n = s.manifest ? s.manifest->setlist.size() : 0;
  return fmt::format("\u201c{}\u201d with {} {}", trim(s.name), n, plural(n, "piece", "pieces"));
}

void open_forscore(std::optional<ForscoreImportState>& slot, fs::path source, fs::path imports_dir) {
  slot = ForscoreImportState::begin(std::move(source), std::move(imports_dir));
}

void close_forscore(std::optional<ForscoreImportState>& slot) { slot.reset(); }

}  // namespace client::library
