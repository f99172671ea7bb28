// The stamped glyphs' hit-box ratios against fontTools: the committed table of the measuring
// tool agrees with the glyph boxes fontTools reads from the same font files, and the rows kept
// from the first measurement agree with them too, where that measurement used faces we ship.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_tool.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kScript = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen

listing, table, modules = sys.argv[1], sys.argv[2], sys.argv[3]
given = dict((a.split('=')[0], tuple(map(float, a.split('=')[1].split(',')))) for a in sys.argv[4:])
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

measured = {}
for line in open(table, encoding='utf-8'):
    if line.startswith('{"'):
        key, rest = line[2:].split('", ', 1)
        hw, hh = rest.strip().rstrip('},').split(', ')
        measured[key.replace('\\"', '"')] = (float(hw.rstrip('f')), float(hh.rstrip('f')))
bad = 0
rows = 0
for line in open(listing, encoding='utf-8'):
    key, text, factor, family = line.rstrip('\n').split('\t')
    m = ink(families[int(family)], text)
    if m is None:
        continue
    ref = (m[0] * float(factor), m[1] * float(factor))
    rows += 1
    got = measured.get(key)
    if got is None or abs(got[0] - ref[0]) > 0.0015 or abs(got[1] - ref[1]) > 0.0015:
        print('table', key, got, ref); bad += 1
    if key in given and (abs(given[key][0] - ref[0]) > 0.006 or abs(given[key][1] - ref[1]) > 0.006):
        print('given', key, given[key], ref); bad += 1
print('rows', rows)
sys.exit(1 if bad else 0)
)PY";

TEST(CanvasGlyphRatios, TableAndKeptRowsAgreeWithFontTools) {
  ASSERT_TRUE(fs::exists("/usr/bin/python3")) << "python3 is not installed (run scripts/install-deps)";
  const fs::path tool = fs::path(TESSALINE_BINARY_DIR) / "client" / "tessaline_measure_glyph_ratios";
  ASSERT_TRUE(fs::exists(tool)) << tool;
  const auto list = test_support::run_tool({tool.string(), "--list"});
  ASSERT_EQ(list.status, 0) << list.err;
  const fs::path listing = fs::temp_directory_path() / ("tessaline-glyph-rows-" + std::to_string(::getpid()));
  {
    std::FILE* f = std::fopen(listing.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fwrite(list.out.data(), 1, list.out.size(), f);
    std::fclose(f);
  }
  const fs::path table = fs::path(TESSALINE_SOURCE_DIR) / "shared/src/stamp_ink/measured_ratios.inc";
  // The kept rows whose faces we ship (the accidentals' and poco a poco's were measured in others).
  std::vector<std::string> argv = {"/usr/bin/python3", "-c",           kScript,
                                   listing.string(),   table.string(), TESSALINE_NODE_MODULES};
  for (const char* row :
       {"zorv:P=0.223,0.358", "zorv:I=0.053,0.363", "zorv:M=0.35,0.265", "zorv:A=0.193,0.273", "zorv:X=0.278,0.348",
        "lh:F1=0.125,0.348", "lh:F0=0.225,0.363", "string:X=0.333,0.418", "notation:Staccato=0.058,0.058",
        "notation:Tenuto=0.503,0.03", "notation:Fermata=0.333,0.178", "notation:Arpeggio=0.075,0.49",
        "notation:HalfNoteUp=0.173,0.515", "notation:WholeRest=0.143,0.075", "notation:DynamicPPP=0.758,0.273",
        "piano:1=0.1,0.278", "piano:(R1)=0.658,0.39", "violin:senza sord.=1.33,0.22"}) {
    argv.push_back(row);
  }
  const auto r = test_support::run_tool(argv);
  std::error_code ec;
  fs::remove(listing, ec);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("rows 173\n"), std::string::npos) << r.out;  // every row was checked
}

}  // namespace
