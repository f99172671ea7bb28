#pragma once
// Opening a document on the bytes the caller hands over, for a caller that has no more use for
// them: the document keeps them for its life instead of a copy, which for a large file saves
// fresh memory as large as the file and the time to fill it.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/pdf/engine.hpp"

namespace client::pdf {

// As `PdfEngine::open_document`, keeping the bytes it is handed.
base::Result<std::unique_ptr<PdfDocument>> open_document_keeping(PdfEngine& engine, std::vector<uint8_t>&& bytes);

}  // namespace client::pdf
