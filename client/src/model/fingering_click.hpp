#pragma once
// An entry of the View menu's printed-fingering filter, as the command it queues carries it.
#include <cstdint>

namespace client::model {

enum class FingeringClick : std::uint8_t { Left, Right, Strings, HideAll, ShowAll };

}  // namespace client::model
