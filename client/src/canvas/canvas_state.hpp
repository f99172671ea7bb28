#pragma once
// The page canvas's share of the application object: the open document with its zoom, and the
// other participants' viewports in a room.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "base/src/shared_bytes.hpp"
#include "client/src/frame/registry.hpp"
#include "platform/src/shell/app.hpp"

namespace client::canvas {

// The open document.
struct DocumentState {
  base::SharedBytes pdf_bytes;  // lent out whole to readers, never copied for them
  std::optional<std::filesystem::path> path;
  float zoom_factor = 1.0f;
};

// Another participant's viewport, as the room last reported it.
struct RemoteViewport {
  std::uint16_t page_index = 0;
  std::optional<std::array<float, 2>> pos;
  platform::shell::Instant updated;
};

struct PresenceState {
  std::map<std::string, RemoteViewport> remote_viewports;
  std::map<std::string, platform::shell::Instant> participant_last_seen;
};

// Whether the file (its absolute, normalised path: what the history records, so that it still
// names the file when the program starts elsewhere) can be read and begins with "%PDF-", reading
// only its first bytes: for an opener that reads the file itself afterwards.
base::Result<void> check_pdf_file(const std::filesystem::path& given);

// Fills the "remote viewports" slot (viewports not updated for 15 s are dropped) and the
// "presence repaint pacing" slot (while anyone is shown, a frame a second keeps them current).
void install(PresenceState& presence, frame::Registry& slots);
// Who was present in a room, and their viewports, go with that room.
void forget_room(PresenceState& presence);

}  // namespace client::canvas
