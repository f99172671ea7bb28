#include "client/src/app/app_test_driver.hpp"

#include "client/src/app/app.hpp"

namespace client::test_driver {

void tick(app::PdfViewerApp&, platform::shell::Frame&, app::AppServices&) {}

}  // namespace client::test_driver
