#pragma once
// The overlay layers of one page put into the page painting's layer slots: comment badges,
// audio pins, masking tapes, other participants' pointers, presenter flashes, part lines and
// arrival beacons, each from what the frame already knows (no layer decodes a recording or asks
// the network). The board calls `install_page_layers` for each page before painting its marks.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "client/src/canvas/overlays/layers.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/model/comment_data.hpp"

namespace client::canvas::overlays {

inline constexpr int kCommentLayer = 29;
inline constexpr int kAudioLayer = 30;
inline constexpr int kTapeLayer = 40;
inline constexpr int kBarFixerLayer = 47;
inline constexpr int kPointerLayer = 49;
inline constexpr int kFlashLayer = 50;
inline constexpr int kPartLineLayer = 51;
inline constexpr int kBeaconLayer = 52;

struct CommentLayerState {
  std::optional<std::string> open_id;
  std::set<std::string> private_ids;
  std::map<std::string, std::uint8_t> sign_kinds;  // decoded signs by comment id
  std::vector<Rush> rushes;
  double now_s = 0;  // the toolkit's clock
  // This user's private comments of the room, kept off the shared document (canonical frame).
  std::span<const model::CommentData> own_private;
  // Called for the open comment with its badge's point, to show its window.
  std::function<void(const model::CommentData&, Vec2 at)> open_window;
};

// The bar fixer's overlay of one page while its session is open (page-normalised rectangles
// x0, y0, x1, y1 in the page's own frame): the bands of the session's bar on the page, and the
// page's bars in doubt.
struct FixerDoubt {
  std::array<float, 4> band{};
  std::uint64_t bar = 0;
  std::string reason;
  bool partly_read = false;
};
struct BarFixerPage {
  std::vector<std::array<float, 4>> session_bands;
  std::vector<FixerDoubt> doubts;
  bool original = false;  // the session shows its bar as printed
  Color32 accent{};
};

struct PageLayers {
  const CommentLayerState* comments = nullptr;
  const PinCache* pins = nullptr;
  std::function<PinTakes(const std::string& pin_id)> takes;
  // The page's tapes with their animation values, the hover point and the playing tape.
  std::function<TapeLayerInput(std::uint16_t page)> tapes;
  std::span<const RemoteCursor> cursors;
  const PresenterFlashes* flashes = nullptr;
  std::uint64_t flash_now = 0;
  // The score map's part lines of a page, when shown (canonical frame), and the crop's turn.
  std::function<std::vector<PartLine>(std::uint16_t page)> part_lines;
  Rotation crop_turn;
  // The bar fixer's overlay of a page (none: the layer is empty), and where the session's bar
  // was drawn on screen.
  std::function<std::optional<BarFixerPage>(std::uint16_t page)> bar_fixer;
  std::function<void(const Rect& band)> bar_band_drawn;
  std::span<const sync::markup_flash::ActiveBeacon> beacons;
  bool dark_rosewood = false;
};

// The page's tapes as layer 40 paints them: the records of "masks_map" on the page in painting
// order (view frame), those the view filter hides dropped, each with its cover from its shared
// state ("mask_states_map") through this participant's flash tracker at `now`.
std::vector<TapeOnPage> tapes_on_page(const platform::crdt::Doc& doc, std::uint16_t page,
                                      shared::masking_tape::FlashTracker& tracker, std::uint64_t now,
                                      const paint::MarkupSeams& seams);

// The bar fixer's layer: each bar in doubt washed and tagged, and the session's bar outlined in
// the accent colour when the page holds no bar in doubt or the session shows its bar as printed.
void paint_bar_fixer(paint::LayerContext& ctx, const BarFixerPage& fixer,
                     const std::function<void(const Rect&)>& band_drawn);

// Fills the hooks of layers 29, 30, 40, 47 and 49 to 52 of one page; a layer without its input is
// left empty. The inputs must outlive the painting of the page.
void install_page_layers(paint::MarkupInput& in, const PageLayers& layers);

}  // namespace client::canvas::overlays
