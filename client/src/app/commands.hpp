#pragma once
// The command vocabulary under the application's own name: the ids, their payloads, the keyboard's
// rows and the queue are the frame kernel's (frame/commands.hpp). The application's commands step
// (commands_step.hpp) carries them out.
#include "client/src/frame/commands.hpp"

namespace client::app::commands {

using namespace frame::commands;

}  // namespace client::app::commands
