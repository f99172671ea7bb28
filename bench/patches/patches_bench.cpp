// flatten_patches of 300 corrections (white-outs with their staff lines, moved heads, signs,
// slurs) over a 40-page engraved score (the ten-page LilyPond fixture four times over), against
// apply_patches with no patch: the same load of the document and the same save of it, drawing
// nothing. Both sides run in this process, pinned to one processor, alternating run by run.
// Printed: medians with [lowest-highest] over the runs, and the ratio ours / reference per run.

#include "bench/support/measure.hpp"
#include "bench/support/repeated_pages.hpp"
#include "shared/src/score_patch_engine/score_patch_engine.hpp"

namespace {

namespace sp = shared::score_patch;

std::vector<sp::ScorePatch> patches(std::size_t pages, std::size_t count) {
  std::vector<sp::ScorePatch> out;
  for (std::size_t i = 0; i < count; ++i) {
    sp::ScorePatch p;
    p.patch_id = fmt::format("p{}", i);
    p.page_index = static_cast<uint16_t>(i % pages);
    const float x = 0.1f + 0.8f * float(i % 17) / 17, top = 0.1f + 0.8f * float(i % 7) / 7;
    p.staff_space = 0.01f;
    p.staff_top = top;
    p.head_center = std::array<float, 2>{x, top + 0.02f};
    p.glyph_origin = {x - 0.006f, top + 0.015f};
    p.mask = sp::RectF32{x - 0.01f, top + 0.01f, 0.02f, 0.02f};
    switch (i % 4) {
      case 0: p.operation = sp::WhiteoutErase{}; break;
      case 1:
        p.operation = sp::ReplaceNotehead{};
        p.glyph_type = sp::NoteHeadBlack{};
        p.redraw = {{x - 0.01f, top - 0.01f, x + 0.01f, top - 0.01f}};
        break;
      case 2:
        p.operation = sp::ReplaceAccidental{};
        p.glyph_type = sp::Sharp{};
        p.mask.reset();
        break;
      default:
        p.operation = sp::InsertSlur{};
        p.glyph_type = sp::Slur{};
        p.mask.reset();
        for (int k = 0; k < 32; ++k)
          p.redraw.push_back({x + 0.002f * float(k), top, x + 0.002f * float(k + 1), top + 0.0005f * float(k % 16)});
    }
    out.push_back(p);
  }
  return out;
}

}  // namespace

int main() {
  const int cpu = bench::pin_to_one_processor();
  const auto ten = bench::read_file(std::string(TESSALINE_SOURCE_DIR) + "/score_reader/tests/fixtures/lilypond-ten-pages.pdf");
  const auto pdf = bench_support::repeated_pages(ten, 4);
  const auto list = patches(40, 300);
  std::vector<double> ours, ref, ratio;
  std::size_t sink = 0;
  const int runs = 15;
  for (int run = 0; run < runs; ++run) {
    double a = 0, b = 0;
    bench::in_turn(
        run,
        [&] {
          const auto t = bench::Clock::now();
          auto out = shared::score_patch_engine::flatten_patches(pdf, list);
          a = bench::ms_since(t);
          sink += out ? out->size() : 0;
        },
        [&] {
          const auto t = bench::Clock::now();
          auto out = score_reader::patch_engine::flatten::apply_patches(pdf, {});
          b = bench::ms_since(t);
          sink += out ? out->size() : 0;
        });
    ours.push_back(a);
    ref.push_back(b);
    ratio.push_back(a / b);
  }
  fmt::print("flatten_patches, 300 patches over 40 pages ({} bytes), processor {}, {} runs\n", pdf.size(), cpu, runs);
  fmt::print("  ours       {} ms\n", bench::show(bench::spread(ours)));
  fmt::print("  reference  {} ms  (apply_patches with no patch: the same load and save)\n", bench::show(bench::spread(ref)));
  fmt::print("  ratio      {}\n", bench::show(bench::spread(ratio)));
  return sink == 0;
}
