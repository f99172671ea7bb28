#pragma once
// The first run's question of what the user plays: four instrument cards with a line drawing
// each, rising into place as the window opens. One frame returns the user's answer, if any; the
// picks and the opening moment live in the toolkit's temporary memory until then.
#include <optional>
#include <variant>
#include <vector>

#include "client/src/theme/shapes.hpp"
#include "shared/src/instrument_profile/instrument_profile.hpp"

namespace client::ui::instrument_welcome {

namespace ip = shared::instrument_profile;

struct Chosen {
  ip::InstrumentProfile profile;
};
struct Skipped {};
// None while the welcome stays open.
using WelcomeChoice = std::variant<std::monostate, Chosen, Skipped>;

// The opening's progress and its eased value: t = elapsed / 0.45 s within 0..1, e = 1 − (1 − t)³.
struct Opening {
  float t, e;
};
Opening opening_at(double elapsed_s);
// A card's entrance, 0..1: the cards arrive one after another.
float card_entrance(float t, int index);

// The closed outline of two overlapping circles: 64 points on each, those inside the other
// circle dropped, sorted by their angle around the point between the centres.
std::vector<theme::Vec2> figure_eight(theme::Vec2 c1, float r1, theme::Vec2 c2, float r2);

// One instrument's line drawing in the rectangle, in the ink, over a halo disc.
theme::Shapes paint_instrument(ip::Instrument instrument, theme::Rect rect, theme::Color32 ink, theme::Color32 halo);

// Where the last frame drew the cards and the two footer controls (for pointer scripts).
struct WelcomeLayout {
  theme::Rect window;
  std::vector<theme::Rect> cards;
  theme::Rect skip, continue_button;
};

// Draws the welcome for one frame.
WelcomeChoice render(WelcomeLayout* layout = nullptr);

}  // namespace client::ui::instrument_welcome
