// The export of transposed pages, through a session of their own (session.hpp).
#include <fmt/format.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "score_reader/src/musicxml/session.hpp"

namespace score_reader::musicxml {

// Wraps pages the caller has already transposed in a session of their own, without manual edits,
// and runs one fixed request through it. The counts come from the view and the bytes from the
// export; both use that same request, so the counts belong to the file returned.
std::variant<TransposedExport, std::string> transposed_export_pages(
    Pages transposed, const ScoreFingerprint& fingerprint, const std::optional<std::vector<std::size_t>>& selection,
    ExportFormat format, std::string_view document_name, const Assembly& assembly) {
  ExportSession session(std::make_shared<const Pages>(std::move(transposed)),
                        std::make_shared<const ScoreFingerprint>(fingerprint), {}, assembly);
  DialogRequest r;
  if (selection) {
    std::vector<std::size_t> shown;
    // The session parses its pages from 1-based text, so the 0-based pages 0 and 2 become "1, 3".
    for (std::size_t p : *selection) shown.push_back(p + 1);
    r.pages_text = fmt::format("{}", fmt::join(shown, ", "));
  }
  r.tempo_bpm = 80;
  r.source_layer = ExportSourceLayer::WithManualEdits;
  r.format = format;
  r.mode = ExportMode::FlagAndAnnotate;
  r.precision_percent = 95;
  const DialogView& v = session.view(r);
  // Copied as plain numbers, since v only refers to the view inside the session.
  std::size_t qualifying = v.qualifying, bars = v.bars;
  auto bytes = session.export_file(r, document_name);
  if (bytes.index() == 1) return fmt::format("Nothing exported: {}", std::get<1>(bytes).text());
  return TransposedExport{std::move(std::get<0>(bytes)), file_name_for(document_name, format, std::nullopt), qualifying,
                          bars};
}

}  // namespace score_reader::musicxml
