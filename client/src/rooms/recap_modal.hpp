#pragma once
// The two screens of the lesson recap: the prompt offered when a teacher leaves a hosted room,
// and the recap dialog (title, highlights, weekly focus, recipient, preview; send, export, copy).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::rooms::recap {

enum class PromptChoice { SendRecap, JustLeave };

struct RecapLayout {
  theme::Rect send_recap, just_leave;  // the prompt's buttons
  theme::Rect send, export_pdf, copy, cancel, everyone, one_address, whole_score, this_lesson;
  theme::Rect preview;  // the preview's frame
};

std::optional<PromptChoice> render_close_prompt(RecapLayout* layout = nullptr);
RecapAction render(LessonRecapModal& m, const std::vector<RosterStudent>& roster, std::string_view preview,
                   RecapLayout* layout = nullptr);
// "This rehearsal (since 3:05 PM)" in local time.
std::string this_lesson_label(std::uint64_t unix_ms);

}  // namespace client::rooms::recap
