#pragma once
// A light reader of page sizes: it walks the page tree straight over the text of the file's
// objects, reading of each page and tree node only the few entries a page's shown size depends
// on (/Type, /Kids, /Count, /Parent, /MediaBox, /CropBox, /Rotate, /UserUnit) and skipping the
// rest unparsed. A document of many pages has every page's size before any page is loaded,
// at a small fraction of what building each page object costs.
//
// It reads only what it fully understands. A tree it cannot follow with certainty (a kid that is
// not an object of the file, a loop, a node of no known type, a count that disagrees) gives no
// sizes at all, and a page whose boxes are not plain numbers gives no size for that page: the
// caller then asks the PDF engine, whose answer the sizes read here always equal.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "client/src/geometry/page_size.hpp"

namespace client::pdf {

// The text of one object. `bytes` begins where the object does and may run on past its end;
// `header` says whether it begins with "num gen obj" (an object of the file itself) or with the
// object's value (an object kept in an object stream).
struct ObjectText {
  std::span<const uint8_t> bytes;
  bool header = true;
};

// Finds an object by number and generation; nothing when it is not there or not plain to read.
using FindObject = std::function<std::optional<ObjectText>(uint32_t number, uint32_t generation)>;

// The shown size (crop box within the media box, /UserUnit applied, turned by /Rotate) of every
// page under the tree node `root`, in page order; nothing when the tree cannot be read with
// certainty or does not hold exactly `pages` pages. An entry is empty for a page whose boxes are
// not plain.
std::optional<std::vector<std::optional<geometry::PageSize>>> read_page_boxes(uint32_t root, uint32_t root_generation,
                                                                            std::size_t pages, const FindObject& find);

// The offsets of the objects in a decoded object stream: its header is `count` pairs of object
// number and offset (from `first`). Nothing when the header is not plain.
std::optional<std::vector<std::pair<uint32_t, std::size_t>>> object_stream_index(std::span<const uint8_t> decoded,
                                                                                 std::size_t count, std::size_t first);

}  // namespace client::pdf
