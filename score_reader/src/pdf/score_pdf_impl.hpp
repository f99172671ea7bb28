#pragma once
// Internal state of a ScorePdf (qpdf objects).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "score_reader/src/pdf/fonts/font_info.hpp"
#include "score_reader/src/pdf/fonts/shape_cache.hpp"
#include "score_reader/src/pdf/interpreter.hpp"
#include "score_reader/src/pdf/qpdf_util.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"

namespace score_reader::pdf {

struct ScorePdf::Impl {
  // qpdf reads from one of these buffers, kept alive with the document: its own, or one shared
  // with whoever else holds the file's bytes; or from the file itself, held open by `file`.
  std::vector<uint8_t> bytes;
  std::shared_ptr<const std::vector<uint8_t>> shared_bytes;
  base::SharedBytes file;
  const base::LateFileBytes* from_file = nullptr;
  std::unique_ptr<QPDF> qpdf;
  // The whole file's bytes (a document read from its file reads them all now).
  const std::vector<uint8_t>& held_bytes() const;
  // Parses the held bytes into a new document in place of `qpdf` (throws as qpdf does).
  void parse();
  // qpdf keeps every object it has read for the document's life: reading a long score page by
  // page would hold every page's fonts, resources and streams at once. This drops them all by
  // parsing the bytes again (their cross-reference only); the caches kept by object number stay,
  // those holding objects are emptied. Nothing is dropped once changes are being made to the
  // document (false then); every object taken from `qpdf` before is unusable after.
  bool forget_objects();
  // The page objects in order. Listing them reads every page object from the file, so a document
  // whose page tree says how many pages it holds is not listed: its count is the tree's, and a page
  // is found by the counts on the way down to it. A tree that does not add up on that way is listed
  // then, and the list holds from there on.
  std::vector<Handle> pages;
  bool pages_listed = false;
  std::size_t declared_pages = 0;  // the tree's count, while the pages are not listed
  const std::vector<Handle>& listed_pages();
  std::size_t page_count();
  std::optional<Handle> page(std::size_t index);
  std::vector<ObjRef> off_groups;
  GlyphOverrides overrides;
  std::vector<SystemOverride> system_overrides;
  std::map<ObjRef, std::shared_ptr<const fonts::FontInfo>> fonts;  // read once for all pages (see Interpreter)
  fonts::ShapeCache shapes;                 // shared by every page of the document
  DecodedStreams streams;                   // forms and images, shared by every page
  // A page read a second time with another producer (page_shaped) takes the content its first
  // reading decoded: `keep_content` while that goes on, the page's index with its content between.
  bool keep_content = false;
  std::optional<std::pair<std::size_t, std::string>> kept_content;
  // Whether the page read last, in a document without producer words, was found drawn by abcm2ps.
  bool abcm2ps_lately = false;
  // The operations of the latest reading of each page, and their sum, against the document's
  // bound (reading a page again replaces its count).
  std::map<std::size_t, uint64_t> page_operations;
  uint64_t document_operations = 0;
  // Pages whose reading ran out of its budget, by what the reading depends on (the content's
  // bytes, the resources and the page's frame): another page with the same is not read.
  std::map<std::string, std::size_t> exhausted;
  // What is drawn into the document and stored in it when its changes are to go after the file's
  // own bytes (decided the first time it is asked; null when the file cannot be extended).
  Additions* appending();
  std::optional<Additions> additions;
  bool additions_decided = false;
};

}  // namespace score_reader::pdf
