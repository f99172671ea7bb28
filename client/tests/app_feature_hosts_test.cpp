// Each feature reads the rest of the program through one host it binds when it is installed: one
// installed without it is named by the schedule, and the program refuses to start, as it does for
// an unfilled slot; installed with the application's own, it is no fault.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/src/account/account.hpp"
#include "client/src/adding_pages/pages.hpp"
#include "client/src/adding_pages/pages_frame.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/pages_calls.hpp"
#include "client/src/app/preferences_calls.hpp"
#include "client/src/app/start_step_calls.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/crash/consent_step.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/library_window/library_window.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/modals/modals_step.hpp"
#include "client/src/reading/reading.hpp"
#include "client/src/start_page/start_step.hpp"

namespace client::app {
namespace {

TEST(AppFeatureHosts, AFeatureInstalledWithoutItsHostIsNamedAndWithTheApplicationsIsNoFault) {
  const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
  struct Row {
    const char* feature;
    // Installs the feature into `r`, with no host when `bare`, else with the application's.
    std::function<void(frame::Registry& r, bool bare)> install;
  };
  const Row rows[] = {
      {"crash-report consent",
       [&](frame::Registry& r, bool bare) {
         crash::install(bare ? crash::ConsentDeps{} : preferences::consent_deps(*app), r);
       }},
      {"score library",
       [&](frame::Registry& r, bool bare) {
         library_window::install(*app->library, bare ? library_window::Deps{} : library_calls::deps(*app), r);
       }},
      {"start page",
       [&](frame::Registry& r, bool bare) {
         ::client::start_page::start::install(*app->start, bare ? ::client::start_page::start::Deps{} : start::deps(*app),
                                              r);
       }},
      {"documents",
       [&](frame::Registry& r, bool bare) {
         ::client::documents::install(*app->documents, *app->os_open,
                                      bare ? ::client::documents::Deps{} : documents::deps(*app), r);
       }},
      {"adding pages",
       [&](frame::Registry& r, bool bare) {
         adding_pages::install(*app->adding_pages, bare ? adding_pages::Deps{} : pages_calls::deps(*app), r);
       }},
      {"dialogs",
       [&](frame::Registry& r, bool bare) {
         modals::install(*app->modals, bare ? modals::Deps{} : modals::deps(*app), r);
       }},
      {"score reading",
       [&](frame::Registry& r, bool bare) {
         ::client::reading::install(*app->modals->hidden_bars, bare ? ::client::reading::Deps{} : hidden_bars::deps(*app),
                                    r);
       }},
      {"account",
       [&](frame::Registry& r, bool bare) {
         ::client::account::install(*app->account, bare ? ::client::account::Deps{} : account::deps(*app), r);
       }},
      {"preferences",
       [&](frame::Registry& r, bool bare) {
         preferences_window::install(app->chrome->preferences,
                                     bare ? preferences_window::Deps{} : preferences::deps(*app), r);
       }},
      {"bar fixer",
       [&](frame::Registry& r, bool bare) {
         ::client::bar_fixer::install(::client::bar_fixer::state(*app),
                                      bare ? ::client::bar_fixer::Deps{} : ::client::bar_fixer::deps(*app), r);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.feature);
    frame::Registry bare;
    row.install(bare, true);
    const frame::Schedule refused = bare.schedule({});
    EXPECT_FALSE(refused.whole());
    EXPECT_EQ(refused.unbound, std::vector<std::string>{row.feature});
    frame::Registry bound;
    row.install(bound, false);
    EXPECT_TRUE(bound.schedule({}).unbound.empty());
  }
  // The application's own registry binds every feature's host.
  EXPECT_TRUE(app->frame_schedule.unbound.empty()) << app->frame_schedule.faults();
}

}  // namespace
}  // namespace client::app
