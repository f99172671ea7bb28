#pragma once
// Opening a score: a PDF, a picture (turned into a one-page PDF first) or a ".zorv" sidecar whose
// PDF is embedded in it, linked from it, lying beside it, remembered, or asked for.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "client/src/document_actions/command_state.hpp"
#include "client/src/document_actions/session.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace client::document_actions {

enum class FileKind : std::uint8_t { Pdf, Picture, Sidecar };

// By the extension, letter case ignored: the picture formats, "zorv", and anything else a PDF.
FileKind file_kind(const fs::path& path);

// Where the PDF of a sidecar was found, and the sidecar when it decoded.
struct FoundPdf {
  fs::path pdf_path;
  std::optional<Bytes> bytes;  // known already (embedded, or the open document's)
  std::optional<sidecar::SidecarState> decoded;
  // Which rule found it, for tests and diagnostics: "embedded", "linked", "linked-beside",
  // "beside", "folder", "open", "history", "asked", "missing".
  std::string how;
};

// The search, stopping at the first rule that finds one. A linked path is followed only when
// the file starts like a PDF: a sidecar can come from someone else.
FoundPdf find_pdf_for_sidecar(const DocumentSession& s, const DocumentWorld& world, const fs::path& sidecar_file);

// The zoom of a file: the screen width over a letter page's width, or the remembered zoom,
// clamped to 0.25..5.
float open_zoom(const DocumentWorld& world, const std::string& display_name);

// Unreadable: the PDF was found but does not open (damaged, cut off, no pages).
enum class OpenOutcome : std::uint8_t { Opened, Converting, NotFound, Unreadable };

// The one road every open takes. A picture only starts its conversion (see PictureOpen). The
// caller has saved the document being left, and closed a room's connection, beforehand.
// `read`: the PDF's bytes when they were read and found to open already (a large file is read
// on a worker, off the frame); the file is then not read again.
// `found`: for a sidecar, its PDF as a search made just before found it (the search is then not
// made again, nor its dialog shown twice).
OpenOutcome open_file_path(DocumentSession& s, DocumentWorld& world, const fs::path& path,
                           std::optional<Bytes> read = std::nullopt, std::optional<FoundPdf> found = std::nullopt);
// Whether the search found a PDF the open can take: its bytes, or a file it can read.
bool pdf_found(const FoundPdf& found);

// The sentence shown when the PDF cannot be read: names the sidecar of the PDF.
std::string not_found_toast(const fs::path& sidecar_file);

// A picture's conversion (PictureResult, PictureOpen: command_state.hpp).
// Where the PDF of a picture goes: its name with ".pdf", or "<stem> (2).pdf" and on when taken,
// the stem shortened at a character boundary when the name would pass the folder's limit.
base::Result<fs::path> free_pdf_name(const fs::path& picture);
// The worker's body: reads, converts and writes the PDF beside the picture under a free name.
PictureResult convert_picture(const fs::path& picture);

// Starts the worker (an earlier conversion's result is dropped).
void start_picture_open(PictureOpen& job, const fs::path& picture);
// The worker's result taken (the frame takes it from the channel): the document opens the PDF
// and the toast tells.
void finish_picture_open(DocumentSession& s, DocumentWorld& world, PictureResult result);

}  // namespace client::document_actions
