// The export dialog's view of a request and the export it asks for (session.hpp).
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "score_reader/src/musicxml/mxl.hpp"
#include "score_reader/src/musicxml/session.hpp"

namespace score_reader::musicxml {

namespace {

// Turns a dialog request into the texts, counts and flags the dialog shows, and into the bytes of
// a file. Both paths parse the page text and fetch their report through qualities(), so a view and
// an export with the same layer, selection and mode rest on the same figures. The view is kept
// with its request and handed out again while the request stays equal, whereas the bytes are built
// anew on each call.
std::string one_decimal(float v) { return fmt::format("{:.1f}", v); }

// Looks at the whole document, not the selection, which lets callers tell an empty selection from
// an empty document.
bool has_bars(const Pages& pages) {
  return std::any_of(pages.begin(), pages.end(), [](const notation::PageNotation& p) { return !p.measures.empty(); });
}

// The places named one by one up to a handful, then counted.
std::string unwritable_words(const AssemblyFailure& f) {
  if (f.places.empty()) return "The reader found music, but " + f.reason + ".";
  constexpr std::size_t shown = 5;
  std::string out = fmt::format("The reader found music, but the score cannot be written ({} places): ", f.places.size());
  // With 7 places the first five are joined by "; " and the tail reads "; and 2 more"; with
  // exactly 5 there is no tail.
  for (std::size_t k = 0; k < f.places.size() && k < shown; ++k) out += (k ? "; " : "") + f.places[k];
  if (f.places.size() > shown) out += fmt::format("; and {} more", f.places.size() - shown);
  return out + ".";
}

}  // namespace

// The reference is to a member of the session, so a later call with a different request changes
// what it shows.
const DialogView& ExportSession::view(const DialogRequest& request) {
  if (viewed_ && *viewed_ == request) return view_;
  DialogView v;
  PrecisionSetting precision = PrecisionSetting::from_percent(request.precision_percent);
  PageSelection sel = parse_pages(request.pages_text, pages_->size());
  if (sel.error) {
    // A refused page text does not empty the dialog: the counts fall back to every page, while
    // pages_error keeps can_export false.
    v.pages_error = sel.error;
    sel.pages.reset();
  }
  bool lucky = request.mode == ExportMode::FeelLucky;
  const ExportQualities& report = qualities(request.source_layer, sel.pages, lucky);
  BarTally t = lucky ? report.lucky_tally() : report.tally(precision.percent);
  v.bars = t.bars;
  v.qualifying = t.qualifying;
  v.qualifying_percent = t.percent;
  v.scanned = t.scanned;
  if (!v.scanned) {
    v.left_out = left_out(*pages_, report, precision.percent, lucky);
    v.flagged = flagged_rows(*pages_, report, options_of(request, ""));
  }
  for (auto& m : movements(report)) v.movements.push_back(m.value_or(""));
  if (v.scanned) {
    v.summary =
        "Scanned Document Notice: This sheet music is a scanned raster image. Tessaline's high-precision recognition "
        "engine converts digital vector scores. Scanned bitmap PDFs cannot be converted to MusicXML or MIDI without "
        "errors or hallucinations at this time. Tip: For best results, use digital vector sheet music from IMSLP, "
        "LilyPond, MuseScore, or music publishers.";
    v.export_label = "Scanned PDF (Export Unavailable)";
  } else if (v.bars == 0) {
    v.export_label = "Nothing to Export";
    if (report.unwritable) {
      // The reader found music, but its staves could not be lined up into a score: say where.
      v.summary = unwritable_words(*report.unwritable);
    } else if (sel.pages && has_bars(*pages_)) {
      // The selection is what holds nothing, not the document.
      v.summary = "The selected pages hold no music to export.";
    } else {
      v.summary = "The reader found no music in this document to export.";
      v.nothing_read = true;
    }
  } else {
    v.export_label = "Export";
    // The first reason that fits is the one shown, and any warning blocks the export. The strict
    // test compares whole numbers, so nothing is rounded: at 95%, 18 of 20 bars give 1800 < 1900
    // and warn, while 19 of 20 give 1900 and pass.
    if (lucky && v.qualifying == 0)
      v.warning = "The reader made nothing of any bar.";
    else if (v.qualifying == 0)
      v.warning = fmt::format("No bar qualifies at {}% precision.", precision.percent);
    else if (request.mode == ExportMode::StrictReject && v.qualifying * 100 < v.bars * precision.percent)
      v.warning = fmt::format("{}: {}% of bars qualify, under the {}% asked. Lower the precision, or choose {}.",
                              display_name(ExportMode::StrictReject), one_decimal(v.qualifying_percent),
                              precision.percent, display_name(ExportMode::FlagAndAnnotate));
    if (lucky)
      v.summary = fmt::format("{}: {} of {} bars written ({}%)", display_name(ExportMode::FeelLucky), v.qualifying,
                              v.bars, one_decimal(v.qualifying_percent));
    else
      v.summary = fmt::format("At {}% precision: {} of {} bars exported ({}%)", precision.percent, v.qualifying, v.bars,
                              one_decimal(v.qualifying_percent));
    // Set in this branch alone, so a scan or an empty result keeps the default of false.
    v.can_export = !v.warning && !v.pages_error;
  }
  v.extension = std::string(extension_of(request.format));
  v.media_type = std::string(media_type_of(request.format));
  v.precision_applies = !lucky;
  v.can_split_movements = v.movements.size() > 1 && request.format != ExportFormat::Midi;
  v.page_count = pages_->size();
  v.precision_percent = precision.percent;
  // Stored only once the view is complete, so an exception while building it leaves the earlier
  // request and view paired.
  viewed_ = request;
  view_ = std::move(v);
  return view_;
}

Exported<std::string> ExportSession::export_file(const DialogRequest& request, std::string_view document_name) {
  MusicXmlExportOptions o = options_of(request, document_name);
  PageSelection sel = parse_pages(request.pages_text, pages_->size());
  // Unlike the view, the export does not fall back to every page when the text is refused.
  if (sel.error) return ExportError{ExportError::Kind::NothingQualifies, {}, {}, *sel.error};
  const ExportQualities& report = qualities(request.source_layer, sel.pages, request.mode == ExportMode::FeelLucky);
  // Only a selection without bars in a document that has some is answered here; scans and empty
  // documents go on to the writers.
  if (sel.pages && report.tiers.empty() && !report.scanned && has_bars(*pages_))
    return ExportError{ExportError::Kind::NothingQualifies, {}, {}, "the selected pages hold no bar"};
  switch (request.format) {
    case ExportFormat::Midi: {
      auto m = export_midi(report, o);
      if (m.index() == 1) return std::get<1>(m);
      return std::string(std::get<0>(m).begin(), std::get<0>(m).end());
    }
    case ExportFormat::MusicXml:
    case ExportFormat::Mxl: {
      auto s = export_selected(report, o);
      if (s.index() == 1) return std::get<1>(s);
      std::string& text = std::get<0>(s).musicxml;
      // The text is handed on as it was written, never copied.
      if (request.format == ExportFormat::MusicXml) return std::move(text);
      // The score inside the package is named after the document's title, not after the packed
      // file.
      auto packed = mxl::container(title(document_name) + ".musicxml", text);
      return std::string(packed.begin(), packed.end());
    }
  }
  // Reached only when the format holds none of the three values above.
  return ExportError::nothing();
}

}  // namespace score_reader::musicxml
