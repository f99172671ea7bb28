// The open document's file read for opening, and the other participants' viewports kept fresh
// in the frame.
#include "client/src/canvas/canvas_state.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <span>
#include <string_view>

#include <fmt/format.h>

#include "base/src/file_bytes.hpp"

namespace client::canvas {

using namespace std::chrono_literals;

namespace {

std::filesystem::path absolute_path(const std::filesystem::path& given) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(given, ec).lexically_normal();
  return ec ? given : path;
}

// The bytes read (the whole file, or at least its first five) begin as a PDF's do.
base::Result<void> pdf_magic(const std::filesystem::path& path, std::span<const std::uint8_t> head) {
  static constexpr std::string_view kMagic = "%PDF-";
  // The length is tested first because this form of std::equal would read past the end of a
  // shorter head; an empty file fails here too.
  if (head.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), head.begin()))
    return base::err(fmt::format("{} is not a PDF file.", path.filename().string()));
  return base::ok();
}

}  // namespace

base::Result<void> check_pdf_file(const std::filesystem::path& given) {
  const std::filesystem::path path = absolute_path(given);
  std::error_code ec;
  // A missing file, a folder and a failed status query all end as no head, hence one message. The
  // 5 must stay at least the length of kMagic, or every file would be refused.
  const auto head = std::filesystem::is_regular_file(path, ec) ? base::read_file_head(path, 5) : std::nullopt;
  if (!head) return base::err(fmt::format("Could not read {}.", path.string()));
  return pdf_magic(path, *head);
}

void install(PresenceState& presence, frame::Registry& slots) {
  // Both callbacks hold presence by reference, so it must outlive the registry's slots.
  slots.fill("remote viewports", [&presence](platform::shell::Frame& f) {
    const platform::shell::Instant now = f.now();
    auto& viewports = presence.remote_viewports;
    // The loop header has no increment: erase already returns the next entry, and stepping an
    // erased iterator would be undefined.
    for (auto it = viewports.begin(); it != viewports.end();)
      it = (now - it->second.updated >= 15s) ? viewports.erase(it) : std::next(it);
  });
  slots.fill("presence repaint pacing", [&presence](platform::shell::Frame& f) {
    // Expiry runs only inside a frame, so without this request an idle window could go on showing
    // a stale viewport.
    if (!presence.participant_last_seen.empty() || !presence.remote_viewports.empty())
      f.request_repaint_after(1000ms);
  });
}

void forget_room(PresenceState& presence) {
  presence.remote_viewports.clear();
  presence.participant_last_seen.clear();
}

}  // namespace client::canvas
