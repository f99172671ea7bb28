/*
 * Stores a staff bar under its own id with the writer call the tools use, in one transaction that
 * lasts until the function returns.
 */
#include "client/tests/record_write_support.hpp"

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::record_testing {

bool write_staff_bar(app::PdfViewerApp& app, const shared::staff_bar::StaffBarData& bar) {
  auto txn = app.annotations->doc->transact_mut();
  // Nothing has been written yet on this path, in the document or in the state beside it.
  if (!txn) return false;
  tools::write_record(*txn, *app.board->tools->written, tools::kinds::staff, bar.id, bar);
  return true;
}

}  // namespace client::record_testing
