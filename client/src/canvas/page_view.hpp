#pragma once
// The canvas's names for the page view modes and spreads, the room's two-page gate and typed
// page lists, which are plain computation over values kept in the shared library.
#include "shared/src/page_selection/page_selection.hpp"
#include "shared/src/page_view/spreads.hpp"

namespace client::canvas {

using shared::page_view::layout_clock_ms;
using shared::page_view::PageLayout;
using shared::page_view::PageViewMode;
using shared::page_view::RoomPageLayouts;
using shared::page_view::Spread;
using shared::page_view::spread_pairs;
using shared::page_view::spread_step;
using shared::page_view::two_page_downgrade_notice;
using shared::page_view::Allow;
using shared::page_view::Downgrade;
using shared::page_view::TwoPageGate;
using shared::page_view::Wait;

// ---- typed page lists ----------------------------------------------------------------------

using shared::page_selection::parse_one;
using shared::page_selection::parse_page_selection;
using shared::page_selection::SelectionError;

}  // namespace client::canvas
