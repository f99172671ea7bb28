#include <gtest/gtest.h>

#include <stb/stb_image_write.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include <fmt/format.h>

#include "client/src/pdf/engine.hpp"
#include "shared/src/image_to_pdf/image_to_pdf.hpp"
#include "pdf_test_support.hpp"

using namespace client::pdf;
using namespace shared::image_to_pdf;
using pdf_test::fixture;
using pdf_test::read_file;

namespace {

using Bytes = std::vector<uint8_t>;

void append(void* ctx, void* data, int size) {
  auto* v = static_cast<Bytes*>(ctx);
  v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

Bytes png(int w, int h, int comp, const std::vector<uint8_t>& px) {
  Bytes out;
  stbi_write_png_to_func(append, &out, w, h, comp, px.data(), w * comp);
  return out;
}

Bytes jpeg(int w, int h, int comp, const std::vector<uint8_t>& px) {
  Bytes out;
  stbi_write_jpg_to_func(append, &out, w, h, comp, px.data(), 95);
  return out;
}

// A picture whose left half is black and right half white.
std::vector<uint8_t> halves(int w, int h, int comp) {
  std::vector<uint8_t> px(static_cast<std::size_t>(w) * h * comp, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 2; ++x)
      for (int c = 0; c < comp; ++c) px[(static_cast<std::size_t>(y) * w + x) * comp + c] = 0;
  return px;
}

// Writes an 8-bit RGB TIFF with libtiff, one scanline at a time from row(y), with an optional
// orientation tag. False when libtiff could not write it.
template <class Row>
bool write_rgb_tiff(const std::string& path, uint32_t w, uint32_t h, Row row, int orientation = 0) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
  if (orientation != 0) TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
  bool ok = true;
  for (uint32_t y = 0; y < h && ok; ++y) {
    std::vector<uint8_t> line = row(y);
    ok = TIFFWriteScanline(t, line.data(), y, 0) == 1;
  }
  TIFFClose(t);
  return ok;
}

// The TIFF-structured EXIF data with one orientation tag.
Bytes orientation_block(uint16_t orientation) {
  return Bytes{'I',  'I',  42, 0, 8, 0, 0, 0,  // little-endian header, IFD at 8
               1,    0,                        // one entry
               0x12, 0x01, 3,  0, 1, 0, 0, 0, static_cast<uint8_t>(orientation), 0, 0, 0, 0, 0, 0, 0};  // no next IFD
}

// An EXIF block (APP1) with one orientation tag, placed right after the JPEG's SOI marker.
Bytes with_orientation(const Bytes& jpg, uint16_t orientation) {
  const Bytes tiff = orientation_block(orientation);
  Bytes app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  const std::size_t len = app1.size() - 2;
  app1[2] = static_cast<uint8_t>(len >> 8);
  app1[3] = static_cast<uint8_t>(len);
  Bytes out = jpg;
  out.insert(out.begin() + 2, app1.begin(), app1.end());
  return out;
}

Bytes convert(const Bytes& picture) {
  auto r = image_to_pdf(picture);
  if (auto* e = std::get_if<ImageToPdfError>(&r)) {
    ADD_FAILURE() << e->text();
    return {};
  }
  return std::get<Bytes>(r);
}

std::string error_of(const Bytes& picture) {
  auto r = image_to_pdf(picture);
  if (auto* e = std::get_if<ImageToPdfError>(&r)) return e->text();
  return "(no error)";
}

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

struct ImageStream {
  std::string dict;
  Bytes data;
};

// Object 1, the picture: its dictionary and its stream bytes.
ImageStream picture_object(const Bytes& pdf) {
  const std::string s = text(pdf);
  auto at = s.find("\n1 0 obj\n");
  auto open = s.find("<<", at), close = s.find(">>\nstream\n", at);
  ImageStream img{s.substr(open, close + 2 - open), {}};
  auto len_at = img.dict.find("/Length ");
  const std::size_t len = std::stoul(img.dict.substr(len_at + 8));
  const std::size_t start = close + 10;
  img.data.assign(pdf.begin() + static_cast<long>(start), pdf.begin() + static_cast<long>(start + len));
  return img;
}

Bytes inflate(const Bytes& z, std::size_t expected) {
  Bytes out(expected);
  uLongf n = static_cast<uLongf>(expected);
  EXPECT_EQ(uncompress(out.data(), &n, z.data(), static_cast<uLong>(z.size())), Z_OK);
  out.resize(n);
  return out;
}

std::string media_box(const Bytes& pdf) {
  const std::string s = text(pdf);
  auto at = s.find("/MediaBox [");
  return s.substr(at + 11, s.find(']', at) - at - 11);
}

}  // namespace

TEST(PdfImageNames, PictureExtensions) {
  struct Case {
    const char* name;
    bool picture;
  };
  for (auto c : {Case{"Photo.JPG", true}, Case{"scan.tiff", true}, Case{"a.b.webp", true}, Case{"x.gif", true},
                 Case{"x.BMP", true}, Case{"x.jpeg", true}, Case{"scan.tif", false}, Case{"archive.png.zip", false},
                 Case{"noext", false}, Case{"score.pdf", false}, Case{"trailing.", false}})
    EXPECT_EQ(is_image_file(c.name), c.picture) << c.name;
  EXPECT_TRUE(is_supported_image("png "));
  EXPECT_TRUE(is_supported_image("..PNG"));
  EXPECT_TRUE(is_supported_image(" .jpg\t"));
  EXPECT_TRUE(is_supported_image("png\u00A0"));   // a no-break space
  EXPECT_TRUE(is_supported_image("\u3000.webp"));  // an ideographic space
  EXPECT_TRUE(is_image_file("scan.tiff\u202F"));
  EXPECT_FALSE(is_supported_image("  "));
  EXPECT_FALSE(is_supported_image("pn g"));
}

TEST(PdfImage, PageSizesFollowThePixelsUpTo1224Points) {
  struct Case {
    int w, h;
    const char* box;
  };
  // The far corner is two reals: written with a point even where the side is whole.
  for (auto c : {Case{300, 200, "0 0 300.0 200.0"}, Case{1000, 2000, "0 0 612.0 1224.0"},
                 Case{2, 5000, "0 0 1.0 1224.0"}, Case{1224, 10, "0 0 1224.0 10.0"},
                 Case{1225, 1225, "0 0 1224.0 1224.0"}}) {
    const Bytes pdf = convert(png(c.w, c.h, 3, std::vector<uint8_t>(std::size_t(c.w) * c.h * 3, 200)));
    EXPECT_EQ(media_box(pdf), c.box) << c.w << "x" << c.h;
    auto img = picture_object(pdf);
    EXPECT_NE(img.dict.find(fmt::format("/Width {} /Height {}", c.w, c.h)), std::string::npos) << img.dict;
  }
  const std::string s = text(convert(png(1000, 2000, 3, std::vector<uint8_t>(1000 * 2000 * 3, 9))));
  EXPECT_NE(s.find("q 612 0 0 1224 0 0 cm /Im0 Do Q"), std::string::npos);
  EXPECT_NE(s.find("/Root 5 0 R /Info 6 0 R"), std::string::npos);
  EXPECT_EQ(s.find("/ID"), std::string::npos);
}

TEST(PdfImage, JpegPassesThroughUnchanged) {
  const Bytes rgb = jpeg(64, 32, 3, halves(64, 32, 3));
  const Bytes pdf = convert(rgb);
  auto img = picture_object(pdf);
  EXPECT_EQ(img.data, rgb);
  EXPECT_NE(img.dict.find("/ColorSpace /DeviceRGB"), std::string::npos);
  EXPECT_NE(img.dict.find("/Filter /DCTDecode"), std::string::npos);
  EXPECT_EQ(media_box(pdf), "0 0 64.0 32.0");

  const Bytes grey = read_file(fixture("grey.jpg"));  // one component (stb writes only three)
  auto g = picture_object(convert(grey));
  EXPECT_EQ(g.data, grey);
  EXPECT_NE(g.dict.find("/ColorSpace /DeviceGray"), std::string::npos);

  // Orientation 1 (the usual "top left") keeps the pass-through.
  auto one = picture_object(convert(with_orientation(rgb, 1)));
  EXPECT_NE(one.dict.find("/DCTDecode"), std::string::npos);
}

TEST(PdfImage, ExifTurnIsAppliedToThePixels) {
  // 64 × 32, left half black; orientation 6 means the picture is seen turned 90° clockwise,
  // so the left half ends on top.
  const Bytes turned = with_orientation(jpeg(64, 32, 3, halves(64, 32, 3)), 6);
  const Bytes pdf = convert(turned);
  auto img = picture_object(pdf);
  EXPECT_NE(img.dict.find("/Filter /FlateDecode"), std::string::npos) << img.dict;
  EXPECT_NE(img.dict.find("/Width 32 /Height 64"), std::string::npos) << img.dict;
  EXPECT_EQ(media_box(pdf), "0 0 32.0 64.0");
  const Bytes rgb = inflate(img.data, 32 * 64 * 3);
  ASSERT_EQ(rgb.size(), 32u * 64 * 3);
  EXPECT_LT(rgb[(5 * 32 + 16) * 3], 40);    // top half black
  EXPECT_GT(rgb[(58 * 32 + 16) * 3], 215);  // bottom half white

  // Orientation 8 (turned the other way): the left half ends at the bottom.
  const Bytes ccw =
      inflate(picture_object(convert(with_orientation(jpeg(64, 32, 3, halves(64, 32, 3)), 8))).data, 32 * 64 * 3);
  EXPECT_GT(ccw[(5 * 32 + 16) * 3], 215);
  EXPECT_LT(ccw[(58 * 32 + 16) * 3], 40);
  // Orientation 3 (upside down): the left half ends on the right.
  const Bytes flip =
      inflate(picture_object(convert(with_orientation(jpeg(64, 32, 3, halves(64, 32, 3)), 3))).data, 64 * 32 * 3);
  EXPECT_GT(flip[(16 * 64 + 5) * 3], 215);
  EXPECT_LT(flip[(16 * 64 + 58) * 3], 40);
}

TEST(PdfImage, PngAndTiffOrientationTagsTurnThePixelsToo) {
  // PNG: an eXIf chunk right after IHDR, holding the same one-tag TIFF block.
  Bytes p = png(64, 32, 3, halves(64, 32, 3));
  const Bytes block = orientation_block(6);
  Bytes chunk = {0, 0, 0, static_cast<uint8_t>(block.size()), 'e', 'X', 'I', 'f'};
  chunk.insert(chunk.end(), block.begin(), block.end());
  const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
  for (int i = 3; i >= 0; --i) chunk.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  p.insert(p.begin() + 33, chunk.begin(), chunk.end());
  auto pimg = picture_object(convert(p));
  EXPECT_NE(pimg.dict.find("/Width 32 /Height 64"), std::string::npos) << pimg.dict;
  const Bytes prgb = inflate(pimg.data, 32 * 64 * 3);
  ASSERT_EQ(prgb.size(), 32u * 64 * 3);
  EXPECT_EQ(prgb[(5 * 32 + 16) * 3], 0);  // the black left half is now on top
  EXPECT_EQ(prgb[(58 * 32 + 16) * 3], 255);

  // TIFF: the orientation tag 6 on an 8 × 4 picture whose left half is black.
  pdf_test::TempDir dir;
  auto path = (dir / "turned.tiff").string();
  const std::vector<uint8_t> row = halves(8, 1, 3);
  ASSERT_TRUE(write_rgb_tiff(
      path, 8, 4, [&](uint32_t) { return row; }, ORIENTATION_RIGHTTOP));
  auto timg = picture_object(convert(read_file(path)));
  EXPECT_NE(timg.dict.find("/Width 4 /Height 8"), std::string::npos) << timg.dict;
  Bytes trgb = timg.dict.find("/FlateDecode") != std::string::npos ? inflate(timg.data, 96) : timg.data;
  ASSERT_EQ(trgb.size(), 96u);
  EXPECT_EQ(trgb[(1 * 4 + 2) * 3], 0);    // top rows black
  EXPECT_EQ(trgb[(6 * 4 + 2) * 3], 255);  // bottom rows white
}

TEST(PdfImage, CmykJpegBecomesRgb) {
  const Bytes cmyk = read_file(fixture("cmyk.jpg"));
  ASSERT_FALSE(cmyk.empty());
  auto img = picture_object(convert(cmyk));
  EXPECT_NE(img.dict.find("/ColorSpace /DeviceRGB"), std::string::npos) << img.dict;
  EXPECT_EQ(img.dict.find("/DCTDecode"), std::string::npos) << img.dict;
  EXPECT_NE(img.dict.find("/Width 102 /Height 132"), std::string::npos) << img.dict;
}

TEST(PdfImage, AlphaOverWhite) {
  // Four RGBA pixels: transparent, half-transparent black, opaque red, opaque white.
  const std::vector<uint8_t> px = {0, 0, 0, 0, 0, 0, 0, 128, 255, 0, 0, 255, 255, 255, 255, 255};
  auto img = picture_object(convert(png(4, 1, 4, px)));
  EXPECT_NE(img.dict.find("/ColorSpace /DeviceRGB"), std::string::npos);
  // Twelve bytes do not compress by more than 19: the stream stays raw.
  EXPECT_EQ(img.dict.find("/Filter"), std::string::npos) << img.dict;
  EXPECT_EQ(img.data, (Bytes{255, 255, 255, 127, 127, 127, 255, 0, 0, 255, 255, 255}));
  // A large flat picture does compress.
  auto flat = picture_object(convert(png(100, 100, 4, std::vector<uint8_t>(100 * 100 * 4, 255))));
  EXPECT_NE(flat.dict.find("/Filter /FlateDecode"), std::string::npos);
  EXPECT_EQ(inflate(flat.data, 30000), Bytes(30000, 255));
}

TEST(PdfImage, ColourKeyedPngPixelsTurnWhite) {
  // An RGB PNG whose tRNS chunk makes the colour (255, 0, 0) transparent: red, blue, red, green.
  const std::vector<uint8_t> px = {255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 255, 0};
  Bytes p = png(4, 1, 3, px);
  Bytes chunk = {0, 0, 0, 6, 't', 'R', 'N', 'S', 0, 255, 0, 0, 0, 0};
  const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
  for (int i = 3; i >= 0; --i) chunk.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  p.insert(p.begin() + 33, chunk.begin(), chunk.end());  // right after IHDR
  auto img = picture_object(convert(p));
  EXPECT_NE(img.dict.find("/ColorSpace /DeviceRGB"), std::string::npos) << img.dict;
  ASSERT_EQ(img.dict.find("/Filter"), std::string::npos) << img.dict;
  EXPECT_EQ(img.data, (Bytes{255, 255, 255, 0, 0, 255, 255, 255, 255, 0, 255, 0}));
}

TEST(PdfImage, WebpTiffGifAndBmpAreRead) {
  // WebP (lossless, with alpha) through libwebp.
  std::vector<uint8_t> rgba(30 * 20 * 4, 0);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 10;
    rgba[i + 1] = 200;
    rgba[i + 2] = 30;
    rgba[i + 3] = 255;
  }
  uint8_t* webp = nullptr;
  std::size_t n = WebPEncodeLosslessRGBA(rgba.data(), 30, 20, 30 * 4, &webp);
  ASSERT_GT(n, 0u);
  Bytes w(webp, webp + n);
  WebPFree(webp);
  Bytes wpdf = convert(w);
  EXPECT_EQ(media_box(wpdf), "0 0 30.0 20.0");
  auto wi = picture_object(wpdf);
  Bytes wrgb = wi.dict.find("/FlateDecode") != std::string::npos ? inflate(wi.data, 1800) : wi.data;
  ASSERT_EQ(wrgb.size(), 1800u);
  EXPECT_EQ(wrgb[0], 10);
  EXPECT_EQ(wrgb[1], 200);
  EXPECT_EQ(wrgb[2], 30);

  // TIFF written by libtiff.
  pdf_test::TempDir dir;
  auto tif_path = (dir / "p.tiff").string();
  ASSERT_TRUE(write_rgb_tiff(tif_path, 8, 4,
                             [](uint32_t y) { return std::vector<uint8_t>(8 * 3, static_cast<uint8_t>(y * 60)); }));
  Bytes tpdf = convert(read_file(tif_path));
  EXPECT_EQ(media_box(tpdf), "0 0 8.0 4.0");
  auto ti = picture_object(tpdf);
  Bytes trgb = ti.dict.find("/FlateDecode") != std::string::npos ? inflate(ti.data, 96) : ti.data;
  ASSERT_EQ(trgb.size(), 96u);
  EXPECT_EQ(trgb[0], 0);            // top row first
  EXPECT_EQ(trgb[3 * 8 * 3], 180);  // bottom row

  // BMP through stb_image.
  Bytes bmp;
  stbi_write_bmp_to_func(append, &bmp, 5, 3, 3, std::vector<uint8_t>(45, 77).data());
  EXPECT_EQ(media_box(convert(bmp)), "0 0 5.0 3.0");
}

// A little-endian TIFF of one deflated strip (or one tile) that holds far fewer bytes than it
// declares: its directory names the size, the samples a pixel and the bits a sample.
Bytes tiff_declaring(uint32_t w, uint32_t h, uint16_t samples, uint16_t bits, uint32_t tile) {
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  std::vector<Entry> entries{{256, 4, w}, {257, 4, h}, {258, 3, bits}, {259, 3, 8}, {262, 3, 2}};
  if (tile) {
    entries.insert(entries.end(), {{277, 3, samples}, {284, 3, 1}, {322, 4, tile}, {323, 4, tile}, {324, 4, 0}, {325, 4, 16}});
  } else {
    entries.insert(entries.end(), {{273, 4, 0}, {277, 3, samples}, {278, 4, h}, {279, 4, 16}, {284, 3, 1}});
  }
  const uint32_t data_at = 8 + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
  Bytes out{'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(static_cast<uint32_t>(entries.size()), 2);
  for (const Entry& e : entries) {
    put(e.tag, 2);
    put(e.type, 2);
    put(1, 4);
    put(e.tag == 273 || e.tag == 324 ? data_at : e.value, 4);
  }
  put(0, 4);
  out.insert(out.end(), {0x78, 0x9c, 0x63, 0x60, 0x18, 0x05, 0xa3, 0x60, 0x14, 0x0c, 0x77, 0, 0, 0, 0, 0});
  return out;
}

TEST(PdfImage, BadPicturesEndInTheirTexts) {
  EXPECT_EQ(error_of({}), "That file is empty");
  const std::string words = "just some text, not a picture\n";
  EXPECT_EQ(error_of(Bytes(words.begin(), words.end())).rfind("That image could not be read (", 0), 0u);
  // A ZIP archive named like a picture.
  EXPECT_EQ(error_of(Bytes{'P', 'K', 3, 4, 20, 0, 0, 0}).rfind("That image could not be read (", 0), 0u);

  // A PNG header claiming 50000 × 40000 (2·10⁹ pixels): refused before any pixel is decoded.
  Bytes big = png(1, 1, 3, {0, 0, 0});
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) big[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  put32(16, 50000);
  put32(20, 40000);
  EXPECT_EQ(error_of(big), "That image is too large to open (50000x40000 pixels)");
  put32(16, 0);
  put32(20, 7);
  EXPECT_EQ(error_of(big), "That image could not be read (it has no area (0x7))");
  // Exactly at the limit is allowed as far as the size test goes (the cut data then fails).
  put32(16, 178956970);
  put32(20, 1);
  EXPECT_EQ(error_of(big).rfind("That image could not be read (", 0), 0u);
  put32(20, 2);
  EXPECT_EQ(error_of(big), "That image is too large to open (178956970x2 pixels)");

  // A 140-byte BMP whose header declares 15,000,000 x 9 pixels (within the cap) is refused before
  // it is decoded: the decoder would build all 135 million pixels from nothing. A BMP that holds
  // its rows is read, with or without the padding of its last row.
  auto bmp_header = [](uint32_t width, int32_t height, std::size_t size) {
    Bytes b(size, 0);
    auto put = [&](std::size_t at, uint32_t v, int n) {
      for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<uint32_t>(size), 4);
    put(10, 54, 4);  // the pixels' offset
    put(14, 40, 4);  // the header's size
    put(18, width, 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);   // planes
    put(28, 24, 2);  // bits per pixel
    return b;
  };
  EXPECT_EQ(error_of(bmp_header(15'000'000, 9, 140)),
            "That image could not be read (its pixels are cut short: 15000000x9 pixels need 405000000 bytes and the "
            "file holds 86)");
  EXPECT_EQ(error_of(bmp_header(3, -400'000, 140)),
            "That image could not be read (its pixels are cut short: 3x400000 pixels need 4799997 bytes and the file "
            "holds 86)");
  EXPECT_EQ(media_box(convert(bmp_header(5, 3, 54 + 16 * 2 + 15))), "0 0 5.0 3.0");
  // A compression field the decoder does not know (an embedded JPEG or PNG, or no meaning at all)
  // is read as plain rows: a 437-byte file declaring 13,000 x 13,000 is refused all the same.
  for (const uint32_t compression : {4u, 5u, 11u, 0xffffffffu}) {
    SCOPED_TRACE(compression);
    Bytes bomb = bmp_header(13'000, 13'000, 437);
    for (int i = 0; i < 4; ++i) bomb[30 + i] = static_cast<uint8_t>(compression >> (8 * i));
    EXPECT_EQ(error_of(bomb), "That image could not be read (its pixels are cut short: 13000x13000 pixels need "
                              "507000000 bytes and the file holds 383)");
  }
  // A PNG whose image data claims 1.8 GB in a file of a hundred bytes: the decoder would make room
  // for the claim before reading it. Any chunk that claims more than the file holds is refused.
  Bytes claims = png(9, 12, 1, halves(9, 12, 1));
  const auto idat = std::search(claims.begin(), claims.end(), std::begin("IDAT"), std::end("IDAT") - 1);
  ASSERT_NE(idat, claims.end());
  const std::size_t length_at = static_cast<std::size_t>(idat - claims.begin()) - 4;
  for (int i = 0; i < 4; ++i) claims[length_at + i] = static_cast<uint8_t>(0x6e740037u >> (24 - 8 * i));
  EXPECT_EQ(error_of(claims), fmt::format("That image could not be read (a chunk of it claims 1853095991 bytes and "
                                          "the file holds {} after it)",
                                          claims.size() - length_at - 8));
  // A GIF of 17 bytes declaring 2559 x 65535 pixels, which the decoder would draw on three times.
  const Bytes gif_bomb{'G', 'I', 'F', '8', '9', 'a', 0xff, 0x09, 0xff, 0xff, 0xff, 0xb3, 0x36, 0x8f, 0x87, 0x00, ';'};
  EXPECT_EQ(error_of(gif_bomb),
            "That image could not be read (it declares 2559x65535 pixels, more than its 4 bytes of data can hold)");
  Bytes no_bits = bmp_header(13'000, 13'000, 437);
  no_bits[28] = 0;
  EXPECT_EQ(error_of(no_bits), "That image could not be read (it declares no bits per pixel)");

  // A TIFF whose samples a pixel or bits a sample the reader would hold per pixel before it finds
  // the data missing: 360 bytes declaring 640 x 640 pixels of 2,049 samples had it ask for about
  // 0.8 GB. A tile larger than the picture is refused for the same reason, and so are more pixels
  // than the file's bytes can hold (174 bytes declaring 262,784 x 640
  // had the reader ask for 672 MB).
  struct TiffCase {
    uint16_t samples, bits;
    uint32_t tile;
    const char* error;
  };
  for (const TiffCase& c : {
           TiffCase{2049, 8, 0, "That image could not be read (it declares 2049 samples a pixel, and a picture has 1 to 5)"},
           TiffCase{3, 64, 0, "That image could not be read (it declares 64 bits a sample, and a picture has 1 to 16)"},
           TiffCase{3, 8, 65536 - 16,
                    "That image could not be read (its tiles of 65520x65520 pixels are larger than its 640x640 pixels)"},
       }) {
    SCOPED_TRACE(c.samples);
    EXPECT_EQ(error_of(tiff_declaring(640, 640, c.samples, c.bits, c.tile)), c.error);
  }
  EXPECT_EQ(error_of(tiff_declaring(1000, 1000, 1, 8, 0)),
            "That image could not be read (it declares 1000x1000 pixels, more than its 150 bytes of data can hold)");
  EXPECT_EQ(error_of(read_file(std::filesystem::path(TESSALINE_SOURCE_DIR) /
                               "tests/pdf_fuzz/corpus_picture/declared-beyond-data.tiff")),
            "That image could not be read (it declares 262784x640 pixels, more than its 174 bytes of data can hold)");
  // Within the bound the reader is left to read what there is.
  EXPECT_EQ(error_of(tiff_declaring(640, 640, 1, 8, 0)).find("more than its"), std::string::npos);
  EXPECT_EQ(error_of(read_file(std::filesystem::path(TESSALINE_SOURCE_DIR) / "tests/pdf_fuzz/corpus_picture/samples-2049.tiff")),
            "That image could not be read (it declares 2049 samples a pixel, and a picture has 1 to 5)");

  // A picture cut short after its header decodes to nothing.
  Bytes cut = jpeg(64, 64, 3, halves(64, 64, 3));
  cut.resize(cut.size() / 3);
  const std::string e = error_of(cut);
  // stb_image fills a cut JPEG with what it has; whatever the outcome, it is no crash and either
  // a PDF or the unreadable text.
  if (e != "(no error)") {
    EXPECT_EQ(e.rfind("That image could not be read (", 0), 0u) << e;
  }
  Bytes cut_png = png(64, 64, 3, halves(64, 64, 3));
  cut_png.resize(60);
  EXPECT_EQ(error_of(cut_png).rfind("That image could not be read (", 0), 0u);

  EXPECT_EQ((ImageToPdfError{ImageToPdfError::PdfFailed{"x"}}.text()), "That image could not be turned into a PDF (x)");
}

TEST(PdfImageReference, QpdfAcceptsAndPdftoppmShowsThePicture) {
  ASSERT_TRUE(test_support::require_tool("qpdf"));
  ASSERT_TRUE(test_support::require_tool("pdftoppm"));
  pdf_test::TempDir dir;
  // A picture with four coloured quadrants, in PNG (converted) and JPEG (passed through).
  const int w = 40, h = 20;
  std::vector<uint8_t> px(w * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(y * w + x) * 3];
      p[0] = x < w / 2 ? 220 : 20;
      p[1] = y < h / 2 ? 220 : 20;
      p[2] = 90;
    }
  for (const auto& [name, picture] : {std::pair{"png", png(w, h, 3, px)}, std::pair{"jpg", jpeg(w, h, 3, px)}}) {
    auto path = dir / (std::string(name) + ".pdf");
    pdf_test::write_file(path, convert(picture));
    auto check = test_support::run_tool({"qpdf", "--check", path.string()});
    EXPECT_EQ(check.status, 0) << name << check.out;
    auto out = (dir / name).string();
    ASSERT_EQ(test_support::run_tool({"pdftoppm", "-r", "72", "-singlefile", path.string(), out}).status, 0);
    auto r = pdf_test::read_pnm(out + ".ppm");
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(r->width, 40u);
    EXPECT_EQ(r->height, 20u);
    auto at = [&](int x, int y) { return &r->rgb[(std::size_t(y) * r->width + x) * 3]; };
    EXPECT_NEAR(at(5, 5)[0], 220, 12) << name;
    EXPECT_NEAR(at(5, 5)[1], 220, 12) << name;
    EXPECT_NEAR(at(35, 5)[0], 20, 12) << name;
    EXPECT_NEAR(at(35, 15)[1], 20, 12) << name;
    EXPECT_NEAR(at(5, 15)[0], 220, 12) << name;
    EXPECT_NEAR(at(5, 15)[2], 90, 12) << name;
  }
}
