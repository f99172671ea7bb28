#include "client/tests/modal_router_search_support.hpp"

#include <cctype>
#include <optional>
#include <string_view>

#include "imgui_internal.h"

#include "tests/support/run_tool.hpp"

namespace client::modal_router::search_testing {

namespace {

// The number of `text` at `at` after `key` (which ends with the number's opening quote), up to its
// closing quote, with `at` moved past that quote; nothing when `text` does not hold `key`, then
// digits and points, then a quote there.
std::optional<float> number_after(const std::string& text, std::size_t& at, std::string_view key) {
  if (text.compare(at, key.size(), key) != 0) return std::nullopt;
  const std::size_t start = at + key.size();
  std::size_t end = start;
  while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) ++end;
  if (end == start || end >= text.size() || text[end] != '"') return std::nullopt;
  const float v = std::stof(text.substr(start, end - start));
  at = end + 1;
  return v;
}

// The word written at `at` as <word xMin="…" yMin="…" xMax="…" yMax="…">text</word>, with `at`
// moved past it; nothing when another text stands there.
std::optional<PopplerWord> word_at(const std::string& text, std::size_t& at) {
  std::size_t i = at;
  const auto x0 = number_after(text, i, "<word xMin=\"");
  if (!x0) return std::nullopt;
  const auto y0 = number_after(text, i, " yMin=\"");
  if (!y0) return std::nullopt;
  const auto x1 = number_after(text, i, " xMax=\"");
  if (!x1) return std::nullopt;
  const auto y1 = number_after(text, i, " yMax=\"");
  if (!y1 || i >= text.size() || text[i] != '>') return std::nullopt;
  const std::size_t start = i + 1;
  const std::size_t end = text.find('<', start);
  if (end == std::string::npos || text.compare(end, 7, "</word>") != 0) return std::nullopt;
  at = end + 7;
  return PopplerWord{*x0, *y0, *x1, *y1, text.substr(start, end - start)};
}

}  // namespace

std::vector<PopplerWord> poppler_words(const std::filesystem::path& pdf, float& w, float& h) {
  auto r = test_support::run_tool({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.string(), "-"});
  std::vector<PopplerWord> out;
  // The first page element that gives both sizes.
  for (std::size_t at = r.out.find("<page width=\""); at != std::string::npos;
       at = r.out.find("<page width=\"", at + 1)) {
    std::size_t i = at;
    const auto width = number_after(r.out, i, "<page width=\"");
    const auto height = width ? number_after(r.out, i, " height=\"") : std::nullopt;
    if (width && height) {
      w = *width;
      h = *height;
      break;
    }
  }
  for (std::size_t at = r.out.find("<word xMin=\""); at != std::string::npos; at = r.out.find("<word xMin=\"", at)) {
    std::size_t i = at;
    if (auto word = word_at(r.out, i)) {
      out.push_back(std::move(*word));
      at = i;
    } else {
      ++at;
    }
  }
  return out;
}

bool window_shown(const char* name) {
  ImGuiWindow* w = ImGui::FindWindowByName(name);
  return w != nullptr && w->Active;
}

}  // namespace client::modal_router::search_testing
