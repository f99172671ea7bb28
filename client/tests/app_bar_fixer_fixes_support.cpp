// The bar fixer tests' fixes and modals: a stored fix, the count of fixes, the fixer's state and
// the modals drawn; apart from the reading they start from (app_bar_fixer_support.cpp).
#include <algorithm>
#include <string>

#include "base/src/codec_templates.hpp"
#include "client/src/app/app.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/app_bar_fixer_support.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "shared/src/score_patch/score_patch.hpp"

namespace client::app::documents_test {

bar_fixer::BarFixerState& bar_fixer(PdfViewerApp& app) { return *app.modals->bar_fixer; }

void put_fix(PdfViewerApp& app, const std::string& id, std::uint64_t bar) {
  shared::score_patch::ScorePatch p;
  p.patch_id = id;
  p.bar_number = bar;
  p.operation = shared::score_patch::WhiteoutErase{};
  auto& doc = *app.annotations->doc;
  auto map = doc.get_or_insert_map("score_patches_map");
  auto txn = doc.transact_mut();
  map.insert(*txn, id, platform::crdt::Value::bytes(base::encode_record(p)));
}

std::size_t fixes_in(const PdfViewerApp& app) {
  return instrument_testing::stored_count(app, instrument_testing::Stored::ScorePatches);
}

bool modal_drawn(const PdfViewerApp& app, modal_router::Step step) {
  const auto& d = app.modals->drawn;
  return std::find(d.begin(), d.end(), step) != d.end();
}

}  // namespace client::app::documents_test
