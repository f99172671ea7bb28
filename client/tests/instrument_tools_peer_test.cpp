// A yjs document under node, as a room peer: it gets a fingering stamp in the update sent right
// after the tap, and a guest's click on the host's down-bow leaves its copy unchanged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "client/src/instrument_tools/page_stamp_dials.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "tests/support/run_tool.hpp"

namespace it = client::instrument_tools;
namespace tl = client::tools;
namespace crdt = platform::crdt;

namespace {

// A page's input with the toolkit's clock at its frame.
struct TimedInput : tl::PageToolInput {
  double now_s = 0;
  tl::PageGui gui() const { return {false, now_s}; }
};

std::string hex(const std::vector<uint8_t>& bytes) {
  std::string s;
  for (uint8_t b : bytes) s += {"0123456789abcdef"[b >> 4], "0123456789abcdef"[b & 15]};
  return s;
}

TEST(InstrumentPeer, YjsSeesTheTapAndNotTheGuestsRefusedFlip) {
  const std::filesystem::path yjs = std::filesystem::path(TESSALINE_NODE_MODULES) / "yjs";
  ASSERT_TRUE(std::filesystem::exists(yjs)) << "npm yjs is not installed at " << yjs;
  ASSERT_TRUE(test_support::require_tool("node"));
  crdt::Doc doc;
  client::sidecar::SidecarState state;
  std::optional<tl::SelectedItem> selection, last;
  std::vector<std::string> updates;
  crdt::StateVector sv = doc.state_vector();
  const auto ship = [&] {
    updates.push_back(hex(doc.encode_state_as_update_v1(sv)));
    sv = doc.state_vector();
  };
  it::StampTarget host{doc, state, "host"};
  host.selection = &selection;
  host.last_placed = &last;
  // The fingering stamp is sent from inside the tap's own step.
  host.broadcast = ship;
  it::StampDials dials;
  TimedInput press;
  press.page_rect = {0, 0, 500, 800};
  press.visible_rect = press.page_rect;
  press.now_s = 1;
  press.response.drag_started = true;
  press.response.press_origin = tl::Vec2{100, 100};
  press.response.interact_pos = tl::Vec2{100, 100};
  it::page_stamp_dials(tl::ToolType::ZorvStamp, press, {}, press.gui(), false, dials, host, {});
  auto up = press;
  up.now_s = 1.02;
  up.response = {};
  up.response.drag_stopped = true;
  up.response.interact_pos = tl::Vec2{100, 100};
  it::page_stamp_dials(tl::ToolType::ZorvStamp, up, {true, false, false}, up.gui(), false, dials, host, {});
  ASSERT_EQ(updates.size(), 1u);  // sent during the frame, before its end
  ASSERT_TRUE(last);
  const std::string tapped = last->id();

  // The host's down-bow, sent at the frame's end.
  const auto bow = it::place_violin_stamp(host, 0, shared::violin_stamp::ViolinSymbol::DownBow, {0.5f, 0.5f});
  ship();
  // A guest may not change the host's marks: the click neither flips nor places.
  it::StampTarget guest{doc, state, "guest"};
  guest.may_change = [](std::string_view, std::string_view author) { return author == "guest"; };
  TimedInput click = press;
  click.response = {};
  click.response.clicked = true;
  click.response.interact_pos = tl::Vec2{250, 400};
  EXPECT_FALSE(it::page_stamp_dials(tl::ToolType::BowStamp, click, {true, true, false}, click.gui(), false, dials, guest, {}));
  ship();

  const auto dir = std::filesystem::temp_directory_path() / ("instrument_peer_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "updates.hex";
  {
    std::ofstream out(file);
    for (const auto& u : updates) out << u << "\n";
  }
  const std::string script =
      "const Y = require(process.argv[1]); const fs = require('fs');"
      "const d = new Y.Doc(); const z = d.getMap('zorv_stamps_map'); const v = d.getMap('violin_stamps_map');"
      "const hex = (b) => Buffer.from(b).toString('hex');"
      "for (const line of fs.readFileSync(process.argv[2], 'utf8').split('\\n')) { if (!line) continue;"
      "  Y.applyUpdate(d, Uint8Array.from(Buffer.from(line, 'hex')));"
      "  const zs = []; z.forEach((val, k) => zs.push(k));"
      "  const vs = []; v.forEach((val, k) => vs.push(k + '=' + hex(val)));"
      "  console.log(zs.sort().join(',') + ' ' + (vs.length ? vs.sort().join(',') : '-')); }";
  const auto node = test_support::run_tool({"node", "-e", script, yjs.string(), file.string()});
  std::filesystem::remove_all(dir);
  ASSERT_EQ(node.status, 0) << node.err;
  const auto lines = node.out_lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], tapped + " -");
  const auto space = lines[1].find(' ');
  ASSERT_NE(space, std::string::npos);
  EXPECT_EQ(lines[1].substr(space + 1).rfind(bow + "=", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], lines[1]);  // the guest's click changed nothing the peer holds
}

}  // namespace
