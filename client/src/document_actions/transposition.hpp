#pragma once
// Showing the printed score in another key: the state kept in step with the open PDF, its reading
// and the corrections; transposed pages drawn once per page and interval; the page choice; and
// the exported PDF and MusicXML files. The transposing itself is the engine's (`TransposeEngine`).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "client/src/document_actions/session.hpp"
#include "shared/src/score_transpose/transposed.hpp"

namespace score_reader::notation {
struct PageNotation;
}

namespace client::document_actions {

// All pages, or a sorted set of zero-based page indices.
struct PageChoice {
  std::optional<std::set<std::size_t>> pages;  // none: all pages
  bool contains(std::size_t page) const { return !pages || pages->count(page) > 0; }
  bool operator==(const PageChoice&) const = default;
};
// Blank text or "all": all pages; else one-based numbers and ranges separated by commas (an en
// dash reads as a hyphen). Errors: "Use page numbers and ranges, like 1, 3-5." and "Pages are
// numbered from 1.".
std::variant<PageChoice, std::string> parse_page_choice(std::string_view text, std::size_t page_count);
// "All pages", or "Page 3" / "Pages 1, 3–5".
std::string page_choice_label(const PageChoice& c);
// "Concert pitch", or "Up" / "Down" and the interval ("Up a major second"); 12 or more is "an octave".
std::string interval_name(int semitones);
// "0", "+2", "-3".
std::string semitones_label(int semitones);
// The file-name stem: the trimmed title (or "Score"), with the key part and the page label.
std::string export_stem(std::string_view title, const std::optional<std::string>& key_part, const PageChoice& pages);

struct TranspositionInterval {
  bool flats = false;
  std::int8_t semitones = 0;
  auto operator<=>(const TranspositionInterval&) const = default;
};

// One transposed page as the canvas paints it: its `tints` are the bars left as printed.
using TransposedPage = shared::score_transpose::TransposedPage;

// The reading of the score: its page count, its identity (a new shared list is a new reading),
// its pages and the PDF they were read from.
struct Reading {
  std::size_t page_count = 0;
  bool any_bar_read = false;
  std::shared_ptr<const std::vector<score_reader::notation::PageNotation>> pages;
  std::shared_ptr<const Bytes> pdf;
};

// The reading with the corrections applied, as the engine built it.
struct FixedScore {
  virtual ~FixedScore() = default;
};

// What the score transposition engine does for these commands.
class TransposeEngine {
 public:
  virtual ~TransposeEngine() = default;
  virtual std::shared_ptr<const FixedScore> fixed_score(const Reading& reading, const std::vector<std::string>& inputs) = 0;
  virtual std::optional<TransposedPage> transpose_page(const FixedScore& fixed, std::size_t page,
                                                       TranspositionInterval interval) = 0;
  virtual base::Result<Bytes> exported_pages(std::span<const std::uint8_t> pdf, const FixedScore& fixed,
                                             TranspositionInterval interval, const PageChoice& pages) = 0;
  // The name of the printed key moved by the interval ("D major"), none without a printed key.
  virtual std::optional<std::string> transposed_key_name(const Reading& reading, TranspositionInterval interval) = 0;
  // The transposed reading as MusicXML or compressed MusicXML: the file name, bytes, bars written
  // and bars considered; or an error text.
  struct MusicXmlFile {
    std::string file_name;
    Bytes bytes;
    std::size_t written = 0, considered = 0;
  };
  virtual std::variant<MusicXmlFile, std::string> transposed_musicxml(const Reading& reading,
                                                                      TranspositionInterval interval,
                                                                      const PageChoice& pages, bool compressed,
                                                                      const std::string& stem) = 0;
  // The key printed at the first bar read that carries one, in fifths (negative: flats); none
  // when no bar read carries a key.
  virtual std::optional<std::int8_t> printed_key(const Reading&) { return std::nullopt; }
  // The bars of the chosen pages the reader was not sure of, and how many bars those pages hold.
  struct Doubts {
    std::vector<std::uint32_t> bars;
    std::size_t total = 0;
  };
  virtual Doubts doubts(const Reading&, const PageChoice&) { return {}; }
};

struct Transposition {
  PageChoice pages;
  std::optional<std::uint64_t> key;
  std::string pages_text;
  std::vector<std::string> inputs;
  std::optional<std::string> status;
  std::optional<std::string> pages_error;
  std::map<std::pair<std::size_t, TranspositionInterval>, std::shared_ptr<const TransposedPage>> page_cache;
  std::shared_ptr<const Reading> reading;
  std::shared_ptr<const FixedScore> fixed;
  TranspositionInterval interval;
  bool open = false;
  std::uint64_t fixed_builds = 0;  // how many times the fixed score was built
};

// What refresh compares: the PDF bytes, the shared reading, and the corrections' identities.
struct TranspositionInputs {
  const base::SharedBytes* pdf = nullptr;
  std::shared_ptr<const Reading> reading;
  std::vector<std::string> corrections;
};

void refresh_transposition(Transposition& t, TransposeEngine& engine, const TranspositionInputs& in);
std::shared_ptr<const TransposedPage> transposed_page(Transposition& t, TransposeEngine& engine,
                                                      const TranspositionInputs& in, std::size_t page);
void set_transposition_pages(Transposition& t, std::string_view text);
std::string transposition_file_stem(Transposition& t, TransposeEngine& engine, std::string_view title);
// Writes the transposed PDF through the atomic replacement; the error text, or none.
std::optional<std::string> export_transposed_pdf_to(Transposition& t, TransposeEngine& engine,
                                                    const TranspositionInputs& in, const DocumentWorld& world,
                                                    const fs::path& path);
void export_transposed_pdf_action(Transposition& t, TransposeEngine& engine, const TranspositionInputs& in,
                                  DocumentSession& s, DocumentWorld& world);
void export_transposed_musicxml_action(Transposition& t, TransposeEngine& engine, const TranspositionInputs& in,
                                       DocumentSession& s, DocumentWorld& world, bool compressed);

}  // namespace client::document_actions
