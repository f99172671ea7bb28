#pragma once
// The frame's commands as the application composes them: the "commands" slot, the call that
// carries out at once what a feature asked of the others while it ran, and what the key readers'
// conditions read of the application (client/src/keyboard/keyboard.hpp reads the keys with them).
#include <cstddef>
#include <type_traits>

#include "client/src/frame/commands.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/keyboard/keyboard.hpp"
#include "client/src/tools/tool_keys.hpp"

struct ImGuiContext;

namespace client::app::command_step {

// The step names the vocabulary's commands as its own.
using namespace ::client::frame::commands;

// What the keyboard rows' conditions read of the application.
KeyGate key_gate(const PdfViewerApp& app, ImGuiContext* imgui);
// What the tool keys' conditions read of the application (the board's tools, its pages and the
// settings must exist).
tools::tool_keys::Gate tool_key_gate(const PdfViewerApp& app, ImGuiContext* imgui);
// The key readers' view of the application: its queue, the registry's rows, the gates above (the
// tool keys' only on a score, once the settings and the audio are up), the chrome and the settings.
::client::keyboard::Deps keyboard_deps(PdfViewerApp& app);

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
// Fills the "commands" slot with this step.
void install(PdfViewerApp& app, client::frame::Registry& slots);

}  // namespace client::app::command_step
