#pragma once
// Camera frame capture: a device that is authorised, opened with a format request, started, read
// one frame at a time with a timeout, and stopped. `v4l2_camera` opens a Video4Linux device with
// memory-mapped streaming; `file_camera` plays a recording instead.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/src/result.hpp"

namespace platform::camera {

enum class PixelFormat : std::uint8_t { Mjpeg, Yuyv, Nv12, Grey, Rgb, Bgr };

struct CameraFrame {
  PixelFormat format = PixelFormat::Rgb;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bytes;
};

// First choice: the motion JPEG format closest to 640 x 480 at 30 frames per second; fallback:
// whichever accepted format runs at the highest frame rate.
enum class FormatRequest : std::uint8_t { Mjpeg640x480At30, HighestFrameRate };

// One format a device offers.
struct OfferedFormat {
  PixelFormat format = PixelFormat::Mjpeg;
  std::uint32_t width = 0, height = 0;
  double fps = 0;
  bool operator==(const OfferedFormat&) const = default;
};

// The offer a request picks, none when no offer meets it.
std::optional<OfferedFormat> pick_format(const std::vector<OfferedFormat>& offers, FormatRequest request);

// Why a device could not be used: refused for rights, or any other error.
struct CameraError {
  bool permission = false;
  std::string text;
};

class CameraBackend {
 public:
  virtual ~CameraBackend() = default;
  // Whether this user may use cameras without asking.
  virtual bool authorised() = 0;
  // Asks the user; the answer, or none when none came within the timeout.
  virtual std::optional<bool> request(std::chrono::milliseconds timeout) = 0;
  virtual std::optional<CameraError> open(std::uint32_t index, FormatRequest request) = 0;
  virtual std::optional<CameraError> start() = 0;
  // The next frame, none when none arrived within the timeout.
  virtual base::Result<std::optional<CameraFrame>> next_frame(std::chrono::milliseconds timeout) = 0;
  virtual std::optional<CameraError> stop() = 0;
};

// /dev/videoN through Video4Linux; there is no prompt, so it is authorised as the device's
// rights allow (a device refused with EACCES reports a permission error when opened).
std::unique_ptr<CameraBackend> v4l2_camera();

// The environment value that names a recording to use in place of the camera.
inline constexpr const char* kCameraFileVariable = "TESSALINE_CAMERA_FILE";
inline constexpr double kFileFramesPerSecond = 30.0;

// The clock a recording is played by; empty members stand for the steady clock and sleeping.
struct FileClock {
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::steady_clock::time_point)> sleep_until;
};

// A recording played as a camera: a Motion JPEG video (JPEG pictures one after another, as
// cameras and `ffmpeg -f mjpeg` write them) or a folder of JPEG pictures taken in name order.
// Its frames come as motion JPEG at 30 a second from the stream's start, from the first picture
// again after the last. A source with nothing to play fails to open; a folder's picture that can
// no longer be read when its turn comes ends the stream with an error.
std::unique_ptr<CameraBackend> file_camera(std::filesystem::path source, FileClock clock = {});

}  // namespace platform::camera
