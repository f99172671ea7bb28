// What finding the content box adds to drawing the first pages of a score, the work the loader's
// worker does for each of the first 30 pages between opening a file and the crop dialog's
// proposal. The pages are the first pages of 30 different engraved scores of the repository
// (LilyPond, MuseScore and abcm2ps pieces), each drawn by the engine as RGBA and as the opaque RGB
// the loader draws for the screen, at two pixels a point (the board's size at the default zoom)
// or as asked, the longer side at most 4096 pixels as in the loader. Two ways of finding the box
// of the same drawn pixels, in the same state, in turn run by run on one processor:
//   grey: each pixel turned into one grey byte in a buffer of its own, then a pass along every row
//         and one down every column;
//   in place: the pixels read where they lie, from the four sides inwards, only inside what the
//         page painted (the engine notes it while drawing).
// Each run times, for the 30 pages, the drawing and each way of finding the box; printed are the
// medians of the runs with their lowest and highest, per page and for the 30 pages, and how many
// boxes differ between the two ways (none should).
//   tessaline_bench_content_bounds [runs] [pixels a point, 2 by default]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
  std::vector<double> draw_rgba, draw_rgb, grey_rgba, inplace_rgba, grey_rgb, inplace_rgb;
  std::size_t disagree = 0;
  std::vector<uint8_t> buffer;
  for (int run = 0; run < runs; ++run) {
    double t_draw_rgba = 0, t_draw_rgb = 0, t_grey_rgba = 0, t_inplace_rgba = 0, t_grey_rgb = 0, t_inplace_rgb = 0;
    for (auto& p : pages) {
      auto t = bench::Clock::now();
      auto rgba = p.doc->render_page(0, p.width, p.height, buffer, {});
      t_draw_rgba += bench::ms_since(t);
      if (!rgba) continue;
      using Box = std::optional<client::geometry::NormRect>;
      // Times both ways on the same pixels, in turn, and counts a box that differs.
      auto both = [&](const std::function<Box()>& grey, const std::function<Box()>& in_place, double& t_grey,
                      double& t_in_place) {
        Box a, b;
        auto timed = [](const std::function<Box()>& find, Box& box, double& total) {
          const auto s = bench::Clock::now();
          box = find();
          total += bench::ms_since(s);
        };
        bench::in_turn(run, [&] { timed(grey, a, t_grey); }, [&] { timed(in_place, b, t_in_place); });
        disagree += !(a.has_value() == b.has_value() && (!a || (a->left == b->left && a->top == b->top &&
                                                                a->right == b->right && a->bottom == b->bottom)));
      };
      both([&] { return client::geometry::detect_content_bounds_rgba(rgba->pixels, p.width, p.height); },
           [&] {
             return client::geometry::detect_content_bounds_pixels(rgba->pixels, p.width, p.height, 4, rgba->painted);
           },
           t_grey_rgba, t_inplace_rgba);
      buffer = std::move(rgba->pixels);
      t = bench::Clock::now();
      auto rgb = p.doc->render_page_rgb(0, p.width, p.height, buffer, {}, true);
      t_draw_rgb += bench::ms_since(t);
      if (!rgb) continue;
      both(
          [&] {
            // The RGB pixels turned grey the same way, then the same two passes.
            const std::size_t n = std::size_t{p.width} * p.height;
            std::vector<uint8_t> grey(n);
            for (std::size_t i = 0; i < n; ++i) {
              const uint8_t* q = &rgb->pixels[i * 3];
              grey[i] = static_cast<uint8_t>((77u * q[0] + 150u * q[1] + 29u * q[2]) >> 8);
            }
            return client::geometry::detect_content_bounds(grey, p.width, p.height);
          },
          [&] { return client::geometry::detect_content_bounds_pixels(rgb->pixels, p.width, p.height, 3, rgb->painted); },
          t_grey_rgb, t_inplace_rgb);
      buffer = std::move(rgb->pixels);
    }
    draw_rgba.push_back(t_draw_rgba);
    draw_rgb.push_back(t_draw_rgb);
    grey_rgba.push_back(t_grey_rgba);
    inplace_rgba.push_back(t_inplace_rgba);
    grey_rgb.push_back(t_grey_rgb);
    inplace_rgb.push_back(t_inplace_rgb);
  }
  const double n = static_cast<double>(pages.size());
  auto per_page = [n](std::vector<double> v) {
    for (double& x : v) x /= n;
    return bench::show(bench::spread(std::move(v)), 3);
  };
  auto line = [&](const char* what, const std::vector<double>& v) {
    std::printf("  %-28s %s ms a page, %s ms the %zu pages\n", what, per_page(v).c_str(),
                bench::show(bench::spread(v), 1).c_str(), pages.size());
  };
  std::printf("wall time, median [lowest-highest] of %d runs\n", runs);
  line("draw RGBA", draw_rgba);
  line("box of RGBA, grey", grey_rgba);
  line("box of RGBA, in place", inplace_rgba);
  line("draw RGB", draw_rgb);
  line("box of RGB, grey", grey_rgb);
  line("box of RGB, in place", inplace_rgb);
  std::printf("boxes that differ between the ways: %zu\n", disagree);
  return disagree == 0 ? 0 : 1;
}
