/*
 * Runs a detached thread that opens a camera, turns its frames into RGB, analyses them and feeds
 * the results to the hub. The thread is counted and launched by start; its body, run, asks for
 * permission, loads the models, opens the device and loops until the stop flag is set or something
 * fails. Each frame is decoded into one picture reused between turns. A detached thread cannot be
 * joined, so wait_for_camera_threads waits on the shared count instead.
 */
#include "client/src/hands_free/camera.hpp"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

// libjpeg's header needs the standard types declared first.
#include <jpeglib.h>

namespace client::hands_free::camera {

namespace pc = platform::camera;

namespace {

std::uint8_t clamp_byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// The usual integer BT.601 conversion of studio-range YUV.
void yuv_to_rgb(int y, int u, int v, std::uint8_t* out) {
  // With u = v = 128, y = 16 gives 128 >> 8 = 0 and y = 235 gives (298 * 219 + 128) >> 8 = 255.
  // Luma outside that range or strong chroma overshoots a byte, hence the clamp.
  const int c = y - 16, d = u - 128, e = v - 128;
  out[0] = clamp_byte((298 * c + 409 * e + 128) >> 8);
  out[1] = clamp_byte((298 * c - 100 * d - 208 * e + 128) >> 8);
  out[2] = clamp_byte((298 * c + 516 * d + 128) >> 8);
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg's default error exit ends the process, and a replacement must not return to the library,
// so this jumps back into decode_jpeg. The cast holds only while mgr is the first member of
// JpegError.
void jpeg_fail(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(e->jump, 1);
}

void jpeg_quiet(j_common_ptr, int) {}

// A JPEG picture as RGB; frames of motion JPEG cameras often leave out the Huffman tables, which
// the decoder then takes as the standard ones.
bool decode_jpeg(const std::vector<std::uint8_t>& bytes, face::Image& out) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  err.mgr.emit_message = jpeg_quiet;
  std::uint8_t* rows = nullptr;
  // A fatal libjpeg error lands here with a nonzero value. The jump runs no destructors, so no
  // local that owns memory may be added between here and the libjpeg calls.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_components != 3 || info.output_width != out.width || info.output_height != out.height) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
  rows = out.rgb.data();
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rows + static_cast<std::size_t>(info.output_scanline) * out.width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

// The size is set first because decode_jpeg compares against it. After false the picture may hold
// the new size with old or partly written pixels, so it must not be analysed.
bool decode_frame_into(const CameraFrame& f, face::Image& img) {
  img.width = f.width;
  img.height = f.height;
  const std::size_t pixels = static_cast<std::size_t>(f.width) * f.height;
  const std::vector<std::uint8_t>& b = f.bytes;
  switch (f.format) {
    case pc::PixelFormat::Mjpeg:
      if (!decode_jpeg(b, img)) return false;
      break;
    case pc::PixelFormat::Yuyv: {
      if (b.size() % 4 != 0) return false;
      img.rgb.resize(b.size() / 2 * 3);
      for (std::size_t i = 0, o = 0; i + 3 < b.size(); i += 4, o += 6) {
        yuv_to_rgb(b[i], b[i + 1], b[i + 3], &img.rgb[o]);
        yuv_to_rgb(b[i + 2], b[i + 1], b[i + 3], &img.rgb[o + 3]);
      }
      break;
    }
    case pc::PixelFormat::Nv12: {
      if (f.width % 2 != 0 || f.height % 2 != 0 || b.size() != pixels * 3 / 2) return false;
      img.rgb.resize(pixels * 3);
      const std::uint8_t* chroma = b.data() + pixels;
      for (std::size_t y = 0; y < f.height; ++y)
        for (std::size_t x = 0; x < f.width; ++x) {
          // One U, V pair serves a block of 2x2 pixels, and a chroma row is as long as a luma row:
          // at width 640, pixel (5, 3) reads offset 1 * 640 + 4 = 644.
          const std::uint8_t* uv = chroma + (y / 2) * f.width + (x / 2) * 2;
          yuv_to_rgb(b[y * f.width + x], uv[0], uv[1], &img.rgb[(y * f.width + x) * 3]);
        }
      break;
    }
    case pc::PixelFormat::Grey:
      img.rgb.resize(b.size() * 3);
      for (std::size_t i = 0; i < b.size(); ++i) img.rgb[3 * i] = img.rgb[3 * i + 1] = img.rgb[3 * i + 2] = b[i];
      break;
    case pc::PixelFormat::Rgb: img.rgb = b; break;
    case pc::PixelFormat::Bgr:
      img.rgb = b;
      for (std::size_t i = 0; i + 2 < img.rgb.size(); i += 3) std::swap(img.rgb[i], img.rgb[i + 2]);
      break;
  }
  // Catches byte counts that do not fit the size, such as short frames or padded rows, in the
  // formats not checked above.
  if (img.rgb.size() != pixels * 3) return false;
  return true;
}

std::optional<std::string> run(hub::GestureHub hub, const std::atomic<bool>& stop, CameraDeps& deps) {
  std::unique_ptr<pc::CameraBackend> cam = deps->backend();
  if (!cam->authorised()) {
    const std::optional<bool> answer = cam->request(deps.permission_wait);
    if (!answer || !*answer)
      return std::string(
          "Camera access was not allowed. Add your user to the video group (sudo usermod -aG video $USER), then log in "
          "again.");
  }
  auto models = deps->models();
  if (!models) return "Could not load the face models: " + models.error();
  Analyser analyse = std::move(*models);
  auto refused = [](const pc::CameraError& e) {
    return e.permission ? std::string("Camera access was not allowed: ") + e.text +
                              ". Add your user to the video group (sudo usermod -aG video $USER), then log in again."
                        : std::string();
  };
  // A value returned by open or start is an error. A permission error ends the attempt at once;
  // any other gets a second try with a different format.
  if (auto first = cam->open(0, pc::FormatRequest::Mjpeg640x480At30)) {
    if (first->permission) return refused(*first);
    if (auto second = cam->open(0, pc::FormatRequest::HighestFrameRate)) {
      if (second->permission) return refused(*second);
      return "No camera could be opened: " + second->text;
    }
  }
  if (auto e = cam->start()) {
    (void)cam->stop();
    return "The camera would not start: " + e->text;
  }
  std::optional<hub::Instant> last;
  face::Image image;
  while (true) {
    if (stop.load()) {
      (void)cam->stop();
      return std::nullopt;
    }
    // A stalled camera still sees the stop flag: the wait ends every 100 ms.
    auto frame = cam->next_frame(std::chrono::milliseconds(100));
    if (!frame) {
      (void)cam->stop();
      return "The camera stopped: " + frame.error();
    }
    if (!*frame) continue;
    const hub::Instant at = deps->now();
    // At 30 frames a second frames come about 33.3 ms apart, so every second one (66.6 ms) gets
    // through. The time is kept even when decoding then fails, so a bad frame uses up its slot.
    if (last && at - *last < std::chrono::milliseconds(66)) continue;
    last = at;
    if (!decode_frame_into(**frame, image)) continue;
    const auto [features, pitch] = analyse(image);
    hub.feed_with_pitch(features, at, pitch);
  }
}

namespace {

// The camera threads still running. Never freed: a thread may end while the process exits.
struct LiveThreads {
  std::mutex m;
  std::condition_variable ended;
  int running = 0;
};
LiveThreads& live_threads() {
  static auto* live = new LiveThreads;
  return *live;
}
void thread_ended() {
  LiveThreads& live = live_threads();
  {
    std::lock_guard lock(live.m);
    --live.running;
  }
  live.ended.notify_all();
}

}  // namespace

// Counts the thread before it exists, so that a wait begun right after this call cannot miss one
// that has not run yet. The caller gets a handle even when the launch fails; the hub is told of
// the failure.
CameraHandle start(hub::GestureHub hub, CameraDeps deps) {
  CameraHandle handle;
  {
    std::lock_guard lock(live_threads().m);
    ++live_threads().running;
  }
  try {
    std::thread t([hub, stop = handle.stop, deps = std::move(deps)]() mutable {
      // Lowers the count on every way out of the body, after run has returned and destroyed the
      // models and any failure has been reported.
      struct Ended {
        ~Ended() { thread_ended(); }
      } ended;
      // Thread names hold 15 bytes at most.
      pthread_setname_np(pthread_self(), "hands-free-cam");
      if (auto failure = run(hub, *stop, deps)) hub.fail(*failure);
    });
    t.detach();
  } catch (const std::system_error& e) {
    // The body never ran, so its guard did not lower the count; without this, later waits would
    // run to their limit.
    thread_ended();
    hub.fail(std::string("Could not start the camera: ") + e.what());
  }
  return handle;
}

bool wait_for_camera_threads(std::chrono::milliseconds limit) {
  LiveThreads& live = live_threads();
  std::unique_lock lock(live.m);
  return live.ended.wait_for(lock, limit, [&] { return live.running == 0; });
}

namespace {

// The webcam and the face models installed beside the program, on the steady clock.
class Webcam final : public CameraHost {
 public:
  // A recording named by the environment stands in for the device, so that the whole path can
  // be tried without a webcam.
  std::unique_ptr<pc::CameraBackend> backend() const override {
    const char* file = std::getenv(pc::kCameraFileVariable);
    if (file != nullptr && *file != '\0') return pc::file_camera(file);
    return pc::v4l2_camera();
  }
  base::Result<Analyser> models() const override {
    const std::optional<std::filesystem::path> folder = face::models_folder();
    if (!folder) return base::err("the application's folder could not be found");
    auto models = face::FaceModels::load(*folder);
    if (!models) return base::err(models.error());
    // std::function needs a copyable target, so the models live behind a shared pointer. Copies of
    // the analyser share one scratch buffer and must not run at the same time.
    auto shared = std::make_shared<face::FaceModels>(std::move(*models));
    return Analyser([shared](const face::Image& image) { return shared->features_and_pitch(image); });
  }
  hub::Instant now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

CameraDeps webcam_deps() { return {.host = std::make_shared<const Webcam>()}; }

CameraHandle webcam(hub::GestureHub hub) { return start(std::move(hub), webcam_deps()); }

}  // namespace client::hands_free::camera
