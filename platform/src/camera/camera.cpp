/*
 * Captures frames from a Video4Linux device through buffers shared with the driver. `open` lists
 * the device's formats, lets `pick_format` choose one, sets it and maps the buffers; `start`
 * queues them and turns the stream on; `next_frame` waits, copies one buffer out and queues it
 * again. `stop` gives everything back, so the device must be opened anew before another `start`.
 * The descriptor, the mappings and the streaming flag change together, and `release` resets all
 * three.
 */
#include "platform/src/camera/camera.hpp"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include <fmt/format.h>

namespace platform::camera {

// Both branches replace the best only on a strict improvement, so among equal offers the first
// listed wins. An empty list gives none.
std::optional<OfferedFormat> pick_format(const std::vector<OfferedFormat>& offers, FormatRequest request) {
  std::optional<OfferedFormat> best;
  if (request == FormatRequest::Mjpeg640x480At30) {
    auto distance = [](const OfferedFormat& o) {
      const double dw = static_cast<double>(o.width) - 640.0, dh = static_cast<double>(o.height) - 480.0;
      // Pairs compare by their first member first, so the frame rate only breaks ties in size. 640
      // x 480 at 15 gives (0, 15) and beats 800 x 600 at 30, which gives (200, 0).
      return std::pair{std::sqrt(dw * dw + dh * dh), std::fabs(o.fps - 30.0)};
    };
    for (const OfferedFormat& o : offers)
      if (o.format == PixelFormat::Mjpeg && (!best || distance(o) < distance(*best))) best = o;
  } else {
    for (const OfferedFormat& o : offers)
      if (!best || o.fps > best->fps) best = o;
  }
  return best;
}

namespace {

// Used twice: to leave out offers that cannot be represented, and to check the format the driver
// finally settled on.
std::optional<PixelFormat> format_of(std::uint32_t fourcc) {
  switch (fourcc) {
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG: return PixelFormat::Mjpeg;
    case V4L2_PIX_FMT_YUYV: return PixelFormat::Yuyv;
    case V4L2_PIX_FMT_NV12: return PixelFormat::Nv12;
    case V4L2_PIX_FMT_GREY: return PixelFormat::Grey;
    case V4L2_PIX_FMT_RGB24: return PixelFormat::Rgb;
    case V4L2_PIX_FMT_BGR24: return PixelFormat::Bgr;
    default: return std::nullopt;
  }
}

// A signal can interrupt the call before it has done its work; repeating it keeps that from
// looking like a device error. Other failures return with errno as the call left it.
int xioctl(int fd, unsigned long request, void* arg) {
  int r;
  do r = ::ioctl(fd, request, arg);
  while (r == -1 && errno == EINTR);
  return r;
}

// Reads errno, so it must run before any other call that could change it.
std::string errno_text(const char* what) { return fmt::format("{}: {}", what, std::strerror(errno)); }

// An offer as `pick_format` sees it, with what the driver needs to be told later. The code is kept
// because two of them map to Mjpeg, and the interval stays a fraction because fps is rounded:
// 1001/30000 has no exact double as a rate.
struct Offer {
  OfferedFormat shown;
  std::uint32_t fourcc = 0;
  std::uint32_t interval_num = 1, interval_den = 30;
};

class V4l2Camera final : public CameraBackend {
 public:
  ~V4l2Camera() override { release(); }

  bool authorised() override { return true; }
  std::optional<bool> request(std::chrono::milliseconds) override { return true; }

  std::optional<CameraError> open(std::uint32_t index, FormatRequest request) override {
    // Opening again drops the previous device first, so its descriptor and mappings do not leak.
    release();
    const std::string path = fmt::format("/dev/video{}", index);
    // Non-blocking, so that taking a buffer when none is ready fails with EAGAIN instead of
    // waiting past the timeout given to `next_frame`.
    fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      const bool permission = errno == EACCES || errno == EPERM;
      return CameraError{permission, errno_text(path.c_str())};
    }
    v4l2_capability cap{};
    if (xioctl(fd_, VIDIOC_QUERYCAP, &cap) < 0) return fail(errno_text("VIDIOC_QUERYCAP"));
    // `capabilities` covers the whole physical device, which may have several nodes;
    // `device_caps`, where the driver fills it in, covers only the node opened here.
    const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING))
      return fail(fmt::format("{} does not capture video by streaming", path));
    const std::vector<Offer> offers = enumerate();
    std::vector<OfferedFormat> shown;
    for (const Offer& o : offers) shown.push_back(o.shown);
    const std::optional<OfferedFormat> pick = pick_format(shown, request);
    if (!pick) {
      return fail(request == FormatRequest::Mjpeg640x480At30 ? fmt::format("{} offers no motion JPEG format", path)
                                                             : fmt::format("{} offers no format this app reads", path));
    }
    // `shown` has the same order as `offers`, so a position found in one is valid in the other.
    const Offer& chosen = offers[static_cast<std::size_t>(std::find(shown.begin(), shown.end(), *pick) - shown.begin())];
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f.fmt.pix.width = chosen.shown.width;
    f.fmt.pix.height = chosen.shown.height;
    f.fmt.pix.pixelformat = chosen.fourcc;
    f.fmt.pix.field = V4L2_FIELD_NONE;
    // The driver may adjust the request and writes the result back into `f`. Format and size are
    // therefore taken from `f` below and not from the chosen offer.
    if (xioctl(fd_, VIDIOC_S_FMT, &f) < 0) return fail(errno_text("VIDIOC_S_FMT"));
    const std::optional<PixelFormat> got = format_of(f.fmt.pix.pixelformat);
    if (!got) return fail("the device changed the format to one this app does not read");
    format_ = *got;
    width_ = f.fmt.pix.width;
    height_ = f.fmt.pix.height;
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parm.parm.capture.timeperframe.numerator = chosen.interval_num;
    parm.parm.capture.timeperframe.denominator = chosen.interval_den;
    xioctl(fd_, VIDIOC_S_PARM, &parm);  // a device without frame-rate control keeps its own
    v4l2_requestbuffers req{};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (xioctl(fd_, VIDIOC_REQBUFS, &req) < 0) return fail(errno_text("VIDIOC_REQBUFS"));
    // The driver may grant another number than the four asked for. With two, it can fill one while
    // the other is being copied.
    if (req.count < 2) return fail("the device gave too few capture buffers");
    for (std::uint32_t i = 0; i < req.count; ++i) {
      v4l2_buffer b{};
      b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      b.memory = V4L2_MEMORY_MMAP;
      b.index = i;
      if (xioctl(fd_, VIDIOC_QUERYBUF, &b) < 0) return fail(errno_text("VIDIOC_QUERYBUF"));
      void* at = ::mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, b.m.offset);
      if (at == MAP_FAILED) return fail(errno_text("mmap"));
      // Recorded at once, so that a failure on a later buffer unmaps this one too. The position
      // equals the driver's buffer index, which `next_frame` relies on.
      buffers_.push_back({at, b.length});
    }
    return std::nullopt;
  }

  // Unlike in `open`, an error here leaves the device open and the buffers mapped until `stop`,
  // another `open` or the destructor.
  std::optional<CameraError> start() override {
    if (fd_ < 0) return CameraError{false, "the camera is not open"};
    // The driver can fill only queued buffers, so all are handed over before the stream starts.
    for (std::uint32_t i = 0; i < buffers_.size(); ++i) {
      v4l2_buffer b{};
      b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      b.memory = V4L2_MEMORY_MMAP;
      b.index = i;
      if (xioctl(fd_, VIDIOC_QBUF, &b) < 0) return CameraError{false, errno_text("VIDIOC_QBUF")};
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(fd_, VIDIOC_STREAMON, &type) < 0) return CameraError{false, errno_text("VIDIOC_STREAMON")};
    streaming_ = true;
    return std::nullopt;
  }

  // An empty result is no error: it can also come before the timeout is up, after a signal or when
  // the buffer is not ready after all, and the caller can just ask again.
  base::Result<std::optional<CameraFrame>> next_frame(std::chrono::milliseconds timeout) override {
    if (!streaming_) return base::err("the camera is not streaming");
    pollfd p{fd_, POLLIN, 0};
    // By the rules of `poll`, zero only checks and a negative timeout waits without limit.
    const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (ready < 0) {
      if (errno == EINTR) return std::optional<CameraFrame>{};
      return base::err(errno_text("poll"));
    }
    if (ready == 0) return std::optional<CameraFrame>{};
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return base::err("the device went away");
    v4l2_buffer b{};
    b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b.memory = V4L2_MEMORY_MMAP;
    if (xioctl(fd_, VIDIOC_DQBUF, &b) < 0) {
      if (errno == EAGAIN) return std::optional<CameraFrame>{};
      return base::err(errno_text("VIDIOC_DQBUF"));
    }
    CameraFrame frame;
    frame.format = format_;
    frame.width = width_;
    frame.height = height_;
    if (b.index < buffers_.size()) {
      const auto* at = static_cast<const std::uint8_t*>(buffers_[b.index].first);
      // The byte count comes from the driver and is capped at the mapped length, so the copy stays
      // inside the mapping.
      frame.bytes.assign(at, at + std::min<std::size_t>(b.bytesused, buffers_[b.index].second));
    }
    // Only after the copy, since the driver may overwrite the buffer as soon as it is queued
    // again.
    if (xioctl(fd_, VIDIOC_QBUF, &b) < 0) return base::err(errno_text("VIDIOC_QBUF"));
    return std::optional<CameraFrame>{std::move(frame)};
  }

  // A failure to turn the stream off is reported, but the device is released all the same.
  std::optional<CameraError> stop() override {
    std::optional<CameraError> e;
    if (streaming_) {
      int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      if (xioctl(fd_, VIDIOC_STREAMOFF, &type) < 0) e = CameraError{false, errno_text("VIDIOC_STREAMOFF")};
      streaming_ = false;
    }
    release();
    return e;
  }

 private:
  // Walks formats, their sizes and the intervals of each size. The driver marks the end of each
  // list by failing the call, so a failure ends that loop and is not reported.
  std::vector<Offer> enumerate() const {
    std::vector<Offer> out;
    for (std::uint32_t i = 0;; ++i) {
      v4l2_fmtdesc d{};
      d.index = i;
      d.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      if (xioctl(fd_, VIDIOC_ENUM_FMT, &d) < 0) break;
      const std::optional<PixelFormat> pf = format_of(d.pixelformat);
      if (!pf) continue;
      for (std::uint32_t s = 0;; ++s) {
        v4l2_frmsizeenum size{};
        size.index = s;
        size.pixel_format = d.pixelformat;
        if (xioctl(fd_, VIDIOC_ENUM_FRAMESIZES, &size) < 0) break;
        // Stepwise sizes are offered by their largest size only.
        const std::uint32_t w = size.type == V4L2_FRMSIZE_TYPE_DISCRETE ? size.discrete.width : size.stepwise.max_width;
        const std::uint32_t h = size.type == V4L2_FRMSIZE_TYPE_DISCRETE ? size.discrete.height : size.stepwise.max_height;
        bool any = false;
        for (std::uint32_t k = 0;; ++k) {
          v4l2_frmivalenum iv{};
          iv.index = k;
          iv.pixel_format = d.pixelformat;
          iv.width = w;
          iv.height = h;
          if (xioctl(fd_, VIDIOC_ENUM_FRAMEINTERVALS, &iv) < 0) break;
          const v4l2_fract fr = iv.type == V4L2_FRMIVAL_TYPE_DISCRETE ? iv.discrete : iv.stepwise.min;
          // An interval is seconds per frame, so the rate is its inverse, 1/30 giving 30, and a
          // zero numerator would divide by zero. For a range of intervals the shortest was taken,
          // which is the highest rate.
          if (fr.numerator == 0) continue;
          out.push_back({{*pf, w, h, static_cast<double>(fr.denominator) / fr.numerator}, d.pixelformat, fr.numerator,
                         fr.denominator});
          any = true;
          if (iv.type != V4L2_FRMIVAL_TYPE_DISCRETE) break;
        }
        // A size whose intervals are not listed is still offered, at an assumed 30 frames per
        // second; otherwise it could never be picked.
        if (!any) out.push_back({{*pf, w, h, 30.0}, d.pixelformat, 1, 30});
        // A stepwise answer describes the whole range in one entry, so there is no next size to
        // ask for.
        if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE) break;
      }
    }
    return out;
  }

  // Takes finished text because `release` makes system calls that can change errno; callers build
  // the message first.
  CameraError fail(std::string text) {
    release();
    return CameraError{false, std::move(text)};
  }

  // Can run at any stage and more than once: it unmaps just what was mapped, and the reset members
  // leave a second call nothing to do.
  void release() {
    for (auto& [at, length] : buffers_) ::munmap(at, length);
    buffers_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    streaming_ = false;
  }

  int fd_ = -1;
  bool streaming_ = false;
  // Format and size as the driver settled them in `open`, stamped on each frame.
  PixelFormat format_ = PixelFormat::Mjpeg;
  std::uint32_t width_ = 0, height_ = 0;
  // Address and length of each mapping; `munmap` needs both.
  std::vector<std::pair<void*, std::size_t>> buffers_;
};

}  // namespace

std::unique_ptr<CameraBackend> v4l2_camera() { return std::make_unique<V4l2Camera>(); }

}  // namespace platform::camera
