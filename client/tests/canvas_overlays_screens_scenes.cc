// The scenes of the overlays' window pictures: the shapes of each overlay over a page, built from
// the overlays' own painters.
#include "client/tests/canvas_overlays_screens_scenes.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "client/src/canvas/overlays/comment_window.hpp"
#include "client/src/canvas/overlays/flashes.hpp"
#include "client/src/canvas/overlays/layers.hpp"
#include "client/src/canvas/overlays/viewport_share.hpp"
#include "client/src/canvas/painter/dials.hpp"
#include "client/src/theme/draw.hpp"

namespace canvas_overlays_screens {

namespace ov = client::canvas::overlays;
namespace vs = client::canvas::overlays::viewport_share;
namespace th = client::theme;
using th::AppTheme;
using th::Rect;
using th::Shapes;
using th::Vec2;

namespace {

// The two calls use boards of opposite proportion against the same 4 : 3 screen. The first is 700
// × 393.75, wider than the screen's shape; the second is 320 × 300, about 1.07 : 1 and so narrower
// than it. Changing either rectangle can lose one of the two cases.
Shapes viewfinder(const ov::PageFrame&, AppTheme) {
  // A follower on a 1200 × 900 screen, seen from a presenter's wide board (16 : 9) that shows as
  // much of the page: the box is the follower's part of the board.
  vs::FollowerFraming f;
  f.screen = Vec2{1200, 900};
  const Rect board{{10, 80}, {710, 473.75f}};
  Shapes out;
  // The box is optional, so a framing that yields none adds no shapes here. Nothing fails at this
  // point; the loss shows only when the picture is compared.
  if (const auto box = vs::compute_viewfinder_box(f, std::nullopt, board))
    vs::paint_viewfinder(out, box->box, 1.0f, std::string_view("Leo"));
  if (const auto box = vs::compute_viewfinder_box(f, std::nullopt, Rect{{200, 120}, {520, 420}}))
    vs::paint_viewfinder(out, box->box, 0.45f, std::nullopt);  // fading, no name known
  return out;
}

Shapes pointers(const ov::PageFrame& frame, AppTheme) {
  // Positions are fractions of the page, which page_frame makes 357 × 505.2 pixels, so 1.3 lies
  // past the right edge and -0.2 above the top. That frame has page index 0, which leaves Eve's
  // page 1 without a match.
  const std::vector<ov::RemoteCursor> cursors = {{"Ana", 0, Vec2{0.3f, 0.25f}},
                                                 {"Ben", 0, Vec2{1.3f, -0.2f}},  // held at the page's edge
                                                 {"Cy", 0, Vec2{0.62f, 0.7f}},
                                                 {"Dee", 0, std::nullopt},       // no pointer on the page
                                                 {"Eve", 1, Vec2{0.5f, 0.5f}}};  // on another page
  Shapes out;
  ov::paint_pointers(out, frame, cursors);
  return out;
}

Shapes flashes(const ov::PageFrame& frame, AppTheme) {
  // The times are fixed numbers instead of a clock, so each frame and each run draws the same
  // stage. Painted at 1300, the three flashes have ages of 300, 150 and 400. Moving the paint time
  // shifts all three at once.
  ov::PresenterFlashes flashes;
  const ov::FlashSender from{"teacher", true};
  flashes.ingest_presenter_flash(from, 0, 1000, 0.3f, 0.3f, ov::kFlashDefaultRadius);
  flashes.ingest_presenter_flash(from, 0, 1150, 0.7f, 0.35f, ov::kFlashLargestRadius);
  flashes.trigger_comment_jump_flash("ana", 0, 900, 0.5f, 0.75f);
  Shapes out;
  ov::paint_flashes(out, frame, flashes, 1300);
  return out;
}

Shapes comment_badges(const ov::PageFrame& frame, AppTheme) {
  Shapes out;
  // Kind 0 leaves the sign unset and gives the plain badge; 1 to 5 set it. Columns step by 0.14 of
  // the page width from 0.15, so kind 5 stands at 0.85, still on the page.
  for (int kind = 0; kind <= 5; ++kind) {
    ov::CommentBadge b;
    b.at = frame.norm({0.15f + 0.14f * float(kind), 0.2f});
    if (kind > 0) b.sign_kind = static_cast<std::uint8_t>(kind);
    ov::paint_comment_badge(out, b);
    b.at = frame.norm({0.15f + 0.14f * float(kind), 0.45f});
    // The same badge is moved down and opened for the second row. It is made anew for each kind,
    // so the open state doesn't leak into the next column.
    b.open = true;
    ov::paint_comment_badge(out, b);
  }
  // These initialisers go by field order: place, sign, open, selected, private, rush. Three
  // neighbouring flags are plain bools, so swapping them in the struct would still compile and
  // quietly change what the pictures show.
  ov::CommentBadge priv{frame.norm({0.2f, 0.7f}), std::nullopt, false, false, true, 0};
  ov::paint_comment_badge(out, priv);
  ov::CommentBadge selected{frame.norm({0.45f, 0.7f}), std::uint8_t(2), false, true, false, 0};
  ov::paint_comment_badge(out, selected);
  ov::CommentBadge rushing{frame.norm({0.7f, 0.7f}), std::uint8_t(3), false, false, false, 0.8f};
  ov::paint_comment_badge(out, rushing);
  return out;
}

// Two pins with default takes show both values of the flag; the other three carry takes. The
// numbers 2, 3 and 12 cover one digit and two, the wider text being the one that could outgrow its
// badge.
Shapes pins(const ov::PageFrame& frame, AppTheme) {
  Shapes out;
  ov::paint_audio_pin(out, frame.norm({0.2f, 0.2f}), false, {});
  ov::paint_audio_pin(out, frame.norm({0.5f, 0.2f}), true, {});
  ov::paint_audio_pin(out, frame.norm({0.2f, 0.5f}), false, ov::PinTakes{2, false});
  ov::paint_audio_pin(out, frame.norm({0.5f, 0.5f}), false, ov::PinTakes{3, true});
  ov::paint_audio_pin(out, frame.norm({0.75f, 0.75f}), true, ov::PinTakes{12, true});
  return out;
}

Shapes beacons(const ov::PageFrame& frame, AppTheme theme) {
  namespace mf = client::sync::markup_flash;
  // Beacons are written out as finished values, with no time involved. Down the rows the first,
  // second and fourth numbers fall while the third grows, which puts three stages of the effect in
  // one picture.
  const std::vector<mf::ActiveBeacon> live = {
      {10, 0.9f, 22, 0.8f, mf::Point{0.3f, 0.3f}, 0},
      {8, 0.6f, 34, 0.45f, mf::Point{0.65f, 0.55f}, 0},
      {6, 0.3f, 46, 0.15f, mf::Point{0.4f, 0.8f}, 0},
  };
  const bool rosewood = theme == AppTheme::DarkRosewood;
  Shapes out;
  ov::paint_beacons(out, frame, live, client::geometry::Rotation{}, rosewood);
  // The glow is fitted to the whole window, 720 × 560, and not to the page, so it runs along the
  // window's edges.
  out.push_back(ov::vignette_mesh(Rect{{0, 0}, {float(kWidth), float(kHeight)}}, rosewood, 0.8f));
  return out;
}

Shapes tapes_and_dial(const ov::PageFrame& frame, AppTheme theme) {
  namespace mt = shared::masking_tape;
  ov::TapeLayerInput in;
  const struct {
    mt::MaskShape shape;
    mt::TapeStyle style;
    std::array<float, 2> a, b;
    float opacity;
  } tapes[] = {{mt::MaskShape::Strip, mt::TapeStyle::Ivory, {0.1f, 0.12f}, {0.6f, 0.16f}, 1.0f},
               {mt::MaskShape::Box, mt::TapeStyle::Graphite, {0.6f, 0.78f}, {0.92f, 0.9f}, 1.0f},
               {mt::MaskShape::Strip, mt::TapeStyle::White, {0.1f, 0.66f}, {0.8f, 0.7f}, 0.5f}};
  for (const auto& t : tapes) {
    ov::TapeOnPage on;
    // The id takes the list's size before the push, giving tape0, tape1 and tape2, so each tape
    // has its own.
    on.tape.id = "tape" + std::to_string(in.tapes.size());
    on.tape.shape = t.shape;
    on.tape.style = t.style;
    on.tape.start = t.a;
    on.tape.end = t.b;
    on.opacity = t.opacity;
    in.tapes.push_back(on);
  }
  // This point falls inside the Box tape alone, which spans 0.6 to 0.92 across and 0.78 to 0.9
  // down. Moving that tape means moving the point with it.
  in.hover = Vec2{0.8f, 0.84f};
  // Answering yes for every tape keeps the scene free of any score to look notes up in.
  in.has_hidden_notes = [](const mt::MaskingTapeData&) { return true; };
  Shapes out;
  ov::paint_masking_tapes(out, frame, in);
  const Shapes dial = client::canvas::painter::barre_dial_shapes(client::canvas::painter::dial_palette(theme),
                                                                 frame.norm({0.3f, 0.85f}), {40, -10});
  out.insert(out.end(), dial.begin(), dial.end());
  // Place and sign kind match those in comment_window, so the open badge and the window belong to
  // one comment. Change them together.
  ov::CommentBadge open{frame.norm({0.25f, 0.35f}), std::uint8_t(1), true, false, false, 0};
  ov::paint_comment_badge(out, open);
  return out;
}

// Toolkit windows exist only in frames that submit them, so this runs on every frame of its scene,
// after the shapes are painted.
void comment_window(const ov::PageFrame& frame) {
  // Static, because the facts below hold a pointer to it; one object then serves all frames.
  static const client::model::CommentData c{"c1",
                                            "Ms Ruiz",
                                            0,
                                            {0.25f, 0.35f},
                                            "Lift the **pedal** at the bar line, then breathe.",
                                            {255, 0, 0, 255},
                                            1'765'962'400'000};
  ov::CommentWindowFacts f;
  f.comment = &c;
  f.sign_kind = 1;
  f.sign_caption = "Eyes Up";
  f.offers_moderation = true;
  f.screen_height = float(kHeight);
  (void)ov::show_comment_window(frame.norm({0.25f, 0.35f}), f, [](bool) { return false; });
}

}  // namespace

// Order matters: a scene's index picks its theme, and the theme's name is part of the picture's
// name. Inserting a scene can therefore rename the pictures of those after it.
std::vector<Screen> scenes() {
  return {{"viewfinder", viewfinder},
          {"pointers", pointers},
          {"flashes", flashes},
          {"comment_badges", comment_badges},
          {"pins_and_takes", pins},
          {"beacons", beacons},
          {"tapes_dial_and_comment_window", tapes_and_dial, comment_window}};
}

}  // namespace canvas_overlays_screens
