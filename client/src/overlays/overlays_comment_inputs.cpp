#include "client/src/overlays/overlays_page.hpp"

#include <chrono>

#include "base/src/uuid.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/tools/markup_codec.hpp"

namespace client::overlays::page_step {

namespace ov = canvas::overlays;

namespace {

std::int64_t unix_now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

ov::CommentContext comment_context(const OverlaysPageInputs& in, const PageCalls& calls,
                                   const ov::editors::Target& target) {
  ov::CommentContext ccx;
  ccx.author = in.pen.me;
  ccx.color = in.pen.styles->comment_color;
  ccx.now_ms = unix_now_ms();
  ccx.target = target;
  ccx.new_id = [] { return base::uuid_v7(); };
  // Comments go through the rooms' entry points, which keep a room's private ones off its document;
  // the composer and editor work in the view frame, the rooms in the page's own.
  ccx.write_new = [calls](const model::CommentData& c, bool is_private, const ov::CommentContext::Sign& sign) {
    calls->write_comment(canvas::view_frame::store(c), is_private, sign);
    return true;
  };
  ccx.write_edit = [calls](const std::string& id, std::string_view text, bool is_private,
                           const ov::CommentContext::Sign& sign) { return calls->edit_comment(id, text, is_private, sign); };
  ccx.find = [calls](std::string_view id) -> std::optional<model::CommentData> {
    if (std::optional<model::CommentData> c = calls->find_comment(id)) return canvas::view_frame::load(*c);
    return std::nullopt;
  };
  return ccx;
}

}  // namespace client::overlays::page_step
