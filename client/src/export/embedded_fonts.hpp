#pragma once
// The faces an annotated export embeds for text that Helvetica cannot show and for labels set in
// a named face: the three named faces (Noto Music, Bravura, the text face) embedded before the
// pages are written, the others opened and embedded on first need; a face that fails to embed is
// not an error (the text falls back). Each text is shaped once per export.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/src/export/page_content.hpp"

struct fz_context;
struct pdf_document;
struct pdf_obj;

namespace client::export_ {

class EmbeddedFaces : public TextFallback {
 public:
  // The embedded face of a resource name the shaping gave ("TslF<n>"); null before it is embedded.
  virtual pdf_obj* object_of(const std::string& resource) const = 0;
  // Whether one of the three named faces loaded into the document.
  virtual bool loaded(Face face) const = 0;
};

// One face of a font file (a plain TrueType or OpenType file, one of a collection, or a WOFF or
// WOFF2 file) written as a plain TrueType or OpenType file of its own, the tables unchanged:
// PDF readers take only such files in a font stream. Empty when the face cannot be read.
std::vector<uint8_t> plain_font_file(std::span<const uint8_t> bytes, uint32_t index);

// The faces of one export, on the document's context; they live no longer than the document.
std::unique_ptr<EmbeddedFaces> embedded_faces(fz_context* ctx, pdf_document* doc);

}  // namespace client::export_
