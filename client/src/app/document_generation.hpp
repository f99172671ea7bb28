#pragma once
// How many documents have been put on the board (counted by the document commands), for the files
// that only ask whether what they kept is of the document shown.
#include <cstdint>

namespace client::app {

class PdfViewerApp;

namespace documents {
// The count of the document shown; 0 without the commands' state.
std::uint64_t generation(const PdfViewerApp& app);
}  // namespace documents

}  // namespace client::app
