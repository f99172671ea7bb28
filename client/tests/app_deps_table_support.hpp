#pragma once
// The table tests of what a feature is handed of the application: each row sets the state a view
// reads on an application of its own, then checks the view against it.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "client/src/app/app.hpp"

namespace client::app::deps_testing {

// `rows` each hold a `field` (the view's name), a `set` (may be empty) and a `holds` taking the
// views `deps` makes of the application, and the application itself.
template <class Row, std::size_t N, class MakeDeps>
void expect_each_view_on_its_own_application(const Row (&rows)[N], MakeDeps deps) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    const std::unique_ptr<PdfViewerApp> app = PdfViewerApp::new_sandboxed();
    if (row.set) row.set(*app);
    EXPECT_TRUE(row.holds(deps(*app), *app));
  }
}

}  // namespace client::app::deps_testing
