#pragma once
// What the score's reading cache keeps between frames (reading.hpp): the reading of the
// document in view, what it was read with, and the worker's pending result.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/src/channel.hpp"
#include "base/src/workers.hpp"
#include "platform/src/shell/app.hpp"
#include "client/src/reading/reading.hpp"
#include "client/src/corrections/score_pages.hpp"

namespace client::reading {

// What the worker hands back: the reading and whether it can be exported as MusicXML.
struct HiddenBarsDelivery {
  corrections::ScorePages reading;
  bool ready = false;
};

struct HiddenBars {
  // Which reading is kept: the document generation and the overrides' JSON it was read with;
  // absent when no PDF is open.
  struct Key {
    std::uint64_t generation = 0;
    std::string overrides_json;
    bool operator==(const Key&) const = default;
  };
  std::optional<Key> reading_key;
  std::optional<base::Receiver<HiddenBarsDelivery>> reading_channel;
  // The reading of `reading_key` waits for the page in view to be drawn before it starts.
  bool start_pending = false;
  // The window's wake, taken from each frame: the worker asks for the frame that takes its result
  // (or finds it gone) as it ends, so no frame is run only to look for it while it works.
  platform::shell::RepaintHandle wake;
  // Whether the reading under way was started with a wake to call; one started before any frame
  // had none, and is looked for by frames as it works.
  bool wakes = false;
  std::shared_ptr<const score_reader::musicxml::ScoreFingerprint> fingerprint =
      std::make_shared<const score_reader::musicxml::ScoreFingerprint>();
  std::shared_ptr<const Pages> pages;
  // One more each time `pages` is replaced (dropped for a new key or delivered), so that what was
  // built from a reading can tell it is not the one kept now.
  std::uint64_t serial = 0;
  bool ready = false;
  // The bar tally of `tallied`, which is `pages` again once counted; it holds that reading, so a
  // new reading at the same address is never taken for the one counted.
  std::shared_ptr<const Pages> tallied;
  std::shared_ptr<const BarTally> tally;
  // Last: the workers are waited for before anything they might still hand back goes.
  base::Workers workers;
};

}  // namespace client::reading
