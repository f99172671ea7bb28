// Transposing a dense page engraved by LilyPond (its page print measured once and kept, as the
// application keeps it) against MuPDF drawing the same page at board size (about 1000 pixels
// high) in the same process, the document opened once for both; both sides pinned to one
// processor and run in turn. Then the CPU time of painting the cached transposed page as the
// board does each frame. Last, the export of a ten-page score in another key (every page measured,
// redrawn, drawn into the PDF and its reading carried) against the score reader loading the same
// bytes and interpreting the same ten pages, the two in turn.
//
//   tessaline_transpose_bench [runs]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/measure.hpp"
#include "bench/support/mupdf_page.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/canvas/paint/transposed_page.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "shared/src/score_transpose/file.hpp"
#include "shared/src/score_transpose/fixed.hpp"
#include "shared/src/score_transpose/page.hpp"

namespace {

// A page full of beamed sixteenths, chords with accidentals, dotted notes and ties.
std::string dense_music() {
  std::string bars;
  for (int i = 0; i < 12; ++i)
    bars += "c16 d e f g a b c d c b a g f e d | <c e>8. <d fis>16 <e g>4 ~ <e g>8 <f a> <g bes>4 | "
            "g,16 a b c d e fis g a g fis e d c b a | c4. d8 e2 | ";
  return "\\relative c'' { \\clef treble \\time 4/4 " + bars + "}";
}

std::vector<uint8_t> engrave(const std::string& music = dense_music(), const std::string& name = "dense") {
  const auto dir = std::filesystem::temp_directory_path() / ("tessaline-transpose-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / (name + ".ly")) << "\\version \"2.24.0\"\n\\header { tagline = ##f }\n\\score { " << music
                                      << " \\layout { } }\n";
  const bool engraved =
      bench::run_here({"lilypond", "-s", "-o", (dir / name).string(), (dir / (name + ".ly")).string()}).ok;
  std::vector<uint8_t> pdf = engraved ? bench::read_file((dir / (name + ".pdf")).string()) : std::vector<uint8_t>{};
  std::filesystem::remove_all(dir);
  return pdf;
}

// Ten pages in G major with chord names over them.
std::string ten_pages() {
  std::string bars, chords;
  for (int page = 0; page < 10; ++page) {
    for (int i = 0; i < 6; ++i) {
      bars += "g8 a b c d c b a | <g b>4. fis8 e4 d | ";
      chords += "g1 d1:7/fis ";
    }
    bars += "\\pageBreak ";
  }
  return "<< \\new ChordNames \\chordmode { " + chords + "} \\new Staff \\relative c'' { \\key g \\major \\time 4/4 " +
         bars + "} >>";
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 21;
  const int cpu = bench::pin_to_one_processor();
  const std::vector<uint8_t> bytes = engrave();
  if (bytes.empty()) {
    std::fprintf(stderr, "lilypond could not engrave the page\n");
    return 1;
  }
  auto score = score_reader::pdf::ScorePdf::load(bytes);
  if (!score) {
    std::fprintf(stderr, "%s\n", score.error().c_str());
    return 1;
  }
  const auto pages =
      score_reader::page_reading::read_pages(score->page_count(), [&](std::size_t i) { return score->page(i); });
  const shared::score_transpose::PagePrint print = shared::score_transpose::page_print_of(*score, 0);
  const bench_support::MuPdfPage mupdf(bytes);

  bench::Paired p;
  shared::score_transpose::TransposedPage moved;
  for (int run = 0; run < runs; ++run) {
    double ours = 0, ref = 0;
    bench::in_turn(
        run,
        [&] {
          const auto t = bench::Clock::now();
          moved = shared::score_transpose::transpose_page_with(pages[0], print, false, 2, {});
          ours = bench::ms_since(t);
        },
        [&] {
          const auto t = bench::Clock::now();
          mupdf.draw();
          ref = bench::ms_since(t);
        });
    p.add(ours, ref);
  }
  // What a page costs the first time it is shown in another key: its print, measured once.
  std::vector<double> measuring;
  for (int run = 0; run < 5; ++run) {
    const auto t = bench::Clock::now();
    const auto again = shared::score_transpose::page_print_of(*score, 0);
    measuring.push_back(bench::ms_since(t));
    if (again.lines.size() != print.lines.size()) return 1;
  }
  std::printf("page_print_of, once per page:     %s ms\n", bench::show(bench::spread(measuring)).c_str());
  std::printf("cpu %d, %d runs, %zu bars, %zu notes redrawn\n", cpu, runs, pages[0].measures.size(),
              moved.drawn_notes.size());
  std::printf("transpose_page_with (print kept): %s ms\n", bench::show(bench::spread(p.ours)).c_str());
  std::printf("MuPDF page at 1000 px high:       %s ms\n", bench::show(bench::spread(p.ref)).c_str());
  std::printf("ratio ours / MuPDF, run by run:   %s\n", bench::show(p.ratio()).c_str());

  // The board's layer painting the cached page, 800 × 1131 points on screen.
  namespace paint = client::canvas::paint;
  paint::MarkupInput in;
  in.placement = paint::PagePlacement{0, {{0, 0}, {800, 1131}}, {{0, 0}, {800, 1131}}, 800.0f / 595.0f};
  in.hooks[4] = [&](paint::LayerContext& ctx) {
    paint::GlyphPainter glyphs = paint::outline_glyph_painter(ctx.out.shapes, true);
    paint::paint_transposed_page(ctx, moved, glyphs);
  };
  std::vector<double> frame;
  paint::PagePaint out;
  for (int run = 0; run < 5 * runs; ++run) {
    const double t = bench::cpu_ms();
    paint::paint_page_markups(in, out);
    frame.push_back(bench::cpu_ms() - t);
  }
  std::printf("painting the cached page (%zu notes, %zu shapes): %s ms CPU\n", moved.drawn_notes.size(),
              out.shapes.size(), bench::show(bench::spread(frame), 3).c_str());

  // The transposed export of ten pages against reading those ten pages.
  const std::vector<uint8_t> ten = engrave(ten_pages(), "ten");
  auto ten_score = score_reader::pdf::ScorePdf::load(ten);
  if (ten.empty() || !ten_score || ten_score->page_count() != 10) {
    std::fprintf(stderr, "lilypond could not engrave the ten pages\n");
    return 1;
  }
  const auto ten_read =
      score_reader::page_reading::read_pages(ten_score->page_count(), [&](std::size_t i) { return ten_score->page(i); });
  const shared::score_transpose::FixedScore fixed = shared::score_transpose::fixed_score(
      std::make_shared<const std::vector<score_reader::notation::PageNotation>>(ten_read), {}, {});
  // Two in turn: the export, and the reading of the same pages from the bytes.
  std::vector<double> cold, reading, cold_ratio;
  std::size_t bytes_out = 0, glyphs = 0;
  const int export_runs = std::max(5, runs / 3);
  for (int run = 0; run < export_runs; ++run) {
    double measured = 0, ref = 0;
    auto ours_cold = [&] {
      const auto t = bench::Clock::now();
      auto file = shared::score_transpose::exported_pages(ten, fixed, false, 2, {});
      measured = bench::ms_since(t);
      bytes_out = file ? file->size() : 0;
    };
    auto theirs = [&] {
      // From the bytes, as the export starts: the document loaded and its pages interpreted.
      const auto t = bench::Clock::now();
      auto fresh = score_reader::pdf::ScorePdf::load(ten);
      if (fresh)
        for (std::size_t i = 0; i < fresh->page_count(); ++i) glyphs += fresh->page(i).glyphs.size();
      ref = bench::ms_since(t);
    };
    // The order turns round run by run.
    if (run % 2 == 0) {
      ours_cold(), theirs();
    } else {
      theirs(), ours_cold();
    }
    cold.push_back(measured);
    reading.push_back(ref);
    cold_ratio.push_back(measured / ref);
  }
  if (bytes_out == 0) return 1;
  std::printf("%d runs, %zu bars over ten pages, %zu bytes out\n", export_runs,
              [&] {
                std::size_t n = 0;
                for (const auto& p : ten_read) n += p.measures.size();
                return n;
              }(),
              bytes_out);
  std::printf("exported_pages, ten pages up a tone, each page measured: %s ms\n",
              bench::show(bench::spread(cold)).c_str());
  std::printf("load + ScorePdf::page, ten pages:                        %s ms\n",
              bench::show(bench::spread(reading)).c_str());
  std::printf("ratio measured / reading, run by run:                    %s\n",
              bench::show(bench::spread(cold_ratio)).c_str());
  return glyphs > 0 ? 0 : 1;
}
