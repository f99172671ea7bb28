#pragma once
// The record codec between stored marks and the page as shown (canvas/view_frame), with the 26
// kinds of placed mark and the sidecar state's tables that mirror them. A file that only reads or
// writes records, or only sets the view turn, includes view_frame.hpp or view_turn.hpp instead.
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "client/src/canvas/view_frame/view_turn.hpp"
#include "client/src/tools/mark_kinds.hpp"
