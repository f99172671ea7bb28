#pragma once
// Showing the printed score in another key: the state kept in step with the open PDF, its reading
// and the corrections; transposed pages drawn once per page and interval; the page choice; and
// the exported PDF and MusicXML files. The transposing itself is the score transposition's
// (`TransposeEngine`).
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "client/src/document_actions/session.hpp"
#include "score_reader/src/musicxml/assembly.hpp"
#include "score_reader/src/musicxml/export_format.hpp"
#include "score_reader/src/musicxml/session.hpp"
#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/staff_marks/transposition.hpp"
#include "shared/src/bar_fixer/session.hpp"
#include "shared/src/score_patch/score_patch.hpp"
#include "shared/src/score_transpose/file.hpp"
#include "shared/src/score_transpose/fixed.hpp"
#include "shared/src/score_transpose/pages.hpp"
#include "shared/src/score_transpose/print.hpp"
#include "shared/src/score_transpose/texts.hpp"
#include "shared/src/score_transpose/transposed.hpp"


namespace client::document_actions {

// All pages, or a sorted set of zero-based page indices; the texts the window and the exports show.
using shared::score_transpose::PageSelection;
using shared::score_transpose::PagesError;
using shared::transposition_session::export_stem;
using shared::transposition_session::interval_name;
using shared::transposition_session::semitones_label;

// The chosen transposition: a signed semitone count, and whether the key six fifths away is
// spelled with flats.
using score_reader::transposition::TranspositionInterval;

// One transposed page as the canvas paints it: its `tints` are the bars left as printed; the
// measured line weights of a printed page; the page readings with the corrections applied.
using TransposedPage = shared::score_transpose::TransposedPage;
using PagePrint = shared::score_transpose::PagePrint;
using FixedScore = shared::score_transpose::FixedScore;
using Pages = std::vector<score_reader::notation::PageNotation>;

// The score's reading as the rest of the application hands it: its shared page readings (a new
// shared list is a new reading), the page count, whether the music of a bar was read, and the
// score's fingerprint (its SHA-256, which the bar fixer's confirmations name, its producer, fonts
// and whether it is scanned). There is none until the whole score is read.
struct Reading {
  std::size_t page_count = 0;
  bool any_bar_read = false;
  std::shared_ptr<const Pages> pages;
  std::shared_ptr<const score_reader::musicxml::ScoreFingerprint> fingerprint;
};

// The user's corrections as they are stored: the score's bar-fix patches, and the bar fixer's word
// with the bars and notes confirmed in it.
struct StoredCorrections {
  // The document's list itself, shared: the frame asks for the corrections every frame.
  std::shared_ptr<const std::vector<shared::score_patch::ScorePatch>> patches;
  shared::bar_fixer::Word word;
};

// The corrections the fixed score is built from: the bar-fix patches followed by the notes the
// user confirmed were heard in refused bars, and the bars the user confirmed.
struct TranspositionFixes {
  std::vector<shared::score_patch::ScorePatch> patches;
  std::vector<score_reader::musicxml::BarKey> confirmations;
};
// Those corrections over a reading (two empty lists without one).
TranspositionFixes transposition_fixes_of(const Reading* reading, const StoredCorrections& stored);

// The score transposition's own work, which these commands call: each is the transposition
// library's, and a test may stand in for one.
class TransposeEngine {
 public:
  virtual ~TransposeEngine() = default;
  virtual FixedScore fixed_score(std::shared_ptr<const Pages> pages, const TranspositionFixes& fixes);
  // The PDF opened for measuring page prints, opened into `score_pdf` from `pdf` on first need (a
  // failed opening leaves it closed, to be tried again); a page's print measured on it, none when
  // it cannot be opened or has no such page.
  virtual std::optional<PagePrint> measure_page(std::optional<score_reader::pdf::ScorePdf>& score_pdf,
                                                const base::SharedBytes& pdf, std::size_t page);
  virtual TransposedPage transpose_page_with(const score_reader::notation::PageNotation& reading,
                                             const PagePrint& print, bool flats, std::int8_t semitones,
                                             const shared::score_transpose::PageFixes& fixes);
  // The chosen pages drawn in their new key.
  virtual base::Result<Bytes> exported_pages(std::span<const std::uint8_t> pdf, const FixedScore& fixed,
                                             TranspositionInterval interval, const PageSelection& pages);
  // The key printed at the first bar read that carries one, in fifths (negative: flats); none
  // when no bar read carries a key (or the first one gives no key signature).
  virtual std::optional<std::int8_t> printed_key(const Pages& pages);
  // The name of the printed key moved by the interval ("D major / B minor"), none without one.
  virtual std::optional<std::string> transposed_key_name(const Pages& pages, TranspositionInterval interval);
  // The chosen pages of the reading, with the corrections applied and moved by the interval, as
  // MusicXML or compressed MusicXML: the file name, bytes, bars written and bars considered; or
  // an error text.
  struct MusicXmlFile {
    std::string file_name;
    Bytes bytes;
    std::size_t written = 0, considered = 0;
  };
  virtual std::variant<MusicXmlFile, std::string> transposed_export_pages(
      const Reading& reading, const TranspositionFixes& fixes, TranspositionInterval interval,
      const PageSelection& pages, score_reader::musicxml::ExportFormat format, const std::string& stem);
};

// The bars of the chosen pages the reader was not sure of, and how many bars those pages hold.
struct TranspositionDoubts {
  std::vector<std::uint32_t> bars;
  std::size_t total = 0;
};

// The hasher of the state's two caches, keyed by a page or by a page and an interval; its seed is
// drawn at random each time the state is made anew.
struct SeededHash {
  std::uint64_t seed = random_seed();
  std::size_t operator()(std::size_t page) const;
  std::size_t operator()(const std::pair<std::size_t, TranspositionInterval>& key) const;
  static std::uint64_t random_seed();
};

struct Transposition {
  PageSelection pages;
  std::optional<std::uint64_t> pdf_key;  // the key of the PDF bytes the state belongs to
  std::optional<score_reader::pdf::ScorePdf> score_pdf;
  std::string pages_text;
  std::vector<std::string> inputs;
  std::optional<std::string> status;
  std::optional<std::string> pages_error;
  std::unordered_map<std::size_t, std::shared_ptr<const PagePrint>, SeededHash> prints;
  std::unordered_map<std::pair<std::size_t, TranspositionInterval>, std::shared_ptr<const TransposedPage>, SeededHash>
      page_cache;
  std::shared_ptr<const Pages> reading;
  std::shared_ptr<const FixedScore> fixed;
  TranspositionInterval interval;
  bool open = false;
};

// What refresh compares: the PDF bytes, the reading's shared list of pages, and the corrections'
// identities (the patch ids, the word, the confirmed bars, then the confirmed notes); `fixes` gives
// the corrections themselves, asked for only when the fixed score is built (none: two empty
// lists).
struct TranspositionInputs {
  const base::SharedBytes* pdf = nullptr;
  std::shared_ptr<const Reading> reading;
  std::vector<std::string> corrections;
  std::function<TranspositionFixes()> fixes;
  // The bars in doubt on the chosen pages, as the bar fixer counts them; none counted without it.
  std::function<TranspositionDoubts(const PageSelection&)> doubts;
  // An export's file-name stem for a title; unset, `transposition_file_stem` here.
  std::function<std::string(std::string_view title)> file_stem;
  // The PDF export to a chosen path; unset, `export_transposed_pdf_to` here.
  std::function<std::optional<std::string>(const std::filesystem::path& path)> export_to;
  // The state brought in step, and a page in the chosen key, as the window asks for them; unset,
  // `refresh_transposition` and `transposed_page` here.
  std::function<void()> refresh;
  std::function<std::shared_ptr<const TransposedPage>(std::size_t page)> page;
};
// The identities of the corrections, in the order refresh compares them.
std::vector<std::string> correction_identities(const StoredCorrections& stored);

void refresh_transposition(Transposition& t, TransposeEngine& engine, const TranspositionInputs& in);
std::shared_ptr<const TransposedPage> transposed_page(Transposition& t, TransposeEngine& engine,
                                                      const TranspositionInputs& in, std::size_t page);
// The typed page text stored and read against the score reading's page count (0 without one).
void set_transposition_pages(Transposition& t, std::string_view text, std::size_t page_count);
// The key part is read from the score reading's pages (none: no reading).
std::string transposition_file_stem(Transposition& t, TransposeEngine& engine, const Pages* reading,
                                    std::string_view title);
// Writes the transposed PDF through the atomic replacement; the error text, or none.
std::optional<std::string> export_transposed_pdf_to(Transposition& t, TransposeEngine& engine,
                                                    const TranspositionInputs& in, const DocumentWorld& world,
                                                    const fs::path& path);
void export_transposed_pdf_action(Transposition& t, TransposeEngine& engine, const TranspositionInputs& in,
                                  DocumentSession& s, DocumentWorld& world);
void export_transposed_musicxml_action(Transposition& t, TransposeEngine& engine, const TranspositionInputs& in,
                                       DocumentSession& s, DocumentWorld& world,
                                       score_reader::musicxml::ExportFormat format);

}  // namespace client::document_actions
