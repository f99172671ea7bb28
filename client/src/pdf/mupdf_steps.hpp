#pragma once
// Small MuPDF steps that several writers of PDF files share. They are plain C-style functions:
// MuPDF's error handling uses setjmp, so nothing with a destructor may live inside them.
#include <cstddef>
#include <string>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

namespace client::pdf {

class PdfEngine;

// The MuPDF context of a bound engine instance (see engine.hpp), owned by the instance: a writer
// that binds an instance for the engine lock works on this context rather than starting a second
// one. Documents opened on it must be dropped before the instance.
fz_context* engine_context(PdfEngine& engine);

// Opens a PDF document held in memory (the bytes must outlive the document). Returns 0 on
// success, 1 when MuPDF refused the bytes (its message is then `caught_message(ctx)`).
int open_pdf_document(fz_context* ctx, const unsigned char* data, std::size_t len, pdf_document** out);

// Opens a PDF document from an open file, reading what it needs as it needs it rather than the
// whole file at once. The document reads through a descriptor of its own (a duplicate of `fd`,
// read at offsets, so other readers of `fd` are not moved); returns as `open_pdf_document`.
int open_pdf_document_from_file(fz_context* ctx, int fd, pdf_document** out);

// MuPDF's message for the error just caught, or `fallback` when it gave none.
std::string caught_message(fz_context* ctx, const char* fallback = "unknown error");

}  // namespace client::pdf
