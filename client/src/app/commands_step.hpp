#pragma once
// The commands' step of the frame and their reading off the keys before it, for the input hook
// and the file that lists the steps.
#include <cstddef>
#include <type_traits>
#include <vector>

#include "client/src/frame/commands.hpp"
#include "client/src/tools/tool_keys.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/frame/registry.hpp"
#include "platform/src/shell/input.hpp"

struct ImGuiContext;

namespace client::app::command_step {

// The step carries out the vocabulary's commands, and names them as its own.
using namespace ::client::frame::commands;

// What the keyboard rows' conditions read of the application.
KeyGate key_gate(const PdfViewerApp& app, ImGuiContext* imgui);
// What the tool keys' conditions read of the application (the board's tools, its pages and the
// settings must exist).
tools::tool_keys::Gate tool_key_gate(const PdfViewerApp& app, ImGuiContext* imgui);
// Before the frame, the readers of this input's key events `keys` in their one order: the command
// table queues its commands (the presses it takes go out of `keys`), the tool keys queue theirs
// among the presses left, an open menu keeps Escape, and the notation toolbar's keys are noted
// from all the frame's presses. What is left stays for the board's pedal and then its key scroll.
void take_keys(PdfViewerApp& app, ImGuiContext* imgui, std::vector<platform::shell::KeyEvent>& keys);
// What a module asked of the others while it ran (a toast, a score to open, a room to join), queued
// from position `from` on, carried out at once and in order, so that it lands in the frame that
// asked; the other commands queued there wait for the commands step.
void carry_out_asked(PdfViewerApp& app, std::size_t from);
// Runs `call` over the application's command queue `queue`, then carries out at once what it
// queued (carry_out_asked); returns what `call` returns.
template <class Call>
decltype(auto) asking(PdfViewerApp& app, Commands& queue, Call&& call) {
  const std::size_t from = queue.queued.size();
  if constexpr (std::is_void_v<std::invoke_result_t<Call, Commands&>>) {
    call(queue);
    carry_out_asked(app, from);
  } else {
    auto result = call(queue);
    carry_out_asked(app, from);
    return result;
  }
}
// Frame step: the menu row clicked in the last frame is queued, then the registry carries out every
// command queued since the last step, in order.
void carry_out(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
// Fills the "commands" slot with this step, and hands in the handlers and the key rows of the
// commands whose features are still composed in app/.
void install(PdfViewerApp& app, frame::Registry& slots);

}  // namespace client::app::command_step
