// The instrument layers painted for the instrument tools' application tests, declared in
// app_instrument_marks_support.hpp: only this file reads the page painters' input.
#include "client/tests/app_instrument_marks_support.hpp"

#include "client/src/app/app.hpp"

#include "client/src/app/instrument_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/sync/annotation_document.hpp"

namespace client::app::instrument_testing {

InstrumentLayers::InstrumentLayers(PdfViewerApp& app)
    : app_(app), input_(std::make_unique<canvas::paint::MarkupInput>()) {
  canvas::paint::MarkupInput& m = *input_;
  m.placement.page_rect = {{0, 0}, {300, 400}};
  m.placement.visible = m.placement.page_rect;
  m.doc = app.annotations->doc.get();
  client::instrument_steps::install_instrument_layers(client::app::instrument_calls::deps(app), m);
  // The board's selection marks its mark, as the board's own painting does.
  m.seams.is_selected = [&app](std::string_view map, std::string_view id) {
    const auto& selection = app.board->tools->selection;
    return selection && selection->id() == id && tools::map_of(selection->kind()) == map;
  };
}

InstrumentLayers::~InstrumentLayers() = default;

bool InstrumentLayers::installed(std::size_t hook) const { return static_cast<bool>(input_->hooks[hook]); }

theme::Shapes InstrumentLayers::paint(std::size_t hook) const {
  const canvas::paint::MarkupInput& m = *input_;
  theme::Shapes shapes;
  canvas::paint::HighlighterLists lists;
  const canvas::paint::PageFrame frame(m.placement);
  auto txn = app_.annotations->doc->transact();
  canvas::paint::LayerContext ctx{frame, {shapes, lists}, m.doc, &*txn, m.turn, m.seams};
  m.hooks[hook](ctx);
  return shapes;
}

}  // namespace client::app::instrument_testing
