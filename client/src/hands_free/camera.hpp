#pragma once
// The camera thread: while hands-free page turning or the head tempo needs the camera, one
// thread owns it, opens the face models and the device, and feeds the hub at most one analysed
// frame per 66 ms. It ends at the first turn after its stop flag is set, and reports a failure as
// one sentence through the hub.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/src/result.hpp"
#include "client/src/hands_free/face.hpp"
#include "client/src/hands_free/hands_free.hpp"
#include "client/src/hands_free/hub.hpp"
#include "platform/src/camera/camera.hpp"

namespace client::hands_free::camera {

using platform::camera::CameraFrame;

// One captured frame as 8-bit RGB, into a picture kept from frame to frame; false when the frame
// cannot be converted.
bool decode_frame_into(const CameraFrame& frame, face::Image& out);

// What analyses one picture: the face features and the head pitch.
using Analyser = std::function<std::pair<face::FaceFeatures, float>(const face::Image&)>;

// What the thread runs on: the device, the models, and the clock frames are timed by. The calls
// are made on the camera's thread.
class CameraHost {
 public:
  virtual ~CameraHost() = default;
  // The camera device, opened by the thread.
  virtual std::unique_ptr<platform::camera::CameraBackend> backend() const = 0;
  // The face models loaded, as what analyses one picture; the error says why they could not be.
  virtual base::Result<Analyser> models() const = 0;
  // The time a frame is taken at.
  virtual hub::Instant now() const = 0;
};

struct CameraDeps {
  std::shared_ptr<const CameraHost> host;
  std::chrono::milliseconds permission_wait{120000};
  const CameraHost* operator->() const { return host.get(); }
};

// The device and the face models of the running program.
CameraDeps webcam_deps();

// The thread body; a failure sentence, or none when it stopped as asked.
std::optional<std::string> run(hub::GestureHub hub, const std::atomic<bool>& stop, CameraDeps& deps);

// Starts the thread "hands-free-cam" on these dependencies.
CameraHandle start(hub::GestureHub hub, CameraDeps deps);

// Waits, up to `limit`, until every camera thread started has ended; whether they all have. A
// thread asked to stop may still be loading the face models, whose runtime tears its own state
// down at process exit: the program waits for its threads before it goes.
bool wait_for_camera_threads(std::chrono::milliseconds limit);

// The camera factory of the running program.
CameraHandle webcam(hub::GestureHub hub);

}  // namespace client::hands_free::camera
