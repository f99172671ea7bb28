#pragma once
// What the tests of the bar fixer in the running application put in place: a reading of the
// score's first page instead of the worker's, and fixes stored in the annotation document.
// Defined in app_bar_fixer_support.cpp, so that the tests need not parse the score reader's
// session nor the records of the annotation document.
#include <cstddef>
#include <cstdint>
#include <string>

namespace client::app {

class PdfViewerApp;

namespace documents_test {

// The score's first page as the reader would have read it: bars 1 and 3 read, 2 refused.
void put_reading(PdfViewerApp& app);
// The reading again, with notes: bar 2 (refused) was read in part, bar 3 holds two quarters.
void put_reading_with_notes(PdfViewerApp& app);
// A fix that whites out bar `bar`, stored under `id`.
void put_fix(PdfViewerApp& app, const std::string& id, std::uint64_t bar);
// How many fixes the annotation document holds.
std::size_t fixes_in(const PdfViewerApp& app);

}  // namespace documents_test
}  // namespace client::app
