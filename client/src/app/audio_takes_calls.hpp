#pragma once
// Recorded sound's calls as the rest of the application makes them: each gathers what the
// recorder, the clip player and the takes read of the application and calls them over their own
// state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/practice/audio_echo.hpp"
#include "client/src/practice/audio_step.hpp"

namespace client::app {

class PdfViewerApp;

namespace audio_takes {

// What recorded sound reads of the application, bound to it.
practice::audio_takes::Deps deps(PdfViewerApp& app);

bool recording(const PdfViewerApp& app);
audio::AudioBackend backend_of(const PdfViewerApp& app);
void arm_page_tools(PdfViewerApp& app, tools::PageToolInput& in, tools::InkTarget& ink, tools::PinTarget& pins);
base::Result<void> start_recording(PdfViewerApp& app);
base::Result<void> play_pin(PdfViewerApp& app, std::string_view pin_id, std::vector<std::uint8_t> clip,
                            std::string label);

}  // namespace audio_takes

namespace audio_echo {

namespace echo = ::shared::audio_echo;

// The user name takes are recorded under and rights are judged by: the signed-in account's name,
// the settings' name only when signed out, so renaming oneself gains no rights over takes.
std::string user(const PdfViewerApp& app);
echo::TakeRole role(const PdfViewerApp& app);

}  // namespace audio_echo
}  // namespace client::app
