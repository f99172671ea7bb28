#pragma once
// Clicks on the options bar's controls for the tests of its rows, by the labels the last frame drew,
// and the board's instrument tools those rows arm.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/src/shell/harness.hpp"

namespace client::instrument_frame {
struct InstrumentTools;
}
namespace client::app {
class PdfViewerApp;
using ::client::instrument_frame::InstrumentTools;
}  // namespace client::app

namespace client::app::frame_testing {

// Clicks the options bar's control whose label `match` takes, as the last frame drew it (the
// latest drawn first); false when none was drawn.
bool click_control(platform::shell::Harness& h, PdfViewerApp& app,
                   const std::function<bool(const std::string&)>& match);
// The same for the control labelled `label`.
bool click_control(platform::shell::Harness& h, PdfViewerApp& app, std::string_view label);

// Types `text` into the text field `field` of the last frame in place of what it holds (a click
// on it, Ctrl+A, Ctrl let go, the text) and ends it with Enter.
void type_into(platform::shell::Harness& h, PdfViewerApp& app, const platform::shell::DrawnItem& field,
               const std::string& text);

// The board's instrument tools, the board's selection dropped, and the id of the item selected.
const InstrumentTools& instruments_of(const PdfViewerApp& app);
void drop_selection(PdfViewerApp& app);
std::optional<std::string> selected_id(const PdfViewerApp& app);
// The owner's erase question: strokes of `author` queued for it, whether it is open, its title,
// whether its "remember" box is ticked, and whether its queue is empty.
void queue_owner_erase(PdfViewerApp& app, const std::vector<std::string>& stroke_ids, const std::string& author);
bool owner_erase_open(const PdfViewerApp& app);
std::string owner_erase_title(const PdfViewerApp& app);
bool owner_erase_ticked(const PdfViewerApp& app);
bool owner_erase_queue_empty(const PdfViewerApp& app);

}  // namespace client::app::frame_testing
