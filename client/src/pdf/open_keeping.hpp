#pragma once
// Opening a document on bytes the caller shares: the document holds the same buffer for its life
// instead of a copy, which for a large file saves fresh memory as large as the file and the time
// to fill it, on every load of an open document (a re-render, a refill of pages come back to).
#include <cstdint>
#include <memory>
#include <vector>

#include "base/src/result.hpp"
#include "base/src/shared_bytes.hpp"
#include "client/src/pdf/engine.hpp"

namespace client::pdf {

// As `PdfEngine::open_document`, holding the shared bytes it is handed.
base::Result<std::unique_ptr<PdfDocument>> open_document_keeping(PdfEngine& engine, base::SharedBytes bytes);

}  // namespace client::pdf
