#pragma once
// What the key readers' conditions read of the application, gathered for each input
// (client/src/keyboard/keyboard.hpp reads the keys with them).
#include "client/src/frame/commands.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/keyboard/keyboard.hpp"
#include "client/src/tools/tool_keys.hpp"

struct ImGuiContext;

namespace client::app::keyboard_calls {

// What the keyboard rows' conditions read of the application.
commands::KeyGate key_gate(const PdfViewerApp& app, ImGuiContext* imgui);
// What the tool keys' conditions read of the application (the board's tools, its pages and the
// settings must exist).
tools::tool_keys::Gate tool_key_gate(const PdfViewerApp& app, ImGuiContext* imgui);
// The readers' view of the application: its queue, the registry's rows, the gates above (the tool
// keys' only on a score, once the settings and the audio are up), the chrome and the settings.
::client::keyboard::Deps deps(PdfViewerApp& app);

}  // namespace client::app::keyboard_calls
