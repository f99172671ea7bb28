#pragma once
// What the interpreter benchmark's parts share: what both sides record of a page, the MuPDF side
// (score_reader_bench_reference.cpp) and the documents made for it by qpdf
// (score_reader_bench_inputs.cpp).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "score_reader/src/pdf/path.hpp"

struct fz_context;
struct fz_document;

namespace bench {
struct Paired;
}

namespace score_reader_bench {

using score_reader::pdf::P;

// What both sides record of a page.
struct Record {
  std::vector<P> glyphs;
  uint64_t fills = 0;
  uint64_t strokes = 0;
  void clear() {
    glyphs.clear();
    fills = strokes = 0;
  }
};

// MuPDF loading a document and running its pages into a device that records the same.
class Reference {
 public:
  Reference();
  ~Reference();
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;
  // Opens the document anew, MuPDF's resource store emptied.
  bool open(const std::vector<uint8_t>& bytes);
  // Drops the document and empties the resource store (what `open` does first).
  void close();
  int pages();
  bool run_page(int number, Record& record);

 private:
  fz_context* ctx_ = nullptr;
  fz_document* doc_ = nullptr;
};

// A document made by qpdf of others, and the document each of its pages came from.
struct Made {
  std::string path;  // "" on failure
  std::vector<std::string> sources;
  std::vector<bool> first_copy;  // whether the page is from the first copy of its document
};

// Concatenates the documents by qpdf, over and over, to `pages` pages.
Made concatenated(const std::vector<std::string>& parts, int pages, const std::string& out);

// The fixtures, and the documents made of them by qpdf in a new temporary directory (`tmp`,
// empty when none could be made), listed in `made_of`.
std::vector<std::string> default_documents(std::string& tmp, std::map<std::string, Made>& made_of);

// Removes the temporary directory of the made documents, if there is one.
void remove_made(const std::string& tmp);

// What each side recorded of page `page` (from 0) of `pdf`: glyphs, fills and strokes.
void print_counts(const std::string& pdf, std::size_t page, std::size_t og, uint64_t of, uint64_t os, std::size_t rg,
                  uint64_t rf, uint64_t rs);

// A document's medians with their spread and ratios per page, and for a made document per
// document its pages came from, first copy and later copies.
void print_report(const std::string& pdf, int runs, const std::vector<bench::Paired>& per_page,
                  const bench::Paired& later, const Made* made);

// The opening of the document on both sides, alone and with the count of its pages.
void print_opening(const bench::Paired& opening, const bench::Paired& counting);

}  // namespace score_reader_bench
