/*
 * Turns the numeric source and mode of an export request, and a movement count, into the sentences
 * that explain them to the user.
 */
#include "client/src/chrome/export_dialog.hpp"

#include <fmt/format.h>

namespace client::chrome {

std::string_view source_explanation(uint8_t source) {
  // Any source but 0 gets the reader-only text.
  return source == 0 ? "Your bar fixes and confirmed bars are written, and count as verified."
                     : "Only what the reader read. Your fixes stay in the score.";
}

std::string_view mode_explanation(uint8_t mode) {
  switch (mode) {
    case 0: return "Export only when enough bars qualify; the others become rests.";
    case 1:
      return "Always export; unverified bars carry a note above the staff, a numbered mark (?1, ?2) to Find them by, "
             "and red notes.";
    // Covers mode 2 and any higher value too, so a new mode needs its own case above.
    default:
      return "Write every bar the reader made anything of, checked or not, at your own risk. Only a bar with nothing "
             "read is a rest. A small note over the first bar lists the bars in doubt.";
  }
}

std::string split_label(std::size_t movements) {
  return fmt::format("{} movements. One file a movement, its bars numbered from 1.", movements);
}

}  // namespace client::chrome
