// One camera frame as the camera thread analyses it, without the model runs, against
// libjpeg-turbo decoding the same frame alone:
//
//   ours:      decode_frame of a 640 x 480 motion JPEG frame to RGB, the detector's 128 x 128
//              sampling, the merge over the 896 anchors (one face found), the landmark model's
//              256 x 256 sampling of the turned square around it
//   reference: jpeg_read_scanlines of the same frame into an RGB buffer
//
// Both in this process, pinned to the processor the benchmark started on, each run timing 50
// frames of each side, the side that goes first alternating run by run; 31 runs, medians with
// their smallest and largest values, and the median of the run-by-run ratios.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fmt/format.h>
#include <jpeglib.h>

#include "bench/support/measure.hpp"
#include "client/src/hands_free/camera.hpp"
#include "client/src/hands_free/face.hpp"

namespace {

namespace hf = client::hands_free;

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

}  // namespace

int main() {
  const int cpu = bench::pin_to_one_processor();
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
  std::vector<double> ours_ms, ref_ms, ratios;
  for (int run = 0; run < kRuns; ++run) {
    double o = 0, r = 0;
    bench::in_turn(
        run,
        [&] {
          const auto t = bench::Clock::now();
          for (int i = 0; i < kFrames; ++i) ours();
          o = bench::ms_since(t) / kFrames;
        },
        [&] {
          const auto t = bench::Clock::now();
          for (int i = 0; i < kFrames; ++i) ref();
          r = bench::ms_since(t) / kFrames;
        });
    ours_ms.push_back(o);
    ref_ms.push_back(r);
    ratios.push_back(o / r);
  }
  fmt::print("processor {}; {} runs of {} frames each, 640x480 motion JPEG ({} bytes)\n", cpu, kRuns, kFrames,
             jpeg.size());
  fmt::print("analysed frame without the models: {} ms a frame\n", bench::show(bench::spread(ours_ms), 3));
  fmt::print("libjpeg-turbo decode alone:        {} ms a frame\n", bench::show(bench::spread(ref_ms), 3));
  fmt::print("ratio (run by run):                {}\n", bench::show(bench::spread(ratios), 2));
  return 0;
}
