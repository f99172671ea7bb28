// The stored reading written into a copy of the PDF and read back from it, and page keeping
// (carried.hpp).
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <zlib.h>

#include <fmt/format.h>

#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "score_reader/src/pdf/carried.hpp"
#include "score_reader/src/pdf/qpdf_util.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/pdf/score_pdf_impl.hpp"

namespace score_reader::pdf {

namespace {

const char* const kKey = "/TessalineReading";

}  // namespace

std::optional<std::vector<notation::PageNotation>> embedded_reading(const ScorePdf& score) {
  QPDF& q = *score.impl().qpdf;
  try {
    Handle root = q.getRoot();
    if (!root.isDictionary() || !root.hasKey(kKey)) return std::nullopt;
    Handle ref = root.getKey(kKey);
    if (!ref.isIndirect()) return std::nullopt;
    Handle stream = deref(ref);
    if (!stream.isStream()) return std::nullopt;
    auto text = decode_stream(stream, kCarriedLimit);
    if (!text) return std::nullopt;
    return read_carried(*text, score.page_count(), pages_print(score));
  } catch (...) {
    return std::nullopt;
  }
}

namespace {

// The reading's stream made in the document and named by its catalog (any reading it held
// before emptied), for pages of the given print.
base::Result<void> stored_reading(QPDF& q, Additions* additions, std::string_view print,
                                  const std::vector<notation::PageNotation>& pages) {
  auto text = carried_text(print, pages);
  if (!text) return base::err("Could not write the reading: " + text.error());
  const std::string& json = *text;
  std::string data = json;
  bool packed = false;
  // The fastest level: the reading is packed on every export, and its JSON text packs well at any.
  {
    uLongf size = compressBound(static_cast<uLong>(json.size()));
    std::string out(size, '\0');
    int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(json.data()),
                       static_cast<uLong>(json.size()), Z_BEST_SPEED);
    if (rc != Z_OK) return base::err(std::string("Could not pack the reading: ") + zError(rc));
    out.resize(size);
    if (out.size() + 19 < json.size()) {
      data = std::move(out);
      packed = true;
    }
  }
  try {
    Handle root = q.getRoot();
    if (root.isDictionary() && root.hasKey(kKey)) {
      Handle old = root.getKey(kKey);
      if (old.isIndirect()) {
        q.replaceObject(old.getObjGen(), Handle::newNull());
        if (additions) additions->emptied.push_back(old.getObjGen());
      }
    }
  } catch (...) {}
  try {
    Handle dict = Handle::newDictionary();
    dict.replaceKey("/Type", Handle::newName(kKey));
    if (packed) dict.replaceKey("/Filter", Handle::newName("/FlateDecode"));
    Handle ref = made_stream(q, additions, std::move(data), dict);
    Handle root = q.getRoot();
    if (!root.isDictionary()) return base::err("The PDF has no catalog: the catalog is not a dictionary");
    root.replaceKey(kKey, ref);
  } catch (const std::exception& e) {
    return base::err(std::string("The PDF has no catalog: ") + e.what());
  }
  return {};
}

// The indices to keep of a file of `count` pages, ascending, or why they cannot be kept.
base::Result<std::vector<std::size_t>> kept_indices(std::size_t count, const std::vector<std::size_t>& indices) {
  for (std::size_t i : indices)
    if (i >= count) return base::err(fmt::format("No such pages in a file of {}.", count));
  // A file of no pages is no PDF a reader opens; keeping nothing is a mistake of the caller.
  if (indices.empty()) return base::err("Choose at least one page to keep.");
  std::set<std::size_t> keep(indices.begin(), indices.end());
  return std::vector<std::size_t>(keep.begin(), keep.end());
}

// The score's changes after the file's own bytes, the reading fingerprinted over the pages as
// they will be written. Chosen pages are then written whole from the result, so that dropped
// pages leave nothing behind.
base::Result<std::vector<uint8_t>> appended_score(QPDF& q, Additions& additions, std::span<const uint8_t> original,
                                                  const std::optional<std::vector<std::size_t>>& keep,
                                                  const std::vector<notation::PageNotation>* reading) {
  std::optional<std::vector<std::size_t>> kept;
  if (keep) {
    std::size_t count = 0;
    try {
      count = q.getAllPages().size();
    } catch (const std::exception& e) {
      return base::err(std::string("Could not read the PDF: ") + e.what());
    }
    auto indices = kept_indices(count, *keep);
    if (!indices) return base::err(indices.error());
    kept = std::move(*indices);
  }
  std::string error;
  std::vector<uint8_t> out;
  try {
    if (reading)
      if (auto stored = stored_reading(q, &additions, pages_print(q, kept, additions.streams), *reading); !stored)
        return base::err(stored.error());
    out = appended_document(q, additions, original);
  } catch (const std::exception& e) {
    return base::err(std::string("Could not write the PDF: ") + e.what());
  }
  // A file found damaged while it was drawn into is written whole, as one repaired on reading is.
  if (!keep && !q.anyWarnings()) return out;
  auto whole = parsed_document(out, &error);
  if (!whole) return base::err("Could not write the PDF: " + error);
  if (kept)
    if (auto done = keep_pages_in(*whole, *kept); !done) return base::err(done.error());
  auto written = written_document(*whole, &error);
  if (!written) return base::err("Could not write the PDF: " + error);
  return std::move(*written);
}

}  // namespace

Additions* ScorePdf::Impl::appending() {
  if (!additions_decided) {
    additions_decided = true;
    additions = additions_for(*qpdf, std::span<const uint8_t>(held_bytes()));
  }
  return additions ? &*additions : nullptr;
}

base::Result<void> carry_reading_in(QPDF& q, const std::vector<notation::PageNotation>& pages) {
  return stored_reading(q, nullptr, pages_print(q), pages);
}

base::Result<std::vector<uint8_t>> carry_reading(std::span<const uint8_t> pdf,
                                                 const std::vector<notation::PageNotation>& pages) {
  std::string error;
  auto q = parsed_document(pdf, &error);
  if (!q) return base::err("Could not read the PDF: " + error);
  if (auto carried = carry_reading_in(*q, pages); !carried) return base::err(carried.error());
  auto out = written_document(*q, &error);
  if (!out) return base::err("Could not write the PDF: " + error);
  return std::move(*out);
}

base::Result<void> keep_pages_in(QPDF& q, const std::vector<std::size_t>& indices) {
  std::vector<Handle> pages;
  try {
    pages = q.getAllPages();
  } catch (const std::exception& e) {
    return base::err(std::string("Could not read the PDF: ") + e.what());
  }
  auto kept = kept_indices(pages.size(), indices);
  if (!kept) return base::err(kept.error());
  const std::set<std::size_t> keep(kept->begin(), kept->end());
  try {
    QPDFPageDocumentHelper helper(q);
    for (std::size_t i = 0; i < pages.size(); ++i)
      if (!keep.count(i)) helper.removePage(QPDFPageObjectHelper(pages[i]));
  } catch (const std::exception& e) {
    return base::err(std::string("Could not write the PDF: ") + e.what());
  }
  return {};
}

base::Result<std::vector<uint8_t>> keep_pages(std::span<const uint8_t> pdf, const std::vector<std::size_t>& indices) {
  std::string error;
  auto q = parsed_document(pdf, &error);
  if (!q) return base::err("Could not read the PDF: " + error);
  if (auto kept = keep_pages_in(*q, indices); !kept) return base::err(kept.error());
  // The writer copies only what the trailer still reaches, so removed pages leave no objects.
  auto out = written_document(*q, &error);
  if (!out) return base::err("Could not write the PDF: " + error);
  return std::move(*out);
}

base::Result<std::vector<uint8_t>> written_score(ScorePdf&& score, const std::optional<std::vector<std::size_t>>& keep,
                                                 const std::vector<notation::PageNotation>* reading) {
  ScorePdf::Impl& impl = score.impl();
  QPDF& q = *impl.qpdf;
  if (Additions* additions = impl.appending()) {
    const std::vector<uint8_t>& bytes = impl.held_bytes();
    return appended_score(q, *additions, bytes, keep, reading);
  }
  // The pages left out go before the reading is stored, so that its print is the kept pages'.
  if (keep)
    if (auto kept = keep_pages_in(q, *keep); !kept) return base::err(kept.error());
  if (reading)
    if (auto carried = carry_reading_in(q, *reading); !carried) return base::err(carried.error());
  std::string error;
  auto out = written_document(q, &error);
  if (!out) return base::err("Could not write the PDF: " + error);
  return std::move(*out);
}

}  // namespace score_reader::pdf
