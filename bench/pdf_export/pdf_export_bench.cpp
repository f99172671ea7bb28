// Two figures, each side alternating with its reference run by run, both in this process:
//   export  the annotated export of a 20-page score with 500 marks a page (strokes, highlights,
//           texts, barres, slurs, fingering and notation stamps, fretboard diagrams and
//           staff bars) written to a file. The reference doing the same work is MuPDF opening
//           our exported file with its page contents stored plain and saving it with garbage
//           collection and compression to a file, as `mutool clean -gz` does: it parses the
//           document, deflates the same content streams and writes the same objects (it does not
//           write the operators, which our side does). Wall time and processor time of all
//           threads are printed. The same again with
//           MuPDF deflating those streams with zlib at its fastest level before it saves (zlib's
//           default level, which MuPDF's save uses, spends several times the effort). Two references
//           doing less are printed as well: MuPDF rewriting the blank source (no marks at all)
//           and MuPDF rewriting our exported file (its streams are compressed already);
//   long    the same export of a long score like a user's: 300 distinct pages engraved from
//           different sources (bench/support/distinct_score.py, or the score named) with 3,000
//           marks of the same kinds spread unevenly over them, against MuPDF compressing and
//           writing the same content as above;
//   merge   20 pages of one score put before the 20 pages of another, against qpdf's library
//           building the same selection into an empty document and writing it to memory, which
//           is what `qpdf --empty --pages` does.
// Printed: medians with [lowest-highest] over the runs and the ratio ours / reference per run.
//
// Usage: tessaline_bench_pdf_export [runs] [long.pdf]
//        tessaline_bench_pdf_export --ours N [OUT]   (only our export, N times: for a profiler;
//                                                     OUT keeps the file, to check it)
//        tessaline_bench_pdf_export --long N [long.pdf]  (only our export of the long score, one
//                                                     warm run, then N timed, each printed: for
//                                                     comparing two builds run in turn)

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/pdf_export/marks.hpp"
#include "bench/pdf_export/references.hpp"
#include "bench/support/measure.hpp"
#include "bench/support/repeated_pages.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/pdf/page_merge.hpp"
#include "client/src/export/annotated_export.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

using namespace client;
using bench::Clock;
using bench::ms_since;
using namespace bench::pdf_export;

namespace {

constexpr int kLongPages = 300, kLongMarks = 3000;

std::vector<uint8_t> long_score(const std::filesystem::path& dir, const char* named) {
  return bench_support::distinct_pages(named ? named : "", kLongPages, dir, TESSALINE_SOURCE_DIR);
}

std::vector<uint8_t> pages(uint32_t n, pdf::PageColor c) {
  auto r = pdf::generate_blank_pdf(pdf::BlankPdfSpec{n, 595, 842, c});
  return std::get<std::vector<uint8_t>>(r);
}

}  // namespace

int main(int argc, char** argv) {
  const bool only_ours = argc > 2 && std::string(argv[1]) == "--ours";
  const bool only_long = argc > 2 && std::string(argv[1]) == "--long";
  const char* n = only_ours || only_long ? argv[2] : argc > 1 ? argv[1] : nullptr;
  const int runs = n ? std::max(1, std::atoi(n)) : 11;
  const auto dir = std::filesystem::temp_directory_path() / fmt::format("tessaline-export-bench-{}", ::getpid());
  std::filesystem::create_directories(dir);
  if (only_long) {
    const auto score = long_score(dir, argc > 3 ? argv[3] : nullptr);
    if (score.empty()) return 1;
    const auto state = bench::pdf_export::spread_marks(kLongPages, kLongMarks);
    for (int r = 0; r <= runs; ++r) {
      const auto t = Clock::now();
      auto ok =
          export_::export_pdf_with_audio_qr(score, state, dir / "long.pdf", {}, export_::default_qr_options(), 1);
      const double took = ms_since(t);
      if (!ok) return fmt::print(stderr, "export failed: {}\n", ok.error()), 1;
      if (r > 0) fmt::print("{:.2f}\n", took);  // the first run only warms
    }
    std::filesystem::remove_all(dir);
    return 0;
  }
  const auto score = pages(20, {255, 255, 255});
  const auto state = bench::pdf_export::marks(20, 500);
  if (only_ours) {
    for (int r = 0; r < runs; ++r)
      if (!export_::export_pdf_with_audio_qr(score, state, dir / "ours.pdf", {}, export_::default_qr_options(),
                                                1))
        return 1;
    if (argc > 3)
      std::filesystem::copy_file(dir / "ours.pdf", argv[3], std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(dir);
    return 0;
  }

  // Warm both sides once (the faces deflated once per process, the allocator, the code), and make
  // the reference's input from our first file.
  if (auto ok =
          export_::export_pdf_with_audio_qr(score, state, dir / "ours.pdf", {}, export_::default_qr_options(), 1);
      !ok)
    return fmt::print(stderr, "export failed: {}\n", ok.error()), 1;
  const std::vector<uint8_t> exported = bench::read_file((dir / "ours.pdf").string());
  const std::vector<uint8_t> plain = plain_contents(exported);
  if (plain.empty()) return fmt::print(stderr, "mupdf could not store the content plain\n"), 1;
  if (mupdf_clean(plain, (dir / "ref3.pdf").c_str())) return fmt::print(stderr, "mupdf failed\n"), 1;
  const std::size_t ref_size = bench::read_file((dir / "ref3.pdf").string()).size();
  if (mupdf_fast_deflate(plain, (dir / "ref4.pdf").c_str())) return fmt::print(stderr, "mupdf failed\n"), 1;
  const std::size_t fast_size = bench::read_file((dir / "ref4.pdf").string()).size();

  bench::Paired like, like_cpu, fast, fast_cpu, exp, same_content;
  for (int r = 0; r < runs; ++r) {
    auto t = Clock::now();
    double c = bench::cpu_ms();
    auto ok =
        export_::export_pdf_with_audio_qr(score, state, dir / "ours.pdf", {}, export_::default_qr_options(), 1);
    const double ours = ms_since(t), ours_cpu = bench::cpu_ms() - c;
    if (!ok) return fmt::print(stderr, "export failed: {}\n", ok.error()), 1;
    t = Clock::now();
    c = bench::cpu_ms();
    if (mupdf_clean(plain, (dir / "ref3.pdf").c_str())) return fmt::print(stderr, "mupdf failed\n"), 1;
    like.add(ours, ms_since(t));
    like_cpu.add(ours_cpu, bench::cpu_ms() - c);
    t = Clock::now();
    c = bench::cpu_ms();
    if (mupdf_fast_deflate(plain, (dir / "ref4.pdf").c_str())) return fmt::print(stderr, "mupdf failed\n"), 1;
    fast.add(ours, ms_since(t));
    fast_cpu.add(ours_cpu, bench::cpu_ms() - c);
    t = Clock::now();
    if (mupdf_clean(score, (dir / "ref.pdf").c_str())) return fmt::print(stderr, "mupdf failed\n"), 1;
    exp.add(ours, ms_since(t));
    t = Clock::now();
    if (mupdf_clean(exported, (dir / "ref2.pdf").c_str())) return fmt::print(stderr, "mupdf failed\n"), 1;
    same_content.add(ours, ms_since(t));
  }
  fmt::print("export, 20 pages x 500 marks ({} bytes written): ours {} ms\n", exported.size(),
             bench::show(bench::spread(like.ours)));
  fmt::print("  the same work: MuPDF compressing and writing the same content ({} bytes written) {} ms, ratio {}\n",
             ref_size, bench::show(bench::spread(like.ref)), bench::show(like.ratio()));
  fmt::print("    processor time (all threads): ours {} ms, MuPDF {} ms, ratio {}\n",
             bench::show(bench::spread(like_cpu.ours)), bench::show(bench::spread(like_cpu.ref)),
             bench::show(like_cpu.ratio()));
  fmt::print(
      "  the same work at zlib's fastest level through MuPDF's stream calls ({} bytes written) {} ms, ratio {}\n",
      fast_size, bench::show(bench::spread(fast.ref)), bench::show(fast.ratio()));
  fmt::print("    processor time (all threads): ours {} ms, MuPDF {} ms, ratio {}\n",
             bench::show(bench::spread(fast_cpu.ours)), bench::show(bench::spread(fast_cpu.ref)),
             bench::show(fast_cpu.ratio()));
  fmt::print("  less work: MuPDF clean of the source (no marks) {} ms, ratio {}\n", bench::show(bench::spread(exp.ref)),
             bench::show(exp.ratio()));
  fmt::print("  less work: MuPDF clean of our exported file (nothing to compress) {} ms, ratio {}\n",
             bench::show(bench::spread(same_content.ref)), bench::show(same_content.ratio()));

  {
    const auto score_long = long_score(dir, argc > 2 ? argv[2] : nullptr);
    if (score_long.empty()) return 1;
    const auto state_long = bench::pdf_export::spread_marks(kLongPages, kLongMarks);
    const auto out = dir / "long.pdf";
    if (auto ok =
            export_::export_pdf_with_audio_qr(score_long, state_long, out, {}, export_::default_qr_options(), 1);
        !ok)
      return fmt::print(stderr, "export failed: {}\n", ok.error()), 1;
    const std::vector<uint8_t> long_plain = plain_contents(bench::read_file(out.string()));
    if (long_plain.empty()) return fmt::print(stderr, "mupdf could not store the content plain\n"), 1;
    bench::Paired long_like;
    for (int r = 0; r < runs; ++r) {
      double ours = 0, ref = 0;
      bool ok = true;
      bench::in_turn(
          r,
          [&] {
            const auto t = Clock::now();
            ok = ok && export_::export_pdf_with_audio_qr(score_long, state_long, out, {},
                                                            export_::default_qr_options(), 1);
            ours = ms_since(t);
          },
          [&] {
            const auto t = Clock::now();
            ok = ok && !mupdf_clean(long_plain, (dir / "long-ref.pdf").c_str());
            ref = ms_since(t);
          });
      if (!ok) return fmt::print(stderr, "long export or its reference failed\n"), 1;
      long_like.add(ours, ref);
    }
    fmt::print("export, {} distinct pages x {} marks spread over them: ours {} ms\n", kLongPages, kLongMarks,
               bench::show(bench::spread(long_like.ours)));
    fmt::print("  the same work: MuPDF compressing and writing the same content {} ms, ratio {}\n",
               bench::show(bench::spread(long_like.ref)), bench::show(long_like.ratio()));
  }

  const auto other = pages(20, {244, 236, 216});
  std::vector<uint32_t> all(20);
  for (uint32_t i = 0; i < 20; ++i) all[i] = i;
  bench::Paired merge;
  for (int r = 0; r < runs; ++r) {
    auto t = Clock::now();
    auto merged = pdf::merge_pdf(score, other, all, false);
    const double ours = ms_since(t);
    if (!std::holds_alternative<std::vector<uint8_t>>(merged)) return fmt::print(stderr, "merge failed\n"), 1;
    t = Clock::now();
    if (qpdf_pages(other, score) == 0) return 1;
    merge.add(ours, ms_since(t));
  }
  fmt::print("merge, 20 pages onto 20: ours {} ms, qpdf {} ms, ratio {}\n", bench::show(bench::spread(merge.ours)),
             bench::show(bench::spread(merge.ref)), bench::show(merge.ratio()));
  std::filesystem::remove_all(dir);
  return 0;
}
