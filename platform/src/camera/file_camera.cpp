#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "platform/src/camera/camera.hpp"

namespace platform::camera {

namespace fs = std::filesystem;

namespace {

std::uint32_t be16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 8) | b[at + 1];
}

// A start-of-frame marker: the baseline, extended, progressive and lossless kinds, not the
// Huffman (C4), arithmetic-conditioning (CC) or reserved (C8) markers that share the range.
bool starts_frame(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// Reads one picture from its start-of-image marker at `at`: where it ends, and its size from its
// frame header. A picture cut off by the end of the bytes ends nowhere.
struct Walked {
  std::size_t end = 0;
  std::uint32_t width = 0, height = 0;
};

std::optional<Walked> walk(const std::vector<std::uint8_t>& b, std::size_t at) {
  Walked w;
  std::size_t j = at + 2;
  const std::size_t n = b.size();
  while (j + 1 < n) {
    if (b[j] != 0xFF) return std::nullopt;
    const std::uint8_t m = b[j + 1];
    if (m == 0xFF) {  // fill byte before a marker
      ++j;
      continue;
    }
    if (m == 0xD9) {
      w.end = j + 2;
      return w;
    }
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      j += 2;
      continue;
    }
    if (j + 3 >= n) return std::nullopt;
    const std::size_t len = be16(b, j + 2);
    if (len < 2 || j + 2 + len > n) return std::nullopt;
    if (starts_frame(m) && len >= 7) {
      w.height = be16(b, j + 5);
      w.width = be16(b, j + 7);
    }
    j += 2 + len;
    if (m == 0xDA) {
      // Entropy-coded data: a 0xFF in it is followed by 0x00 or a restart marker; anything else
      // is the next marker.
      while (j + 1 < n && !(b[j] == 0xFF && b[j + 1] != 0x00 && !(b[j + 1] >= 0xD0 && b[j + 1] <= 0xD7))) ++j;
    }
  }
  return std::nullopt;
}

bool is_jpeg_name(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".jpg" || ext == ".jpeg";
}

base::Result<std::vector<std::uint8_t>> read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return base::err(fmt::format("{} could not be read", p.string()));
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return base::err(fmt::format("{} could not be read", p.string()));
  return bytes;
}

// One JPEG picture as a camera frame; a picture without a readable size keeps 0 x 0, which the
// camera thread refuses like any frame that does not fit its size.
CameraFrame frame_of(std::vector<std::uint8_t> bytes) {
  CameraFrame f;
  f.format = PixelFormat::Mjpeg;
  if (bytes.size() >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8)
    if (const std::optional<Walked> w = walk(bytes, 0)) {
      f.width = w->width;
      f.height = w->height;
    }
  f.bytes = std::move(bytes);
  return f;
}

class FileCamera final : public CameraBackend {
 public:
  FileCamera(fs::path source, FileClock clock) : source_(std::move(source)), clock_(std::move(clock)) {
    if (!clock_.now) clock_.now = [] { return std::chrono::steady_clock::now(); };
    if (!clock_.sleep_until) clock_.sleep_until = [](std::chrono::steady_clock::time_point t) {
      std::this_thread::sleep_until(t);
    };
  }

  bool authorised() override { return true; }
  std::optional<bool> request(std::chrono::milliseconds) override { return true; }

  std::optional<CameraError> open(std::uint32_t, FormatRequest) override {
    pictures_.clear();
    files_.clear();
    std::error_code ec;
    if (fs::is_directory(source_, ec)) {
      for (const fs::directory_entry& e : fs::directory_iterator(source_, ec))
        if (e.is_regular_file(ec) && is_jpeg_name(e.path())) files_.push_back(e.path());
      std::sort(files_.begin(), files_.end());
      if (files_.empty()) return CameraError{false, fmt::format("{} holds no JPEG pictures", source_.string())};
      return std::nullopt;
    }
    if (!fs::is_regular_file(source_, ec)) return CameraError{false, fmt::format("{} does not exist", source_.string())};
    auto bytes = read_all(source_);
    if (!bytes) return CameraError{false, bytes.error()};
    video_ = std::move(*bytes);
    for (std::size_t i = 0; i + 1 < video_.size();) {
      if (video_[i] != 0xFF || video_[i + 1] != 0xD8) {
        ++i;
        continue;
      }
      const std::optional<Walked> w = walk(video_, i);
      if (!w) break;
      pictures_.emplace_back(i, w->end);
      i = w->end;
    }
    if (pictures_.empty())
      return CameraError{false, fmt::format("{} is not a Motion JPEG video", source_.string())};
    return std::nullopt;
  }

  std::optional<CameraError> start() override {
    started_ = clock_.now();
    next_ = 0;
    return std::nullopt;
  }

  base::Result<std::optional<CameraFrame>> next_frame(std::chrono::milliseconds timeout) override {
    const auto due = started_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(kFramePeriod * next_);
    const auto now = clock_.now();
    if (due > now + timeout) {
      clock_.sleep_until(now + timeout);
      return std::optional<CameraFrame>{};
    }
    clock_.sleep_until(due);
    const std::size_t count = files_.empty() ? pictures_.size() : files_.size();
    const std::size_t k = static_cast<std::size_t>(next_ % count);
    ++next_;
    if (!files_.empty()) {
      auto bytes = read_all(files_[k]);
      if (!bytes) return base::err(bytes.error());
      return std::optional<CameraFrame>(frame_of(std::move(*bytes)));
    }
    const auto [from, to] = pictures_[k];
    return std::optional<CameraFrame>(frame_of(std::vector<std::uint8_t>(
        video_.begin() + static_cast<std::ptrdiff_t>(from), video_.begin() + static_cast<std::ptrdiff_t>(to))));
  }

  std::optional<CameraError> stop() override { return std::nullopt; }

 private:
  static constexpr std::chrono::duration<double> kFramePeriod{1.0 / kFileFramesPerSecond};
  fs::path source_;
  FileClock clock_;
  std::vector<fs::path> files_;                             // a folder's pictures, in name order
  std::vector<std::uint8_t> video_;                         // a video's bytes
  std::vector<std::pair<std::size_t, std::size_t>> pictures_;  // where each of its pictures lies
  std::chrono::steady_clock::time_point started_{};
  std::uint64_t next_ = 0;
};

}  // namespace

std::unique_ptr<CameraBackend> file_camera(fs::path source, FileClock clock) {
  return std::make_unique<FileCamera>(std::move(source), std::move(clock));
}

}  // namespace platform::camera
