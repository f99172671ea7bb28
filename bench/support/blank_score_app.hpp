#pragma once
// The program in the headless harness with a blank score open, for the benchmarks of its frames.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <variant>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "platform/src/shell/harness.hpp"

namespace bench_support {

// The score `pdf` written into `dir` as "score.pdf", `dir` also holding the program's settings
// (HOME and the history folder point there), opened by the program with offline services.
inline std::unique_ptr<platform::shell::App> open_score(platform::shell::Harness& h, const std::filesystem::path& dir,
                                                        const std::vector<std::uint8_t>& pdf) {
  ::setenv("HOME", dir.c_str(), 1);
  ::setenv("ZORV_HISTORY_DIR", dir.c_str(), 1);
  const std::filesystem::path score = dir / "score.pdf";
  std::ofstream(score, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
  client::app::AppServices services = client::app::AppServices::offline();
  return h.create([&](platform::shell::CreationContext& ctx) {
    return std::unique_ptr<platform::shell::App>(client::app::PdfViewerApp::new_(ctx, {score.string()}, services));
  });
}

// A blank score of `pages` pages, opened as above.
inline std::unique_ptr<platform::shell::App> open_blank_score(platform::shell::Harness& h,
                                                              const std::filesystem::path& dir, std::uint32_t pages) {
  client::pdf::BlankPdfSpec spec;
  spec.page_count = pages;
  auto made = client::pdf::generate_blank_pdf(spec);
  return open_score(h, dir, std::get<std::vector<std::uint8_t>>(made));
}

}  // namespace bench_support
