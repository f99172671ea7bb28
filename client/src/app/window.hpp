#pragma once
// The window kept in step with the object: the theme, the title, full screen and being brought
// to the front.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "client/src/frame/frame_step.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/model/app_mode.hpp"
#include "platform/src/shell/input.hpp"

struct ImGuiContext;

namespace client::app {

struct WindowState {
  std::string last_title;  // empty at first, so the first frame always sends the title
  bool fullscreen = false;  // as the window started the last frame
  bool bring_to_front = false;
  // The window's inner size in points: as the window was created until the first frame, then as
  // the last frame began. A score opened is fitted to its width.
  platform::shell::Vec2 size{800.0f, 600.0f};
};

namespace window {
// The title for a mode: "<file name> - Tessaline" for a local document, the room's name (else the
// open document's file name, else "Room <code>") for a room, and "Tessaline" otherwise. A file
// name that is empty or not valid UTF-8 is not shown.
std::string title_for(const AppMode& mode, const std::optional<std::filesystem::path>& document_path);

// Between frames (before the toolkit's frame begins): the theme the settings name becomes the
// window's. Applying a style may build the context's font atlas, which the toolkit forbids while
// a frame is open; so a theme chosen in one frame is taken before the next.
void apply_theme(PdfViewerApp& app, ImGuiContext* ctx);

// As a frame begins: the size of the window it is drawn in, from the frame's GUI context.
void note_size(WindowState& w, ImGuiContext* ctx);

// What the window's steps read of the others, bound once when they are installed.
class Host {
 public:
  virtual ~Host() = default;
  // The title the object asks for now.
  virtual std::string title() const = 0;
  // The desktop's call that brings the window to the front.
  virtual void activate() const = 0;
  // Whether something handed over from outside asked for the window to come to the front since
  // the last frame (the ask is taken).
  virtual bool front_asked() const = 0;
};

struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

// The application as the window's steps see it.
Deps deps(PdfViewerApp& app);

// Fills the "title" slot (full screen as the window starts the frame, for the key readers before
// the next one, and the title sent when it changed) and the "bring to front" slot (asked by the
// object or by a hand-over from outside: the desktop's call, and the window system asked to raise
// the window and give it the keyboard).
void install(WindowState& w, const Deps& deps, client::frame::Registry& slots);
}  // namespace window

}  // namespace client::app
