/*
 * Builds the set of values and callbacks through which comment inputs on a page read and write
 * comments. The callbacks hold the application by reference, so a context must not outlive it.
 */
#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_parts.hpp"
#include "client/src/app/overlays_state.hpp"

#include <chrono>

#include "base/src/uuid.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/app/tool_styles.hpp"
#include "client/src/tools/markup_codec.hpp"

namespace client::app::overlays::parts {

namespace ov = canvas::overlays;

namespace {

std::int64_t unix_now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

ov::CommentContext comment_context(PdfViewerApp& app, const ov::editors::Target& target) {
  ov::CommentContext ccx;
  ccx.author = app.local_participant_name();
  ccx.color = app.tool_styles->comment_color;
  // Read once, so the time stays fixed for this context, while new_id makes a fresh id at each
  // call.
  ccx.now_ms = unix_now_ms();
  ccx.target = target;
  ccx.new_id = [] { return base::uuid_v7(); };
  // Comments go through the rooms' entry points, which keep a room's private ones off its document.
  ccx.write_new = [&app](const model::CommentData& c, bool is_private, const ov::CommentContext::Sign& sign) {
    // New comments pass through view_frame::store here and found ones through view_frame::load
    // below; the two must stay a matching pair.
    rooms::write_comment(app, tools::view_frame::store(c), is_private, sign);
    return true;
  };
  ccx.write_edit = [&app](const std::string& id, std::string_view text, bool is_private,
                          const ov::CommentContext::Sign& sign) {
    // Unlike write_new, which reports true regardless, an edit hands back the rooms' own answer.
    return rooms::edit_comment(app, id, text, is_private, sign);
  };
  ccx.find = [&app](std::string_view id) -> std::optional<model::CommentData> {
    for (const auto& shown : rooms::shown_comments(app))
      if (shown.comment.id == id) return tools::view_frame::load(shown.comment);
    return std::nullopt;
  };
  return ccx;
}

}  // namespace client::app::overlays::parts
