#pragma once
// Writing a mark into a whole application's document the way its tool writes it, for tests that
// only need the mark to be there (record_write_support.cpp).
namespace client::app {
class PdfViewerApp;
}  // namespace client::app
namespace shared::staff_bar {
struct StaffBarData;
}  // namespace shared::staff_bar

namespace client::record_testing {

// The staff bar written in a transaction of its own, with the state beside the document; false
// when the document takes no transaction.
bool write_staff_bar(app::PdfViewerApp& app, const shared::staff_bar::StaffBarData& bar);

}  // namespace client::record_testing
