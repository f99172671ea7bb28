// What camera page turning costs, in three figures:
//
//  1. One camera frame as the camera thread analyses it, without the model runs, against
//     libjpeg-turbo decoding the same frame alone:
//       ours:      decode_frame of a 640 x 480 motion JPEG frame to RGB, the detector's 128 x 128
//                  sampling, the merge over the 896 anchors (one face found), the landmark model's
//                  256 x 256 sampling of the turned square around it
//       reference: jpeg_read_scanlines of the same frame into an RGB buffer
//  2. The same with the models: decode_frame and features_and_pitch (detector, landmarks,
//     expression scores, each on one thread) of a recorded face frame (open.jpg, made by
//     client/tests/fixtures/hands_free/make_frames.py from the portrait the install step
//     fetched), against the decode of that frame alone.
//     Both in this process, pinned to the processor the benchmark started on, each run timing a
//     batch of frames of each side, the side that goes first alternating run by run; medians with
//     their smallest and largest values, and the median of the run-by-run ratios.
//  3. The window's frame on the UI thread (that thread's processor time, which leaves out the
//     camera thread) with hands-free page turning on and the camera playing a recorded blink,
//     against the same frames with it off; blocks of frames of each side alternating, the first
//     frames after each switch left out.
//
// Usage: tessaline_bench_hands_free [runs]
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <jpeglib.h>

#include "bench/support/blank_score_app.hpp"
#include "bench/support/measure.hpp"
#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/hands_free/camera.hpp"
#include "client/src/hands_free/face.hpp"
#include "client/src/history/history.hpp"
#include "platform/src/camera/camera.hpp"
#include "platform/src/shell/harness.hpp"

namespace {

namespace hf = client::hands_free;
namespace fs = std::filesystem;

double thread_cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The recordings of the portrait, made into a folder of their own.
fs::path make_recordings(const fs::path& dir) {
  const std::string cmd = fmt::format("/usr/bin/python3 {}/client/tests/fixtures/hands_free/make_frames.py "
                                      "{}/.cache/test-pictures/astronaut.png {}",
                                      TESSALINE_SOURCE_DIR, TESSALINE_SOURCE_DIR, dir.string());
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "the recordings could not be made (%s)\n", cmd.c_str());
    std::exit(1);
  }
  return dir;
}

// A 640 x 480 picture with some texture, as motion JPEG at quality 85.
std::vector<std::uint8_t> frame_jpeg() {
  const int w = 640, h = 480;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      p[0] = static_cast<std::uint8_t>((x * 7 + y * 3) & 255);
      p[1] = static_cast<std::uint8_t>((x ^ y) & 255);
      p[2] = static_cast<std::uint8_t>(((x - 320) * (x - 320) + (y - 240) * (y - 240)) >> 8);
    }
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 85, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = &rgb[static_cast<std::size_t>(c.next_scanline) * w * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<std::uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

std::size_t reference_decode(const std::vector<std::uint8_t>& jpeg, std::vector<std::uint8_t>& rgb) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  rgb.resize(static_cast<std::size_t>(d.output_width) * d.output_height * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &rgb[static_cast<std::size_t>(d.output_scanline) * d.output_width * 3];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return rgb.size();
}

// Each side timed over a batch of frames, the side that goes first alternating run by run (the
// first `warm_up` runs not counted): milliseconds a frame of each.
template <class Ours, class Ref>
bench::Paired per_frame(int runs, int warm_up, int ours_batch, int ref_batch, Ours&& ours, Ref&& ref) {
  bench::Paired p;
  auto timed = [](int batch, auto& side) {
    const auto t = bench::Clock::now();
    for (int i = 0; i < batch; ++i) side();
    return bench::ms_since(t) / batch;
  };
  for (int run = -warm_up; run < runs; ++run) {
    double o = 0, r = 0;
    bench::in_turn(run, [&] { o = timed(ours_batch, ours); }, [&] { r = timed(ref_batch, ref); });
    if (run >= 0) p.add(o, r);
  }
  return p;
}

void report(const char* what, const bench::Paired& p) {
  fmt::print("{:<35}{} ms a frame\n", std::string(what) + ":", bench::show(bench::spread(p.ours), 3));
  fmt::print("{:<35}{} ms a frame\n", "libjpeg-turbo decode alone:", bench::show(bench::spread(p.ref), 3));
  fmt::print("{:<35}{}\n", "ratio (run by run):", bench::show(p.ratio(), 2));
}

void without_models(int cpu) {
  const std::vector<std::uint8_t> jpeg = frame_jpeg();
  const platform::camera::CameraFrame frame{platform::camera::PixelFormat::Mjpeg, 640, 480, jpeg};
  // The detector's answer for a face in the middle: fixed, as the model runs are left out.
  std::vector<float> regressors(896 * 16, 0), scores(896, -10);
  for (std::size_t k = 0; k < 896; ++k) {
    regressors[k * 16 + 2] = regressors[k * 16 + 3] = 40;
    regressors[k * 16 + 4] = -8, regressors[k * 16 + 6] = 8;
  }
  // A face in the middle of the picture, found by the six anchors of one cell of the coarse grid.
  for (std::size_t k = 512 + 6 * (3 * 8 + 3); k < 512 + 6 * (3 * 8 + 4); ++k) scores[k] = 3;
  volatile float sink = 0;
  // The picture and the input square are kept from frame to frame, as the camera thread keeps them.
  hf::face::Image image;
  std::vector<float> square_in;
  auto ours = [&] {
    if (!hf::camera::decode_frame_into(frame, image)) std::abort();
    const hf::face::Affine square = hf::face::detector_affine(image.width, image.height);
    hf::face::sample_into(square_in, image, square, 128, -1, 1);
    sink = sink + square_in[100];
    const std::optional<hf::face::FaceBox> box = hf::face::best_face(regressors, scores, square);
    hf::face::sample_into(square_in, image, hf::face::face_roi(*box), 256, 0, 1);
    sink = sink + square_in[100];
  };
  std::vector<std::uint8_t> rgb;
  auto ref = [&] { sink = sink + static_cast<float>(reference_decode(jpeg, rgb)); };
  constexpr int kRuns = 31, kFrames = 50;
  const bench::Paired p = per_frame(kRuns, 0, kFrames, kFrames, ours, ref);
  fmt::print("processor {}; {} runs of {} frames each, 640x480 motion JPEG ({} bytes)\n", cpu, kRuns, kFrames,
             jpeg.size());
  report("analysed frame without the models", p);
}

void with_models(int runs, const fs::path& recordings) {
  auto models = hf::face::FaceModels::load(TESSALINE_BINARY_DIR "/lib/tessaline/face-models");
  if (!models) {
    std::fprintf(stderr, "%s\n", models.error().c_str());
    std::exit(1);
  }
  const std::vector<std::uint8_t> jpeg = bench::read_file((recordings / "open.jpg").string());
  const platform::camera::CameraFrame frame{platform::camera::PixelFormat::Mjpeg, 640, 480, jpeg};
  hf::face::Image image;
  std::vector<std::uint8_t> rgb;
  volatile float sink = 0;
  auto ours = [&] {
    if (!hf::camera::decode_frame_into(frame, image)) std::abort();
    const auto [features, pitch] = models->features_and_pitch(image);
    sink = sink + features.eye_left + pitch;
  };
  auto ref = [&] { sink = sink + static_cast<float>(reference_decode(jpeg, rgb)); };
  ours();  // a face is found: the whole pipeline runs
  if (!models->read(image) || models->read(image)->landmarks.size() != 478) std::abort();
  constexpr int kFrames = 10;
  const bench::Paired p = per_frame(runs, 2, kFrames, kFrames * 10, ours, ref);
  fmt::print("\n{} runs, a recorded face frame, 640x480 motion JPEG ({} bytes)\n", runs, jpeg.size());
  report("analysed frame with the models", p);
}

void window_frames(int runs, const fs::path& recordings, const fs::path& dir) {
  ::setenv(platform::camera::kCameraFileVariable, (recordings / "blink.mjpeg").c_str(), 1);
  platform::shell::Harness h;
  auto holder = bench_support::open_blank_score(h, dir, 4);
  auto& app = static_cast<client::app::PdfViewerApp&>(*holder);
  for (int i = 0; i < 400 && (app.board->pages.channel || app.board->pages.textures.empty()); ++i) h.run_frame(app);
  constexpr int kBlock = 40, kSettle = 10;
  std::vector<double> on_ms, off_ms;
  std::size_t analysed_frames = 0;
  for (int run = 0; run < runs; ++run) {
    for (int side = 0; side < 2; ++side) {
      const bool on = (side == 0) == (run % 2 == 0);
      app.history->config.hands_free.enabled = on;
      for (int i = 0; i < kBlock; ++i) {
        h.advance(std::chrono::milliseconds(16));
        const double t = thread_cpu_ms();
        h.run_frame(app);
        const double spent = thread_cpu_ms() - t;
        if (i >= kSettle) (on ? on_ms : off_ms).push_back(spent);
        if (on && client::practice::hands_free::readings(client::app::hands_free::of(app))) ++analysed_frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
      }
    }
  }
  ::unsetenv(platform::camera::kCameraFileVariable);
  if (!app.board->toasts.empty()) std::fprintf(stderr, "notice: %s\n", app.board->toasts.back().c_str());
  fmt::print("\nthe window's frames, {} blocks of {} frames a side, {} frames each side counted\n", runs, kBlock,
             on_ms.size());
  fmt::print("UI thread, hands-free on, camera playing: {} ms CPU a frame ({} frames with the camera's readings)\n",
             bench::show(bench::spread(on_ms), 3), analysed_frames);
  fmt::print("UI thread, hands-free off:                {} ms CPU a frame\n", bench::show(bench::spread(off_ms), 3));
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 21;
  const int cpu = bench::pin_to_one_processor();
  const fs::path dir = fs::temp_directory_path() / ("tessaline-bench-hands-free-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path recordings = make_recordings(dir / "recordings");
  without_models(cpu);
  with_models(runs, recordings);
  window_frames(std::max(runs / 2, 4), recordings, dir);
  fs::remove_all(dir);
  return 0;
}
