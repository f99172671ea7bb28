// A busy room in a real window: the program (the application object in the window shell, on the
// X display's OpenGL, software under Xvfb) joined to a room of the room server on loopback, with a
// blank one-page score the host peer opened the room with, while 20 peers each finish a pen stroke
// on that page every 100 ms (200 marks a second in all) for three minutes. The server and the peers
// run in a process of their own (room_writers.hpp). The window asks for a frame whenever one ends.
//
// A frame is timed from the start of one to the start of the next: the frame's building, its
// drawing by the software renderer to the end (each frame carries a paint callback that waits for
// the renderer, which also has the window drawn whole every frame, as a menu opening over the page
// has it drawn) and the swap: what an input waits for before the window answers it. Before the writers start, the window is timed idle (no marks) for five seconds;
// then for each ten-second window of writing: the marks the program holds, the frames' median,
// 99th percentile and most, against the idle median, the resident memory, and the processor time
// of every thread of the program (the software renderer's too) a frame, against idle's (a figure
// that other work on the machine moves less than the wall's), and apart the frames that drew new
// new marks and those that drew none;
// then five seconds
// more after the writers stop. Goals: every window's median within 1.5 times the idle one, the
// memory it grew by at most 2 KB a mark held, and every mark written held.
//
// Without a display the bench starts itself again under xvfb-run.
//   tessaline_bench_room_window [seconds, default 180] [peers, default 20] [marks a second each, default 10]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/collab/room_writers.hpp"
#include "bench/support/measure.hpp"
#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/history/history.hpp"

#include "client/src/sync/annotation_document.hpp"
#include "platform/src/shell/gl.hpp"
#include "platform/src/shell/paint_callback.hpp"
#include "platform/src/shell/shell.hpp"
#include "tests/collab_sync/app_room_support.hpp"

namespace {

namespace sh = platform::shell;
using room_bench::Clock;
using namespace std::chrono_literals;

double rss_mb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size() - 1) + 0.5))];
}

struct Plan {
  int seconds = 180, peers = 20, rate = 10;
  std::string url, code = "WINDOWROOM";
  int to_room = -1;
};

// Waits for the renderer to finish what the frame drew so far.
struct Finish : sh::PaintCallback {
  void paint(sh::GpuResources&, const sh::PaintInfo&) override { glFinish(); }
};

// The program's frame, timed, and the bench's course: join, idle, writing, settled.
class Busy final : public sh::App {
 public:
  Busy(std::unique_ptr<sh::App> app, Plan plan)
      : holder_(std::move(app)), app_(static_cast<client::app::PdfViewerApp*>(holder_.get())), plan_(std::move(plan)) {
    app_->room->server_url = plan_.url;
    app_->start_join(plan_.code);
  }

  void update(sh::Frame& frame) override {
    const auto now = Clock::now();
    if (last_) {
      const double ms = std::chrono::duration<double, std::milli>(now - *last_).count();
      frames_.push_back(ms);
      (drew_ ? drawing_ : quiet_).push_back(ms);
    }
    last_ = now;
    const std::size_t drawn = app_->board->drawn.marks_shapes;
    holder_->update(frame);
    // The frame painted new marks (marks arriving since the last one).
    drew_ = app_->board->drawn.marks_shapes != drawn;
    sh::add_paint_callback(ImGui::GetForegroundDrawList(), {0, 0, 0, 0}, std::make_shared<Finish>());
    frame.request_repaint();
    step(frame, now);
  }
  void save(sh::Storage& storage) override { holder_->save(storage); }
  void on_exit() override { holder_->on_exit(); }
  std::array<float, 4> clear_color() const override { return holder_->clear_color(); }
  bool persist_gui_memory() const override { return false; }
  void raw_input_hook(ImGuiContext* imgui, sh::RawInput& input) override { holder_->raw_input_hook(imgui, input); }
  int result = 1;

 private:
  std::uint64_t held() {
    auto& doc = *app_->annotations->doc;
    auto map = doc.get_or_insert_map("strokes_map");
    auto txn = doc.transact();
    return map.keys(*txn).size();
  }

  void row(const std::string& label) {
    const double median = percentile(frames_, 0.5);
    const double cpu_now = bench::process_cpu_ms(::getpid());
    const double cpu = frames_.empty() ? 0.0 : (cpu_now - cpu_at_) / double(frames_.size());
    cpu_at_ = cpu_now;
    if (label == "idle") cpu_idle_ = cpu;
    fmt::print("{:>9} {:>8} {:>7} {:>8.1f} {:>8.1f} {:>8.1f} {:>7.2f}x {:>7.0f} {:>8.2f} {:>7.2f}x {:>6} {:>8.1f} {:>8.1f}\n",
               label, held(), frames_.size(), median, percentile(frames_, 0.99),
               frames_.empty() ? 0.0 : *std::max_element(frames_.begin(), frames_.end()), idle_ > 0 ? median / idle_ : 0.0,
               rss_mb(), cpu, cpu_idle_ > 0 ? cpu / cpu_idle_ : 0.0, drawing_.size(), percentile(drawing_, 0.5),
               percentile(quiet_, 0.5));
    if (idle_ > 0 && median > 1.5 * idle_) ++over_;
    frames_.clear();
    drawing_.clear();
    quiet_.clear();
    std::fflush(stdout);
  }

  void step(sh::Frame& frame, Clock::time_point now) {
    const bool connected = app_->room && app_->room->link && app_->room->link->net &&
                           app_->room->link->net->connected->load();
    switch (stage_) {
      case 0:  // joining, then the room's page arriving
        if (!started_) started_ = now;
        if (connected && now - *started_ > 5s) {
          stage_ = 1;
          since_ = now;
          frames_.clear();
          drawing_.clear();
          quiet_.clear();
          cpu_at_ = bench::process_cpu_ms(::getpid());
          fmt::print("{} peers, {} marks a second each, {} s, in a real window; the marks {}\n", plan_.peers, plan_.rate,
                     plan_.seconds, "painted into every frame");
          // The last three: the frames that drew new marks, their median, and the
          // median of the frames that drew none.
          fmt::print("{:>9} {:>8} {:>7} {:>8} {:>8} {:>8} {:>8} {:>7} {:>8} {:>8} {:>6} {:>8} {:>8}\n", "window", "marks",
                     "frames", "median", "p99", "most", "/ idle", "RSS MB", "CPU", "/ idle", "drew", "median", "none");
        } else if (now - *started_ > 60s) {
          fmt::print(stderr, "the program did not join the room\n");
          frame.close_window();
        }
        break;
      case 1:  // idle
        if (now - since_ >= 5s) {
          idle_ = percentile(frames_, 0.5);
          rss_idle_ = rss_mb();
          row("idle");
          const char go = 'g';
          if (::write(plan_.to_room, &go, 1) != 1) frame.close_window();
          stage_ = 2;
          since_ = writing_ = now;
        }
        break;
      case 2:  // writing, a row each ten seconds
        if (now - since_ >= 10s) {
          const int at = int(std::chrono::duration_cast<std::chrono::seconds>(now - writing_).count());
          row(fmt::format("{}-{}s", at - 10, at));
          since_ = now;
          if (now - writing_ >= std::chrono::seconds(plan_.seconds)) stage_ = 3;
        }
        break;
      case 3:  // the writers stopped: what is still on its way arrives, then settled frames
        if (now - since_ >= 5s) {
          row("settled");
          const std::uint64_t marks = held();
          const std::uint64_t written = std::uint64_t(plan_.seconds) * std::uint64_t(plan_.rate) * std::uint64_t(plan_.peers);
          const double per_mark = marks ? (rss_mb() - rss_idle_) * 1024.0 / double(marks) : 0;
          fmt::print("held {} of about {} written; memory grew {:.2f} KB a mark held (goal <= 2); windows over 1.5x "
                     "idle: {}\n",
                     marks, written, per_mark, over_);
          result = 0;
          frame.close_window();
          stage_ = 4;
        }
        break;
      default: break;
    }
  }

  std::unique_ptr<sh::App> holder_;
  client::app::PdfViewerApp* app_;
  Plan plan_;
  int stage_ = 0, over_ = 0;
  std::optional<Clock::time_point> started_, last_;
  Clock::time_point since_, writing_;
  std::vector<double> frames_, drawing_, quiet_;
  bool drew_ = false;
  double idle_ = 0, rss_idle_ = 0, cpu_at_ = 0, cpu_idle_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) return bench::again_under_xvfb(argc, argv, 1280, 800);
  Plan plan;
  if (argc > 1) plan.seconds = std::max(10, std::atoi(argv[1]));
  if (argc > 2) plan.peers = std::max(1, std::atoi(argv[2]));
  if (argc > 3) plan.rate = std::max(1, std::atoi(argv[3]));
  // The room's process is made before any thread starts.
  const auto room = room_bench::start_room(plan.seconds, plan.peers, plan.rate, plan.code);
  if (!room) {
    std::fprintf(stderr, "the room did not start\n");
    return 1;
  }
  plan.url = room->url;
  plan.to_room = room->to_room;
  const tests::app_room::TempDir settings;
  ::setenv("HOME", settings.path.c_str(), 1);
  ::setenv("ZORV_HISTORY_DIR", settings.path.c_str(), 1);
  sh::NativeOptions options;
  options.window.inner_size = sh::Vec2{1200.0f, 760.0f};
  options.state_dir = settings.path / "shell";
  options.persist_window = false;
  options.vsync = false;
  Busy* busy = nullptr;
  auto ran = sh::run("Tessaline", std::move(options), [&](sh::CreationContext& cc) -> std::unique_ptr<sh::App> {
    auto app = client::app::PdfViewerApp::new_(cc, {}, client::app::AppServices::offline());
    app->history->config.username = "listener";
    auto b = std::make_unique<Busy>(std::unique_ptr<sh::App>(std::move(app)), plan);
    busy = b.get();
    return b;
  });
  ::close(room->to_room);
  ::waitpid(room->pid, nullptr, 0);
  if (!ran || !busy) {
    std::fprintf(stderr, "the window did not run\n");
    return 1;
  }
  return busy->result;
}
