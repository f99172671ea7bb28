#pragma once
// What the start page asks for, under the page's own names (the values are the model's, so that
// the command queue carries them).
#include "client/src/model/start_action.hpp"

namespace client::start_page {

namespace act = model::act;
using model::DashboardAction;

}  // namespace client::start_page
