// What the search bar's tests read from outside the bar: pdftotext's word boxes of a page, and
// whether the toolkit showed a window.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace client::modal_router::search_testing {

struct PopplerWord {
  float x0, y0, x1, y1;
  std::string text;
};

// pdftotext's word boxes of the first page, in points from the top-left corner; `w` and `h` are
// set to the page's size when pdftotext gives it.
std::vector<PopplerWord> poppler_words(const std::filesystem::path& pdf, float& w, float& h);

// Whether the toolkit window `name` exists and was shown in the last frame.
bool window_shown(const char* name);

}  // namespace client::modal_router::search_testing
