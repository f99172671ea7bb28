#pragma once
// The played passage of the passage audition and the word shown at one of its bars, reached
// through the board's tools in app_reading_tools_support.cpp: the one file of the tests that
// reads the instrument tools' state.
#include <cstdint>
#include <optional>

namespace shared::audition {
struct AuditionPassage;
}
namespace shared::audition_room {
enum class AuditionAudience : std::uint8_t;
}
namespace client::tools::audition_verdict {
struct RowsNote;
}

namespace client::app {

class PdfViewerApp;

namespace documents_test {

std::optional<shared::audition::AuditionPassage>& played_passage(PdfViewerApp& app);
std::optional<::client::tools::audition_verdict::RowsNote>& verdict_note(PdfViewerApp& app);
// Who hears this user's audition.
shared::audition_room::AuditionAudience& audition_audience(PdfViewerApp& app);
// The doubtful bar marked in the selection: whether the mark is on, its staff and bar.
struct MarkedBar {
  bool on = false;
  unsigned staff = 0, bar = 0;
  bool operator==(const MarkedBar&) const = default;
};
MarkedBar marked_bar(const PdfViewerApp& app);
// A played passage of page 0 with two doubtful bars numbered alike on two staves (2 on staves 0
// and 1, played from what was read of them), and bar 3 of staff 1 refused outright.
void put_played_passage(PdfViewerApp& app);

}  // namespace documents_test
}  // namespace client::app
