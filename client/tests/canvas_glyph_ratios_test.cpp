// The stamped glyphs' hit-box ratios against fontTools: the one committed table of the measuring
// tool holds every glyph's row once; its measured rows agree with the glyph boxes fontTools reads
// from the same font files, and its kept rows (from the first measurement) agree with them too,
// more loosely, where that measurement used faces we ship.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_tool.hpp"

namespace {

namespace fs = std::filesystem;

// Recomputes every listed glyph's half width and half height from the font outlines and compares
// them, times the row's factor, with the committed table. The measuring tool's listing (key, text,
// factor and family index, separated by tabs) goes through a temporary file to the embedded Python
// script, which prints each disagreement and exits 1 if there was one. A text with a character
// that no face of its family maps is skipped without counting as bad, so the test also pins the
// printed row counts.
constexpr const char* kScript = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen

listing, table, modules = sys.argv[1], sys.argv[2], sys.argv[3]
other_faces = set(sys.argv[4:])
faces = {
    'UbuntuLight': modules + '/@fontsource/ubuntu/files/ubuntu-latin-300-normal.woff',
    'UbuntuLightExt': modules + '/@fontsource/ubuntu/files/ubuntu-latin-ext-300-normal.woff',
    'NotoSansArabic': '/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf',
    'NotoSansHebrew': '/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf',
    'NotoMusic': '/usr/share/fonts/truetype/noto/NotoMusic-Regular.ttf',
    'Bravura': modules + '/@vexflow-fonts/bravura/bravura.otf',
    'EBGaramond': '/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf',
}
proportional = ['UbuntuLight', 'UbuntuLightExt', 'NotoSansArabic', 'NotoSansHebrew', 'NotoMusic']
families = [proportional, ['Bravura', 'NotoMusic'], ['EBGaramond'] + proportional]
opened = {}
def face(name):
    if name not in opened:
        f = TTFont(faces[name])
        opened[name] = (f, f.getBestCmap(), f.getGlyphSet(), f['head'].unitsPerEm)
    return opened[name]

def ink(family, text):
    pen_x, box = 0.0, None
    for ch in text:
        for name in family:
            f, cmap, glyphs, em = face(name)
            if ord(ch) in cmap:
                g = cmap[ord(ch)]
                pen = BoundsPen(glyphs)
                glyphs[g].draw(pen)
                if pen.bounds:
                    x0, y0, x1, y1 = (v / em for v in pen.bounds)
                    b = (pen_x + x0, y0, pen_x + x1, y1)
                    box = b if box is None else (min(box[0], b[0]), min(box[1], b[1]), max(box[2], b[2]), max(box[3], b[3]))
                pen_x += glyphs[g].width / em
                break
        else:
            return None
    if box is None:
        return (0.0, 0.0)
    return ((box[2] - box[0]) / 2, (box[3] - box[1]) / 2)

measured, kept = {}, set()
bad = 0
for line in open(table, encoding='utf-8'):
    if line.startswith('{"'):
        key, rest = line[2:].split('", ', 1)
        key = key.replace('\\"', '"')
        row, _, note = rest.partition('//')
        hw, hh = row.strip().rstrip('},').split(', ')
        if key in measured:
            print('twice', key); bad += 1
        measured[key] = (float(hw.rstrip('f')), float(hh.rstrip('f')))
        if note.strip() == 'kept':
            kept.add(key)
print('table rows', len(measured), 'kept', len(kept))
rows = 0
for line in open(listing, encoding='utf-8'):
    key, text, factor, family = line.rstrip('\n').split('\t')
    m = ink(families[int(family)], text)
    if m is None:
        continue
    ref = (m[0] * float(factor), m[1] * float(factor))
    rows += 1
    got = measured.get(key)
    if got is None:
        print('missing', key); bad += 1
        continue
    if key in kept:
        if key not in other_faces and (abs(got[0] - ref[0]) > 0.006 or abs(got[1] - ref[1]) > 0.006):
            print('kept', key, got, ref); bad += 1
    elif abs(got[0] - ref[0]) > 0.0015 or abs(got[1] - ref[1]) > 0.0015:
        print('table', key, got, ref); bad += 1
print('rows', rows)
sys.exit(1 if bad else 0)
)PY";

// Each character takes the first face in its family that maps it, and the boxes are joined along
// the advance widths. Ink from 0.1 to 0.7 em gives a half width of 0.3, which a factor of 2 makes
// 0.6; a measured row may differ from that by 0.0015, a kept one by 0.006.
TEST(CanvasGlyphRatios, OneTableOfMeasuredAndKeptRowsAgreesWithFontTools) {
  ASSERT_TRUE(fs::exists("/usr/bin/python3")) << "python3 is not installed (run scripts/install-deps)";
  const fs::path tool = fs::path(TESSALINE_BINARY_DIR) / "client" / "tessaline_measure_glyph_ratios";
  ASSERT_TRUE(fs::exists(tool)) << tool;
  const auto list = test_support::run_tool({tool.string(), "--list"});
  ASSERT_EQ(list.status, 0) << list.err;
  // The process id keeps test processes running at the same time from overwriting each other's
  // listing.
  const fs::path listing = fs::temp_directory_path() / ("tessaline-glyph-rows-" + std::to_string(::getpid()));
  {
    std::FILE* f = std::fopen(listing.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fwrite(list.out.data(), 1, list.out.size(), f);
    // Closing flushes the buffered rows, which must be on disk before the script, a separate
    // process, opens the file.
    std::fclose(f);
  }
  // Read as plain text: the script takes only lines that start with {" in the first column, and a
  // row counts as kept only if its trailing comment is exactly "kept".
  const fs::path table = fs::path(TESSALINE_SOURCE_DIR) / "shared/src/stamp_ink/ratio_table.inc";
  // The kept rows whose first measurement used faces we do not ship: the accidentals' and poco a
  // poco's. Every other kept row is checked against the faces we ship.
  std::vector<std::string> argv = {"/usr/bin/python3", "-c",           kScript,
                                   listing.string(),   table.string(), TESSALINE_NODE_MODULES};
  // These land in sys.argv[4:] and lift the comparison for kept rows alone; a key named here whose
  // row is not marked kept is still held to 0.0015.
  for (const char* key : {"accidental:Sharp", "accidental:Flat", "accidental:Natural", "notation:PocoAPoco"})
    argv.push_back(key);
  const auto r = test_support::run_tool(argv);
  // With an error code the removal does not throw, so a failed cleanup cannot hide the script's
  // result.
  std::error_code ec;
  fs::remove(listing, ec);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Counts distinct keys, so adding or dropping a table row, or changing its kept note, means
  // updating these numbers.
  EXPECT_NE(r.out.find("table rows 173 kept 78\n"), std::string::npos) << r.out;
  // The leading newline makes this match the script's last line and not the "rows 173" inside
  // "table rows 173".
  EXPECT_NE(r.out.find("\nrows 173\n"), std::string::npos) << r.out;  // every row was checked
}

}  // namespace
