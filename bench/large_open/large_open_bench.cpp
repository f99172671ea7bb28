// A large PDF handed to the running window (dropped on it, or handed over by a second start):
// the longest time the window's thread is held before it can draw its next frame.
//
// The inputs are scanned scores: PDFs of pages that each hold one uncompressed 1240 × 1754 RGB
// scan (an A4 page at 150 dpi), of 64, 160 and 320 MB, each its own pages (no file repeated).
// Before every run the file is put out of the page cache (written back, then dropped with
// posix_fadvise), as a file a user opens for the first time in a while is.
//
// On the window: the whole file read and checked to open on the window's thread, timed whole. The
// program opens a dropped or handed-over file in the frame that takes it, and reads no more of it
// there than the engine needs to show it, so this is the most the window waits for. On a worker:
// the same read and check on a worker while the window's thread goes on with frames 16 ms apart,
// polling the read; timed is the longest the window's thread went without finishing a frame.
// Both in one process pinned to one processor, alternating run by run; medians with their spread.
//
// Usage: tessaline_bench_large_open [runs, default 5]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "base/src/file_bytes.hpp"
#include "base/src/shared_bytes.hpp"
#include "client/src/pdf/engine.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kScanW = 1240, kScanH = 1754;

// A PDF of `pages` pages, each one uncompressed RGB scan of its own noise.
void write_scanned_score(const fs::path& path, int pages, unsigned seed) {
  std::ofstream out(path, std::ios::binary);
  std::vector<std::size_t> offsets;
  std::size_t at = 0;
  auto put = [&](const std::string& s) {
    out << s;
    at += s.size();
  };
  auto object = [&](const std::string& body) {
    offsets.push_back(at);
    put(fmt::format("{} 0 obj\n{}\nendobj\n", offsets.size(), body));
  };
  put("%PDF-1.4\n");
  std::string kids;
  for (int p = 0; p < pages; ++p) kids += fmt::format("{} 0 R ", 3 + 3 * p);
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object(fmt::format("<< /Type /Pages /Count {} /Kids [{}] >>", pages, kids));
  std::mt19937 rng(seed);
  std::vector<char> scan(std::size_t(kScanW) * kScanH * 3);
  for (int p = 0; p < pages; ++p) {
    const int page = 3 + 3 * p;
    object(fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /S {} 0 R >> >> "
                       "/Contents {} 0 R >>",
                       page + 1, page + 2));
    for (auto& c : scan) c = char(rng() & 0xff);
    offsets.push_back(at);
    put(fmt::format("{} 0 obj\n<< /Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace /DeviceRGB "
                    "/BitsPerComponent 8 /Length {} >>\nstream\n",
                    offsets.size(), kScanW, kScanH, scan.size()));
    out.write(scan.data(), std::streamsize(scan.size()));
    at += scan.size();
    put("\nendstream\nendobj\n");
    const std::string draw = "q 595 0 0 842 0 0 cm /S Do Q";
    object(fmt::format("<< /Length {} >>\nstream\n{}\nendstream", draw.size(), draw));
  }
  const std::size_t xref = at;
  put(fmt::format("xref\n0 {}\n0000000000 65535 f \n", offsets.size() + 1));
  for (auto o : offsets) put(fmt::format("{:010} 00000 n \n", o));
  put(fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", offsets.size() + 1, xref));
}

void drop_from_cache(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// The read and check a large file gets before it opens; whether it passed.
bool read_and_check(const fs::path& path) {
  auto bytes = base::read_file_bytes(path);
  return bytes && client::pdf::check_opens_document(base::SharedBytes(std::move(*bytes)));
}

double on_the_window(const fs::path& path) {
  const auto t = bench::Clock::now();
  if (!read_and_check(path)) std::printf("%s did not open\n", path.c_str());
  return bench::ms_since(t);
}

// The longest frame of the window's thread while a worker reads.
double on_a_worker(const fs::path& path) {
  auto read = std::async(std::launch::async, [&] { return read_and_check(path); });
  double longest = 0;
  for (;;) {
    const auto t = bench::Clock::now();
    const bool done = read.wait_for(0s) == std::future_status::ready;
    longest = std::max(longest, bench::ms_since(t));
    if (done) break;
    std::this_thread::sleep_for(16ms);
  }
  if (!read.get()) std::printf("%s did not open\n", path.c_str());
  return longest;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
  const int cpu = bench::pin_to_one_processor();
  std::string t = (fs::temp_directory_path() / "tessaline-large-open-XXXXXX").string();
  if (!::mkdtemp(t.data())) return 1;
  const fs::path dir = t;
  std::printf("pinned to processor %d; %d runs a side, alternating, each file out of the page cache first\n", cpu,
              runs);
  const std::size_t page_bytes = std::size_t(kScanW) * kScanH * 3;
  unsigned seed = 1;
  for (int mb : {64, 160, 320}) {
    const int pages = int((std::size_t(mb) << 20) / page_bytes);
    const fs::path ours_file = dir / fmt::format("ours-{}.pdf", mb), ref_file = dir / fmt::format("ref-{}.pdf", mb);
    write_scanned_score(ours_file, pages, seed++);
    write_scanned_score(ref_file, pages, seed++);
    bench::Paired p;
    for (int run = 0; run < runs; ++run) {
      double o = 0, r = 0;
      bench::in_turn(
          run, [&] { drop_from_cache(ours_file), o = on_a_worker(ours_file); },
          [&] { drop_from_cache(ref_file), r = on_the_window(ref_file); });
      p.add(o, r);
    }
    std::printf("%d MB (%d scanned pages): the window's thread held, ms: read on a worker (longest frame) %s; "
                "read on the window %s\n",
                int(fs::file_size(ref_file) >> 20), pages, bench::show(bench::spread(p.ours), 2).c_str(),
                bench::show(bench::spread(p.ref), 1).c_str());
  }
  fs::remove_all(dir);
  return 0;
}
