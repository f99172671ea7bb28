#pragma once
// Internal helpers over qpdf's object model. qpdf throws on damaged input; every helper here
// catches and falls back, so nothing thrown leaves the score reader.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "score_reader/src/pdf/geometry.hpp"

namespace score_reader::pdf {

inline constexpr std::size_t kContentLimit = 67108864;  // 64 MiB of decoded content

using Handle = QPDFObjectHandle;
// The resource dictionaries a page or form sees, innermost first.
using Resources = std::vector<Handle>;

// The dictionary entry, references followed; a null handle when absent or on damage.
Handle entry(Handle dict, const std::string& key);
// The entry as stored (a reference stays a reference).
Handle raw_entry(Handle dict, const std::string& key);
// The object a handle refers to (a null handle on damage).
Handle deref(Handle h);
bool is_dict(Handle h);
bool is_array(Handle h);
bool is_number(Handle h);
// An integer converted, a real as it is, anything else 0.
float num(Handle h);
std::optional<ObjRef> ref_of(Handle h);

// Decoded stream bytes within a limit; nothing when decoding fails or the limit is passed.
// `over`, when given, tells whether it was the limit that stopped the decoding.
std::optional<std::string> decode_stream(Handle stream, std::size_t limit, bool* over = nullptr);
// The page's content streams decoded and joined (a newline between streams), within the limit.
std::optional<std::string> page_content(Handle page, std::size_t limit);

// An inherited page attribute, looking through at most 32 dictionaries.
Handle inherited(Handle page, const std::string& key);
// An array of exactly four numbers as (min x, min y, max x, max y).
std::optional<std::array<float, 4>> rect_of(Handle h);
// The numbers of an array, in order; other entries skipped.
std::vector<float> numbers_of(Handle array);
// The references an array holds, in order.
std::vector<ObjRef> listed_references(Handle array);
// The page's resource dictionaries, own first.
Resources page_resources(Handle page);
// The first dictionary in list order whose category holds the name gives that entry.
Handle get(const Resources& resources, const std::string& category, const std::string& name);
// A PDF text string (UTF-16 with byte-order mark, or PDFDocEncoding) as UTF-8.
std::optional<std::string> text_string(Handle h);
// Name bytes as UTF-8, invalid sequences replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

ShownPage shown_page_of(Handle page);

// A document parsed from bytes (which it reads in place: they must outlive it), its pages
// listed; nothing on failure, with the parser's message.
std::unique_ptr<QPDF> parsed_document(std::span<const uint8_t> pdf, std::string* error);
// The whole document written to bytes, its streams as they are; nothing on failure, with the
// writer's message.
std::optional<std::vector<uint8_t>> written_document(QPDF& q, std::string* error);
// The objects an export adds to a document whose changes go after the file's own bytes. They
// are numbered here rather than by the document, which lists (and so parses) every object of the
// file the first time it numbers one; a new stream is only its dictionary in the document, the
// stream itself kept here until the update is written.
struct Additions {
  int next = 1;             // the next number free
  std::vector<int> made;    // in order
  std::map<int, std::pair<Handle, std::string>> streams;
  std::vector<QPDFObjGen> emptied;  // objects of the file replaced by null
};
// Additions for a document the file's bytes can be extended from; nothing when it is encrypted,
// linearized, was repaired while read, or ends with a cross-reference stream.
std::optional<Additions> additions_for(QPDF& q, std::span<const uint8_t> original);
// A new object holding `direct`, numbered by the additions when given, else by the document.
Handle made_object(QPDF& q, Additions* additions, Handle direct);
// A new stream of `data` with the dictionary's entries (a /Length is added).
Handle made_stream(QPDF& q, Additions* additions, std::string data, Handle dict);
// The document's changes appended to the bytes it was parsed from, as an update section: the
// objects made since, the emptied ones, and the page objects, their resources and page-tree nodes
// and the catalog written again (whatever was changed among them), under a cross-reference table
// of their own whose trailer points back at the file's last one. Untouched objects are neither
// parsed nor copied.
std::vector<uint8_t> appended_document(QPDF& q, const Additions& additions, std::span<const uint8_t> original);

}  // namespace score_reader::pdf
