#pragma once
// The front door of every export of a read score: the dialog's request and view, the page
// selection, file names, the cache of quality reports and the dispatch to the writers.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "score_reader/src/musicxml/quality.hpp"

namespace score_reader::musicxml {

// The identity of a read score: the lower-case SHA-256 of the PDF and whether it is a scan (all
// the export uses), with the PDF's producer words, its fonts' names and its page count.
struct ScoreFingerprint {
  std::string hash;
  bool scanned = false;
  std::string producer;
  std::vector<std::string> font_names;  // cleaned, sorted, distinct, at most 64
  std::uint32_t page_count = 0;
};

struct DialogRequest {
  std::optional<std::size_t> movement;
  std::optional<std::string> movement_name;
  std::string pages_text;
  uint16_t tempo_bpm = 80;
  ExportSourceLayer source_layer = ExportSourceLayer::WithManualEdits;
  bool split_movements = false;
  ExportFormat format = ExportFormat::MusicXml;
  ExportMode mode = ExportMode::StrictReject;
  uint8_t precision_percent = 95;
  friend bool operator==(const DialogRequest&, const DialogRequest&) = default;
};

struct DialogView {
  std::string summary;
  std::string export_label;
  std::string extension;
  std::string media_type;
  std::vector<std::string> movements;
  std::vector<LeftOutBar> left_out;
  std::vector<LeftOutBar> flagged;
  std::optional<std::string> warning;
  std::optional<std::string> pages_error;
  std::size_t bars = 0;
  std::size_t qualifying = 0;
  std::size_t page_count = 0;
  float qualifying_percent = 0;
  bool scanned = false;
  bool nothing_read = false;
  bool can_export = false;
  bool precision_applies = true;
  bool can_split_movements = false;
  uint8_t precision_percent = 95;
};

// A page selection: every page (no list), the 0-based pages in ascending order, or why the
// text was refused.
struct PageSelection {
  std::optional<std::vector<std::size_t>> pages;
  std::optional<std::string> error;
};
PageSelection parse_pages(std::string_view text, std::size_t page_count);

std::string clean(std::string_view text);
std::string title(std::string_view document_name);
std::string file_name_for(std::string_view document_name, ExportFormat format,
                          const std::optional<std::pair<std::size_t, std::string>>& movement);

MusicXmlExportOptions options_of(const DialogRequest& request, std::string_view document_name);
std::string file_name(const DialogRequest& request, std::string_view document_name);

// The bars of a reading the user confirmed, as keys of the report: every refused bar whose
// confirmation key ("owner|hash|page|staff|position|0.1.0") is in the set.
std::vector<BarKey> confirmed_bars(const Pages& pages, const ScoreFingerprint& fingerprint, std::string_view owner,
                                   const std::vector<std::string>& confirmed_keys);

// One transposed file: its bytes, its name, and how many of its bars qualify out of all.
struct TransposedExport {
  std::string bytes;
  std::string file_name;
  std::size_t qualifying = 0;
  std::size_t bars = 0;
};

// Exports readings already fixed and transposed by their caller (the user's fixes applied, the
// pages outside the selection left as they are): always "Flag and Annotate" at 95 %, the
// selection named by its 1-based pages. Fails with "Nothing exported: " and the error's text.
std::variant<TransposedExport, std::string> transposed_export_pages(
    Pages transposed, const ScoreFingerprint& fingerprint, const std::optional<std::vector<std::size_t>>& selection,
    ExportFormat format, std::string_view document_name, const Assembly& assembly = score_assembly());

class ExportSession {
 public:
  ExportSession(std::shared_ptr<const Pages> pages, std::shared_ptr<const ScoreFingerprint> fingerprint,
                ManualEdits edits, const Assembly& assembly = score_assembly());

  // What the dialog shows for a request; the same request gives the same view without any new
  // work, so a dialog redrawn every frame pays once.
  const DialogView& view(const DialogRequest& request);
  // The bytes of one file.
  Exported<std::string> export_file(const DialogRequest& request, std::string_view document_name);

  // The report for (layer, selection, lucky), from the cache of at most four.
  const ExportQualities& qualities(ExportSourceLayer layer, const std::optional<std::vector<std::size_t>>& selection,
                                   bool lucky);
  // How many reports were computed so far.
  std::size_t reports_computed() const { return computed_; }

 private:
  struct Entry {
    ExportSourceLayer layer;
    std::optional<std::vector<std::size_t>> selection;
    bool lucky;
    std::shared_ptr<const ExportQualities> report;
  };
  ManualEdits edits_;
  std::vector<Entry> reports_;
  std::shared_ptr<const Pages> pages_;
  std::shared_ptr<const ScoreFingerprint> fingerprint_;
  const Assembly* assembly_;
  std::optional<DialogRequest> viewed_;
  DialogView view_;
  std::size_t computed_ = 0;
};

}  // namespace score_reader::musicxml
