// What finding the content box adds to drawing the first pages of a score, the work the loader's
// worker does for each of the first 30 pages of a score it opens, once the pages wanted on the
// screen are out, for the crop dialog's proposal. The pages are the first pages of 30 different
// engraved scores of the repository (LilyPond, MuseScore and abcm2ps pieces), each drawn by the
// engine as the opaque RGB the loader draws and as RGBA, at two pixels a point (the board's size
// at the default zoom) or as asked, the longer side at most 4096 pixels as in the loader. The box
// is found from a grey copy of the pixels, by one pass along every row and one down every column;
// the reference is drawing the same page, the work the box is added to, in the same state, the two
// in turn run by run on one processor. Printed: medians of the runs with their lowest and highest,
// per page and for the 30 pages.
//   tessaline_bench_content_bounds [runs] [pixels a point, 2 by default]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/measure.hpp"
#include "client/src/geometry/geometry.hpp"
#include "client/src/pdf/engine.hpp"

namespace fs = std::filesystem;

namespace {

struct Page {
  std::string name;
  std::unique_ptr<client::pdf::PdfDocument> doc;
  uint32_t width = 0, height = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
  const float scale = argc > 2 ? static_cast<float>(std::atof(argv[2])) : 2.0f;
  const int cpu = bench::pin_to_one_processor();
  auto engine = client::pdf::bind_pdfium();
  if (!engine) {
    std::fprintf(stderr, "no engine: %s\n", engine.error().c_str());
    return 1;
  }
  std::vector<fs::path> files;
  for (const char* dir : {"score_reader/tests/corpus"})
    for (const auto& e : fs::directory_iterator(fs::path(TESSALINE_SOURCE_DIR) / dir))
      if (e.path().extension() == ".pdf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  // Every third file, so that the 30 come from all three engravers rather than the first letters.
  std::vector<Page> pages;
  std::vector<std::vector<uint8_t>> held;
  for (std::size_t i = 0; i < files.size() && pages.size() < 30; i += 3) {
    held.push_back(bench::read_file(files[i].string()));
    auto doc = (*engine)->open_document(held.back());
    if (!doc || (*doc)->page_count() == 0) continue;
    auto size = (*doc)->page_size(0);
    if (!size) continue;
    Page p;
    p.name = files[i].filename().string();
    // The loader's size: the longer side at most 4096 pixels.
    const float fit = std::min(scale, 4096.0f / std::max(size->width, size->height));
    p.width = static_cast<uint32_t>(size->width * fit);
    p.height = static_cast<uint32_t>(size->height * fit);
    p.doc = std::move(*doc);
    pages.push_back(std::move(p));
  }
  std::printf("%zu pages (first pages of distinct scores) at %.2f pixels a point, pinned to processor %d, %d runs\n",
              pages.size(), scale, cpu, runs);
  std::vector<double> draw_rgba, draw_rgb, box_rgba, box_rgb;
  std::vector<uint8_t> buffer;
  std::size_t boxed = 0;
  for (int run = 0; run < runs; ++run) {
    double t_draw_rgba = 0, t_draw_rgb = 0, t_box_rgba = 0, t_box_rgb = 0;
    for (auto& p : pages) {
      // Draws the page in the form asked and finds its box, timing each.
      auto side = [&](bool rgb, double& t_draw, double& t_box) {
        auto t = bench::Clock::now();
        auto image = rgb ? p.doc->render_page_rgb(0, p.width, p.height, buffer, {})
                         : p.doc->render_page(0, p.width, p.height, buffer, {});
        t_draw += bench::ms_since(t);
        if (!image) return;
        t = bench::Clock::now();
        const auto box =
            client::geometry::detect_content_bounds_pixels(image->pixels, p.width, p.height, image->channels);
        t_box += bench::ms_since(t);
        boxed += box.has_value();
        buffer = std::move(image->pixels);
      };
      bench::in_turn(run, [&] { side(true, t_draw_rgb, t_box_rgb); }, [&] { side(false, t_draw_rgba, t_box_rgba); });
    }
    draw_rgba.push_back(t_draw_rgba);
    draw_rgb.push_back(t_draw_rgb);
    box_rgba.push_back(t_box_rgba);
    box_rgb.push_back(t_box_rgb);
  }
  const double n = static_cast<double>(pages.size());
  auto per_page = [n](std::vector<double> v) {
    for (double& x : v) x /= n;
    return bench::show(bench::spread(std::move(v)), 3);
  };
  auto line = [&](const char* what, const std::vector<double>& v) {
    std::printf("  %-14s %s ms a page, %s ms the %zu pages\n", what, per_page(v).c_str(),
                bench::show(bench::spread(v), 1).c_str(), pages.size());
  };
  std::printf("wall time, median [lowest-highest] of %d runs\n", runs);
  line("draw RGB", draw_rgb);
  line("box of RGB", box_rgb);
  line("draw RGBA", draw_rgba);
  line("box of RGBA", box_rgba);
  std::printf("pages with a box, over the runs and both forms: %zu of %zu\n", boxed, pages.size() * runs * 2);
  return 0;
}
