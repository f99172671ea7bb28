// A staff bar's strokes (staff lines, ledger lines, stems and bar lines) written as SVG and
// rasterised by rsvg-convert: the pixels must be dark on every line and stem where the layout
// puts them and light in the spaces between, so the numbers of the layout draw the picture meant.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shared/src/staff_bar/staff_layout.hpp"
#include "tests/support/run_tool.hpp"

namespace {

namespace staff_bar_picture_test {

using namespace shared::staff_bar;
using namespace shared::staff_bar::layout;
using NV = shared::metronome::NoteValue;

// Reads back the grey value (0 black .. 255 white) of the PNG at each point given as "x,y".
constexpr const char* kProbe = R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat, w, h, bpp = 8, b'', 0, 0, 4
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR':
        w, h, depth, colour = struct.unpack('>IIBB', body[:10])
        bpp = {6: 4, 2: 3, 0: 1, 4: 2}[colour]
    elif kind == b'IDAT':
        idat += body
    pos += 12 + n
raw = zlib.decompress(idat)
stride = w * bpp
rows, prev = [], bytearray(stride)
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
for arg in sys.argv[2:]:
    x, y = (int(v) for v in arg.split(','))
    px = rows[y][x * bpp:(x + 1) * bpp]
    print(px[0] if bpp < 3 else (px[0] + px[1] + px[2]) // 3)
)";

// Two quarters fill the 2/4 bar, so an inner bar line falls before the half note. The low head on
// step -4 brings the ledger lines that the probes need.
TEST(StaffBarPicture, StrokesLandWhereTheLayoutSays) {
  ASSERT_TRUE(test_support::require_tool("rsvg-convert"));
  ASSERT_TRUE(test_support::require_tool("python3"));
  StaffBarData bar;
  bar.length = 300;
  bar.space = 10;
  bar.time = TimeSig{2, 4};
  StaffEvent low;
  low.heads = {{-4, StaffAccidental::None}};
  StaffEvent mid;
  mid.heads = {{2, StaffAccidental::Sharp}};
  StaffEvent high;
  high.value = NV::Half;
  high.heads = {{7, StaffAccidental::None}};
  bar.events = {low, mid, high};
  const StaffLayout l = layout::layout(bar);

  // The layout puts y 0 on the middle line, so staff lines lie at -20 to 20 with a space of 10;
  // the shift moves them to picture rows 60 to 100.
  const float ox = 20, oy = 80;  // the staff's middle line starts here in the picture
  std::ostringstream svg;
  svg << R"(<svg xmlns="http://www.w3.org/2000/svg" width="360" height="160">)"
      << R"(<rect width="360" height="160" fill="white"/>)";
  auto line = [&](const StaffLine& s) {
    svg << "<line x1=\"" << s.from[0] + ox << "\" y1=\"" << s.from[1] + oy << "\" x2=\"" << s.to[0] + ox << "\" y2=\""
        << s.to[1] + oy << "\" stroke=\"black\" stroke-width=\"" << s.width << "\"/>";
  };
  // Only strokes are written, not the layout's glyphs. A dark pixel therefore comes from a line or
  // stem and cannot be the ink of a note head or clef.
  for (const auto& s : l.staff_lines) line(s);
  for (const auto& s : l.marks) line(s);
  svg << "</svg>";

  // The process id keeps test processes that run at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("tessaline-staff-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "bar.svg") << svg.str(); }
  // The temporary stream above closes at the end of its statement, so the SVG is complete on disk
  // before the converter opens it.
  const auto r = test_support::run_tool({"rsvg-convert", "-o", (dir / "bar.png").string(), (dir / "bar.svg").string()});
  ASSERT_EQ(r.status, 0) << r.err;

  struct Probe {
    const char* what;
    float x, y;  // layout space
    bool dark;
  };
  // These point into l.marks, which must stay alive and unchanged while they are used. The first
  // mark of each kind is kept, so bar_line is the inner one and not the closing one.
  const StaffLine* stem = nullptr;
  const StaffLine* ledger = nullptr;
  const StaffLine* bar_line = nullptr;
  for (const auto& m : l.marks) {
    if (m.kind == LineRole::Stem && !stem) stem = &m;
    if (m.kind == LineRole::Ledger && !ledger) ledger = &m;
    if (m.kind == LineRole::Barline && !bar_line) bar_line = &m;
  }
  ASSERT_TRUE(stem && ledger && bar_line);
  std::vector<Probe> probes;
  const char* names[] = {"top line", "fourth line", "middle line", "second line", "bottom line"};
  // Line i lies at (i - 2) * 10, and 5 more is the middle of the space below it. The last line has
  // no space beneath it, hence four light probes for five dark ones.
  for (int i = 0; i < 5; ++i) {
    probes.push_back({names[i], 280, static_cast<float>(i - 2) * 10, true});
    if (i < 4) probes.push_back({"space", 280, static_cast<float>(i - 2) * 10 + 5, false});
  }
  probes.push_back({"stem middle", stem->from[0], (stem->from[1] + stem->to[1]) / 2, true});
  // The low note's stem runs from about 38.3 up to 0, so its middle, 19.2, is next to the bottom
  // line at 20. Adding 5 gives 24.2, clear of that line and of the ledger at 30.
  probes.push_back({"beside the stem", stem->from[0] + 3, (stem->from[1] + stem->to[1]) / 2 + 5, false});
  probes.push_back({"ledger line", (ledger->from[0] + ledger->to[0]) / 2, ledger->from[1], true});
  probes.push_back({"past the ledger's end", ledger->to[0] + 3, ledger->from[1], false});
  probes.push_back({"below the bar line", bar_line->from[0], 26, false});  // bar lines stop at the staff
  // At y 5, halfway between two staff lines, only the bar line itself can darken the pixel; the
  // closing bar line is probed at -5 for the same reason.
  probes.push_back({"bar line on the staff", bar_line->from[0], 5, true});
  probes.push_back({"closing bar line", l.marks.back().from[0], -5, true});
  // The staff ends at 300, so the middle line must not reach x 305.
  probes.push_back({"right of the staff", 305, 0, false});

  std::vector<std::string> argv = {"python3", "-c", kProbe, (dir / "bar.png").string()};
  // Flooring picks the pixel that contains the point, after the shift into picture space.
  for (const auto& p : probes)
    argv.push_back(std::to_string(static_cast<int>(std::floor(p.x + ox))) + "," +
                   std::to_string(static_cast<int>(std::floor(p.y + oy))));
  const auto probed = test_support::run_tool(argv);
  ASSERT_EQ(probed.status, 0) << probed.err;
  // The script prints one number per argument in the order given, so values and probes are matched
  // by position alone.
  std::istringstream values(probed.out);
  for (const auto& p : probes) {
    int grey = -1;
    ASSERT_TRUE(values >> grey) << p.what;
    if (p.dark)
      EXPECT_LT(grey, 128) << p.what << " at " << p.x << "," << p.y;
    else
      EXPECT_GT(grey, 200) << p.what << " at " << p.x << "," << p.y;
  }
  // A failed ASSERT returns before this and leaves the SVG and PNG in place; a failed EXPECT does
  // not.
  std::filesystem::remove_all(dir);
}

}  // namespace

}  // namespace staff_bar_picture_test
