// A page turn and a far jump as a user sees them: the program against mupdf-gl, both showing the
// same 200-page score side by side on one X display, each warm, both pinned with taskset to one
// processor (the bench reads the screen from another). For each step the bench sends the key
// through the X server's test extension, as a keyboard would, and reads the window's pixels from
// the server over and over until they are those the window settles on once that page is shown;
// the time from the key to that reading is the step's time. The pixels to wait for are learnt in
// a round before the measured ones, each step made once and the window left to settle.
//
// The steps, from page 1: Page Down (page 2); back; a jump to page 150 (the program: its page
// field, clicked, the number typed, Enter timed; mupdf-gl: "150" typed, "g" timed); Page Down
// there (page 151); a jump back to page 1. The side that goes first changes from run to run.
// While a side waits for its page, the bench also counts how long its window showed a blank page
// where the page's music goes (the middle of the window, half its width and height, all but 0.2 %
// white).
//
// The score is made here with qpdf from this repository's own engravings (LilyPond's ten-page and
// twenty-page scores and a MuseScore page, joined and repeated to 200 pages), each page stamped
// with its number so that no two pages look alike.
//
// mupdf-gl comes with Debian's mupdf package (bench/page_jump/run installs it when it is missing).
// Without a display the bench starts itself again under xvfb-run. PAGE_JUMP_SHOTS=folder keeps
// the pixels waited for and those shown when a page never shows.
// Usage: [PAGE_JUMP_CPU=n] tessaline_bench_page_jump [runs] [program] [score.pdf]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "bench/support/measure.hpp"
#include "bench/support/repeated_pages.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using bench::Clock;

constexpr int kWidth = 640, kHeight = 800;  // each window
constexpr int kScreenWidth = 1400, kScreenHeight = 900;
constexpr int kFarPage = 150;

// The X test extension, opened at run time from the library xdotool itself uses, so that the
// bench needs no development files beyond Xlib's.
struct FakeInput {
  using KeyFn = int (*)(Display*, unsigned, int, unsigned long);
  KeyFn key = nullptr;
  bool open() {
    void* lib = ::dlopen("libXtst.so.6", RTLD_NOW);
    if (!lib) return false;
    key = reinterpret_cast<KeyFn>(::dlsym(lib, "XTestFakeKeyEvent"));
    return key != nullptr;
  }
};

struct Shot {
  std::vector<uint32_t> px;
};

class ScreenReader {
 public:
  bool open() {
    display_ = XOpenDisplay(nullptr);
    return display_ && input_.open();
  }
  ~ScreenReader() {
    if (display_) XCloseDisplay(display_);
  }
  // The pixels of the screen's rectangle at (x, y), kWidth × kHeight.
  Shot grab(int x, int y) {
    Shot s;
    XImage* img = XGetImage(display_, DefaultRootWindow(display_), x, y, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!img) return s;
    s.px.resize(std::size_t(kWidth) * kHeight);
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c) {
        uint32_t p = 0;
        std::memcpy(&p, img->data + std::size_t(r) * std::size_t(img->bytes_per_line) + std::size_t(c) * 4, 4);
        s.px[std::size_t(r) * kWidth + c] = p & 0xFFFFFF;
      }
    XDestroyImage(img);
    return s;
  }
  // Presses and releases a key (an X key symbol's name, as xdotool names keys), at once.
  void key(const char* name) {
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
    input_.key(display_, code, 1, 0);
    input_.key(display_, code, 0, 0);
    XFlush(display_);
  }

 private:
  Display* display_ = nullptr;
  FakeInput input_;
};

// The share of pixels that differ between two readings by more than a faint anti-aliasing step,
// over the rows where each window shows the page turned to (a fifth from the top to 85 %): the
// program's tip bar and the bottom of the page before above, and the notice of a turned page
// below, are not that page.
double differing(const Shot& a, const Shot& b) {
  if (a.px.size() != b.px.size() || a.px.empty()) return 1;
  std::size_t n = 0;
  const std::size_t from = std::size_t(kHeight / 5) * kWidth, to = std::size_t(kHeight * 85 / 100) * kWidth;
  for (std::size_t i = from; i < to; ++i) {
    const uint32_t p = a.px[i], q = b.px[i];
    for (int s = 0; s < 24; s += 8)
      if (std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF)) > 40) {
        ++n;
        break;
      }
  }
  return double(n) / double(to - from);
}

// A page counts as shown when at most this share of the window differs from its settled pixels
// (a text caret, a spinner's turn).
constexpr double kSame = 0.001;

// The window's middle (its middle half each way) nearly all white: a page drawn without its music.
bool blank_page(const Shot& s) {
  if (s.px.empty()) return false;
  std::size_t white = 0, all = 0;
  for (int r = kHeight / 4; r < 3 * kHeight / 4; ++r)
    for (int c = kWidth / 4; c < 3 * kWidth / 4; ++c, ++all) {
      const uint32_t p = s.px[std::size_t(r) * kWidth + c];
      white += ((p >> 16) & 0xFF) > 235 && ((p >> 8) & 0xFF) > 235 && (p & 0xFF) > 235;
    }
  return white * 1000 >= all * 998;
}

struct Side {
  std::string name;
  pid_t pid = -1;
  std::string window;
  int x = 0;
  // Everything before the timed key of a jump to `page` (1-based), and that key.
  std::function<void(int page)> before_jump;
  const char* jump_key = "";
  Shot page1, turned, far, far_turned;
  std::vector<double> turn_ms, jump_ms, far_turn_ms, blank_ms, turn_blank_ms, far_turn_blank_ms;
};

// Reads the window until it stops changing for `quiet`, and returns what it shows.
Shot settle(ScreenReader& screen, const Side& side, std::chrono::milliseconds quiet = 800ms) {
  Shot last = screen.grab(side.x, 0);
  auto still_since = Clock::now();
  for (const auto give_up = Clock::now() + 20s; Clock::now() < give_up;) {
    std::this_thread::sleep_for(20ms);
    Shot now = screen.grab(side.x, 0);
    if (differing(now, last) > 0) {
      last = std::move(now);
      still_since = Clock::now();
    } else if (Clock::now() - still_since >= quiet) {
      break;
    }
  }
  return last;
}

struct Waited {
  double ms = -1;        // key to the first reading that showed the page; -1: never within 10 s
  double blank_ms = 0;   // of that, the time a blank page was shown
};

// Sends `key` and reads the window until it shows `target`.
Waited wait_for(ScreenReader& screen, const Side& side, const char* key, const Shot& target) {
  Waited w;
  const auto t0 = Clock::now();
  screen.key(key);
  std::optional<Clock::time_point> blank_from;
  for (const auto give_up = t0 + 10s; Clock::now() < give_up;) {
    const auto at = Clock::now();
    const Shot s = screen.grab(side.x, 0);
    const bool blank = blank_page(s);
    if (blank && !blank_from) blank_from = at;
    if (!blank && blank_from) {
      w.blank_ms += std::chrono::duration<double, std::milli>(at - *blank_from).count();
      blank_from.reset();
    }
    if (differing(s, target) <= kSame) {
      w.ms = std::chrono::duration<double, std::milli>(at - t0).count();
      return w;
    }
  }
  // What was waited for and what the window showed instead, for a look at what went wrong.
  if (const char* dir = std::getenv("PAGE_JUMP_SHOTS")) {
    auto write = [&](const Shot& shot, const char* name) {
      std::ofstream out(fmt::format("{}/{}-{}-{}.ppm", dir, side.name, key, name), std::ios::binary);
      out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
      for (const uint32_t p : shot.px) out << char(p >> 16) << char(p >> 8) << char(p);
    };
    write(target, "wanted");
    write(screen.grab(side.x, 0), "shown");
  }
  return w;
}

void focus(const Side& side) { bench::run({"xdotool", "windowfocus", "--sync", side.window}); }

// One round of a side's steps from page 1; with `learn`, the pixels each step settles on are
// learnt instead of timed.
bool one_round(ScreenReader& screen, Side& side, bool learn) {
  focus(side);
  auto step = [&](const char* key, Shot& target, std::vector<double>* times) {
    if (learn) {
      screen.key(key);
      target = settle(screen, side);
      return true;
    }
    const Waited w = wait_for(screen, side, key, target);
    if (w.ms < 0) return false;
    if (times) times->push_back(w.ms);
    if (times == &side.jump_ms) side.blank_ms.push_back(w.blank_ms);
    if (times == &side.turn_ms) side.turn_blank_ms.push_back(w.blank_ms);
    if (times == &side.far_turn_ms) side.far_turn_blank_ms.push_back(w.blank_ms);
    // The program takes two page keys at least 450 ms apart (a pedal's bounce is not a turn).
    settle(screen, side, 600ms);
    return true;
  };
  bool ok = step("Next", side.turned, &side.turn_ms);
  ok = ok && step("Prior", side.page1, nullptr);
  side.before_jump(kFarPage);
  ok = ok && step(side.jump_key, side.far, &side.jump_ms);
  ok = ok && step("Next", side.far_turned, &side.far_turn_ms);
  side.before_jump(1);
  ok = ok && step(side.jump_key, side.page1, nullptr);
  return ok;
}

std::vector<uint8_t> joined(const std::vector<std::string>& files) {
  QPDF out;
  out.emptyPDF();
  QPDFPageDocumentHelper into(out);
  std::vector<std::unique_ptr<QPDF>> sources;
  for (const std::string& f : files) {
    sources.push_back(std::make_unique<QPDF>());
    sources.back()->processFile(f.c_str());
    for (auto& page : QPDFPageDocumentHelper(*sources.back()).getAllPages()) into.addPage(page, false);
  }
  QPDFWriter w(out);
  w.setOutputMemory();
  w.write();
  std::unique_ptr<Buffer> b(w.getBuffer());
  return {b->getBuffer(), b->getBuffer() + b->getSize()};
}

// The pages of `pdf` each stamped with its number in large figures down its right side, so that
// every page looks unlike every other even where the score repeats.
std::vector<uint8_t> numbered(const std::vector<uint8_t>& pdf) {
  QPDF doc;
  doc.processMemoryFile("score.pdf", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  QPDFObjectHandle font = doc.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>"));
  int n = 0;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(doc).getAllPages()) {
    ++n;
    QPDFObjectHandle resources = page.getAttribute("/Resources", true).shallowCopy();
    QPDFObjectHandle fonts =
        resources.hasKey("/Font") ? resources.getKey("/Font").shallowCopy() : QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/BenchNumber", font);
    resources.replaceKey("/Font", fonts);
    page.getObjectHandle().replaceKey("/Resources", resources);
    QPDFObjectHandle box = page.getMediaBox();
    const double right = box.getArrayItem(2).getNumericValue(), top = box.getArrayItem(3).getNumericValue();
    std::string stamp = "Q q 0 g BT /BenchNumber 72 Tf";
    for (const double down : {220.0, 470.0})
      stamp += fmt::format(" 1 0 0 1 {:.0f} {:.0f} Tm ({}) Tj", right - 190, top - down, n);
    stamp += " ET Q";
    page.addPageContents(QPDFObjectHandle::newStream(&doc, "q "), true);
    page.addPageContents(QPDFObjectHandle::newStream(&doc, stamp), false);
  }
  QPDFWriter w(doc);
  w.setOutputMemory();
  w.write();
  std::unique_ptr<Buffer> b(w.getBuffer());
  return {b->getBuffer(), b->getBuffer() + b->getSize()};
}

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Starts `argv` and waits for its window (found by `find`, the arguments of xdotool search), then
// puts it at (x, 0) at the size every side has.
std::optional<std::string> place(const std::vector<std::string>& find, int x) {
  for (int i = 0; i < 200; ++i) {
    std::this_thread::sleep_for(50ms);
    std::vector<std::string> args = {"xdotool", "search", "--onlyvisible"};
    args.insert(args.end(), find.begin(), find.end());
    if (auto found = bench::output_of(args); found && !found->empty()) {
      const std::string id = found->substr(0, found->find('\n'));
      bench::run({"xdotool", "windowsize", "--sync", id, std::to_string(kWidth), std::to_string(kHeight)});
      bench::run({"xdotool", "windowmove", "--sync", id, std::to_string(x), "0"});
      return id;
    }
  }
  return std::nullopt;
}

void report(const char* what, const std::vector<double>& ours, const std::vector<double>& ref) {
  bench::Paired p;
  for (std::size_t i = 0; i < std::min(ours.size(), ref.size()); ++i) p.add(ours[i], ref[i]);
  fmt::print("  {:<30} {:>26} {:>26}   ratio {}\n", what, bench::show(bench::spread(ours), 1) + " ms",
             bench::show(bench::spread(ref), 1) + " ms", bench::show(p.ratio()));
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) return bench::again_under_xvfb(argc, argv, kScreenWidth, kScreenHeight);
  if (!bench::run({"sh", "-c", "command -v mupdf-gl"})) {
    std::fprintf(stderr, "mupdf-gl is missing (Debian's mupdf package; bench/page_jump/run installs it)\n");
    return 2;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::string program =
      argc > 2 && *argv[2] ? std::string(argv[2]) : (fs::path(TESSALINE_BINARY_DIR) / "client" / "tessaline").string();
  // The measured programs share one processor; the bench reads the screen from another.
  cpu_set_t mine;
  CPU_ZERO(&mine);
  sched_getaffinity(0, sizeof mine, &mine);
  // The lowest processor allowed goes to the programs, the next to the bench itself, unless
  // PAGE_JUMP_CPU names the programs' processor among those allowed.
  int cpu = -1, other = -1;
  const char* chosen = std::getenv("PAGE_JUMP_CPU");
  const int wanted = chosen && *chosen ? std::atoi(chosen) : -1;
  if (wanted >= 0 && wanted < CPU_SETSIZE && CPU_ISSET(wanted, &mine)) cpu = wanted;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (!CPU_ISSET(c, &mine) || c == cpu) continue;
    if (cpu < 0) cpu = c;
    else if (other < 0) other = c;
  }
  if (other >= 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(other, &set);
    sched_setaffinity(0, sizeof set, &set);
  }
  ScreenReader screen;
  if (!screen.open()) {
    std::fprintf(stderr, "cannot read the screen or send keys on %s\n", std::getenv("DISPLAY"));
    return 2;
  }

  std::string t = (fs::temp_directory_path() / "tessaline-page-jump-XXXXXX").string();
  if (!::mkdtemp(t.data())) return 1;
  const fs::path dir = t;
  const std::string root = TESSALINE_SOURCE_DIR;
  std::vector<uint8_t> source =
      argc > 3 ? bench::read_file(argv[3])
               : joined({root + "/score_reader/tests/fixtures/lilypond-ten-pages.pdf",
                         root + "/client/tests/fixtures/pdf/score-20.pdf",
                         root + "/score_reader/tests/fixtures/musescore-orchestra.pdf"});
  const fs::path score = dir / "score-200.pdf";
  write_file(score, numbered(bench_support::pages_to_count(source, 200)));

  // The program: a home of its own, started once before so that its glyph atlases are built.
  // A runtime folder of its own too: a window of the program running elsewhere (another bench, a
  // user's) would otherwise be handed the score, and this start would end without a window.
  const fs::path home = dir / "home";
  fs::create_directories(home / "runtime");
  fs::permissions(home / "runtime", fs::perms::owner_all);
  // A returning user's settings: a first start would put its first-run question over the page.
  fs::create_directories(home / "settings");
  std::ofstream(home / "settings" / "history.json") << "{\"username\": \"\", \"items\": []}";
  const std::vector<std::string> env = {"HOME=" + home.string(), "ZORV_HISTORY_DIR=" + (home / "settings").string(),
                                        "XDG_CONFIG_HOME=" + (home / "config").string(),
                                        "XDG_DATA_HOME=" + (home / "data").string(),
                                        "XDG_CACHE_HOME=" + (home / "cache").string(),
                                        "XDG_RUNTIME_DIR=" + (home / "runtime").string()};
  const std::string taskset_cpu = std::to_string(cpu);
  {
    const pid_t first = bench::start({"taskset", "-c", taskset_cpu, program, score.string()}, env);
    if (const auto w = bench::window_of(first)) bench::wait_until_quiet(first);
    bench::end(first);
  }
  Side ours{.name = "Tessaline"};
  ours.pid = bench::start({"taskset", "-c", taskset_cpu, program, score.string()}, env);
  const auto ours_window = place({"--pid", std::to_string(ours.pid), "--name", "."}, 0);
  Side mupdf{.name = "mupdf-gl"};
  mupdf.pid = bench::start({"taskset", "-c", taskset_cpu, "mupdf-gl", "-r", "72", score.string()});
  const auto mupdf_window = place({"--name", "^score-200.pdf - [0-9]"}, kWidth);
  if (!ours_window || !mupdf_window) {
    std::fprintf(stderr, "a window never came\n");
    bench::end(ours.pid);
    bench::end(mupdf.pid);
    return 1;
  }
  ours.window = *ours_window;
  mupdf.window = *mupdf_window;
  mupdf.x = kWidth;
  bench::wait_until_quiet(ours.pid);
  // The program's page field: in the page pill at the window's bottom left, after the previous-page
  // key; clicked, it takes the number typed, and Enter goes there. The pointer is then put outside
  // both windows, so that no hover changes what they show.
  ours.before_jump = [&](int page) {
    bench::run({"xdotool", "mousemove", "--window", ours.window, "62", std::to_string(kHeight - 27), "click", "1"});
    std::this_thread::sleep_for(150ms);
    bench::run({"xdotool", "key", "ctrl+a", "type", std::to_string(page)});
    bench::run({"xdotool", "mousemove", std::to_string(kScreenWidth - 20), std::to_string(kScreenHeight - 20)});
    settle(screen, ours, 300ms);
  };
  ours.jump_key = "Return";
  mupdf.before_jump = [&](int page) {
    bench::run({"xdotool", "type", std::to_string(page)});
    settle(screen, mupdf, 300ms);
  };
  mupdf.jump_key = "g";
  bench::run({"xdotool", "mousemove", std::to_string(kScreenWidth - 20), std::to_string(kScreenHeight - 20)});

  Side* sides[] = {&ours, &mupdf};
  bool ok = true;
  for (Side* s : sides) {
    s->page1 = settle(screen, *s);
    ok = ok && one_round(screen, *s, true) && one_round(screen, *s, false);  // learnt, then once more unmeasured
    s->turn_ms.clear();
    s->jump_ms.clear();
    s->far_turn_ms.clear();
    s->blank_ms.clear();
    s->turn_blank_ms.clear();
    s->far_turn_blank_ms.clear();
  }
  int failed = 0;
  for (int i = 0; ok && i < runs; ++i)
    bench::in_turn(
        i, [&] { failed += !one_round(screen, ours, false); }, [&] { failed += !one_round(screen, mupdf, false); });
  bench::end(ours.pid);
  bench::end(mupdf.pid);
  fs::remove_all(dir);
  if (!ok) {
    std::fprintf(stderr, "a side never settled on its pages\n");
    return 1;
  }
  fmt::print("200-page score, both windows {}x{} on one display, both pinned to processor {}, {} runs in turns; "
             "key to the window showing the page, median [lowest-highest]\n",
             kWidth, kHeight, cpu, runs);
  fmt::print("  {:<30} {:>26} {:>26}\n", "", "Tessaline", "mupdf-gl");
  report("Page Down, page 1 to 2", ours.turn_ms, mupdf.turn_ms);
  report(fmt::format("jump, page 1 to {}", kFarPage).c_str(), ours.jump_ms, mupdf.jump_ms);
  report(fmt::format("Page Down, page {} to {}", kFarPage, kFarPage + 1).c_str(), ours.far_turn_ms,
         mupdf.far_turn_ms);
  fmt::print("  {:<30} {:>26} {:>26}\n", "blank page shown on the jump", bench::show(bench::spread(ours.blank_ms), 1) + " ms",
             bench::show(bench::spread(mupdf.blank_ms), 1) + " ms");
  fmt::print("  {:<30} {:>26}\n", "blank on Page Down 1 to 2", bench::show(bench::spread(ours.turn_blank_ms), 1) + " ms");
  fmt::print("  {:<30} {:>26}\n", "blank on Page Down far", bench::show(bench::spread(ours.far_turn_blank_ms), 1) + " ms");
  {
    int n1 = 0, n2 = 0, n3 = 0;
    for (double b : ours.turn_blank_ms) n1 += b > 0;
    for (double b : ours.far_turn_blank_ms) n2 += b > 0;
    for (double b : ours.blank_ms) n3 += b > 0;
    fmt::print("  rounds with a blank reading: Page Down {} / far Page Down {} / jump {} of {}\n", n1, n2, n3, ours.turn_ms.size());
  }
  if (failed) fmt::print("  ({} rounds left out: a page never showed within 10 s)\n", failed);
  return 0;
}
