// The bars, the top strip, the menus, the menu over a mark and the chrome's frame each read the
// program through one host: installed without it, the schedule names the feature and the program
// would refuse to start; installed with the application's, nothing is missing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/bars_calls.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/app/markup_menu_calls.hpp"
#include "client/src/app/menus_calls.hpp"
#include "client/src/bars/bars.hpp"
#include "client/src/bars/bars_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/chrome_frame/chrome_frame.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/markup_menu/markup_menu.hpp"
#include "client/src/menus/menus.hpp"

namespace client::app {
namespace {

// The rows share one application and one state per feature, while each row installs into a
// registry of its own, so a missing host in one row can't show up in the next. The name reported
// as unbound need not be the slot's name: menus fill the slot "menu choices" but are reported as
// "menus".
TEST(AppFeatureHosts, AFeatureInstalledWithoutItsHostIsNamedAndTheScheduleRefused) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  ::client::markup_menu::MarkupMenuState markup;
  ::client::menus::MenusState menus;
  ::client::chrome::ChromeState chrome;
  // This state comes from a factory and is held through an owner, so the bars' rows pass `*bars`
  // where the other features pass their state directly. It has to outlive the rows, whose install
  // functions capture it by reference.
  const frame::OwnedState<::client::bars::BarsState> bars = ::client::bars::make_state();
  // The bars with their own host but the strip's left out.
  ::client::bars::Deps strip_missing = bars_calls::deps(*app);
  // Emptying this one pointer gives the halfway case: the bars have their host and the strip does
  // not, so "toolbox strip" is expected as unbound and "bars" is not.
  strip_missing.strip.host.reset();
  struct Row {
    const char* feature;
    std::function<void(frame::Registry&)> install;
    std::vector<std::string> slots;
    // Compared as an ordered list, so a row that names two features must give them in the
    // schedule's order: "bars" before "toolbox strip".
    std::vector<std::string> unbound;
  };
  const Row rows[] = {
      {"markup menu, no host",
       [&](frame::Registry& r) { ::client::markup_menu::install(markup, {}, r); },
       {"markup menu"},
       {"markup menu"}},
      {"markup menu, the application's",
       [&](frame::Registry& r) { ::client::markup_menu::install(markup, markup_menu_calls::deps(*app), r); },
       {"markup menu"},
       {}},
      {"menus, no host",
       [&](frame::Registry& r) { ::client::menus::install(menus, {}, r); },
       {"menu choices"},
       {"menus"}},
      {"menus, the application's",
       [&](frame::Registry& r) { ::client::menus::install(menus, menus_calls::deps(*app), r); },
       {"menu choices"},
       {}},
      {"chrome, no host",
       [&](frame::Registry& r) { ::client::chrome_frame::install(chrome, {}, r); },
       {"chrome"},
       {"chrome"}},
      {"chrome, the application's",
       [&](frame::Registry& r) { ::client::chrome_frame::install(chrome, chrome::deps(*app), r); },
       {"chrome"},
       {}},
      {"bars, no host",
       [&](frame::Registry& r) { ::client::bars::install(*bars, {}, r); },
       {"toolbox strip", "options bar", "bottom bar"},
       {"bars", "toolbox strip"}},
      {"bars, no strip host",
       [&](frame::Registry& r) { ::client::bars::install(*bars, strip_missing, r); },
       {"toolbox strip", "options bar", "bottom bar"},
       {"toolbox strip"}},
      {"bars, the application's",
       [&](frame::Registry& r) { ::client::bars::install(*bars, bars_calls::deps(*app), r); },
       {"toolbox strip", "options bar", "bottom bar"},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.feature);
    frame::Registry r;
    row.install(r);
    // These are views into the row's own strings, which stay alive in `rows` for as long as the
    // schedule is looked at.
    const std::vector<std::string_view> order(row.slots.begin(), row.slots.end());
    const frame::Schedule s = r.schedule(order);
    EXPECT_EQ(s.unbound, row.unbound);
    // One unbound name is enough to make the schedule not whole, as in the row that leaves out
    // just the strip's host.
    EXPECT_EQ(s.whole(), row.unbound.empty()) << s.faults();
    // A feature without a host still puts its work into its slots, so the lack must show in
    // `unbound` and not as an empty slot.
    EXPECT_TRUE(s.unfilled.empty()) << "every slot filled, host or not";
  }
}

}  // namespace
}  // namespace client::app
