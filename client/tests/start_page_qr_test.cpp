// QR codes of the share window: decoded by zbarimg, the four-module light margin, the 4-pixel
// module grid, and textures kept per text until the frame that drew them is over.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "client/src/start_page/qr.hpp"
#include "tests/support/run_tool.hpp"

namespace client::start_page {
namespace {

std::string decode(const QrImage& img) {
  std::string pgm = fmt::format("P5\n{} {}\n255\n", img.size, img.size);
  for (int y = 0; y < img.size; ++y)
    for (int x = 0; x < img.size; ++x) pgm += static_cast<char>(img.dark_at(x, y) ? 0 : 255);
  auto file = std::filesystem::temp_directory_path() / fmt::format("start-page-qr-{}.pgm", ::getpid());
  std::ofstream(file, std::ios::binary) << pgm;
  auto r = test_support::run_tool({"zbarimg", "--raw", "-q", file.string()});
  std::filesystem::remove(file);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(StartPageQr, CodesDecodeWithZbarimg) {
  ASSERT_TRUE(test_support::require_tool("zbarimg"));
  for (std::string text : {"KHDZRN5FXA", "https://tessaline.app/join/anna-lee-4k2?room=STUDIO01&note=Piano"}) {
    auto img = qr_image(text);
    ASSERT_TRUE(img);
    EXPECT_EQ(decode(*img), text + "\n");
  }
}

TEST(StartPageQr, SizeMarginAndGrid) {
  auto img = qr_image("KHDZRN5FXA");
  ASSERT_TRUE(img);
  // Ten characters at level M fit version 1: 21 modules.
  EXPECT_EQ(img->modules, 21);
  EXPECT_EQ(img->size, 4 * 21 + 32);
  // The margin is light all round: 16 pixels (four modules) on every side.
  for (int i = 0; i < img->size; ++i)
    for (int m = 0; m < 16; ++m) {
      ASSERT_FALSE(img->dark_at(i, m));
      ASSERT_FALSE(img->dark_at(m, i));
      ASSERT_FALSE(img->dark_at(i, img->size - 1 - m));
      ASSERT_FALSE(img->dark_at(img->size - 1 - m, i));
    }
  // The finder pattern's corner module starts exactly at the margin, and each module is a 4x4 block.
  EXPECT_TRUE(img->dark_at(16, 16));
  for (int y = 16; y < img->size - 16; y += 4)
    for (int x = 16; x < img->size - 16; x += 4)
      for (int d = 1; d < 4; ++d) ASSERT_EQ(img->dark_at(x, y), img->dark_at(x + d, y + d)) << x << "," << y;
  EXPECT_EQ(img->rgba[0], 240);
  EXPECT_EQ(img->rgba[3], 255);
  // A longer link takes a larger version: 29 modules for version 3.
  auto v3 = qr_image(std::string(40, 'a'));
  ASSERT_TRUE(v3);
  EXPECT_EQ(v3->modules, 29);
}

TEST(StartPageQr, TooLongTextHasNoCode) { EXPECT_FALSE(qr_image(std::string(5000, 'x'))); }

TEST(StartPageQr, TexturesLiveUntilTheirFrameIsOver) {
  std::vector<std::string> uploaded;
  std::vector<std::uint64_t> released;
  {
    // Numbers its textures from 1 and records what it is handed back.
    struct Store final : QrTextureStore {
      std::vector<std::string>& uploaded;
      std::vector<std::uint64_t>& released;
      Store(std::vector<std::string>& u, std::vector<std::uint64_t>& r) : uploaded(u), released(r) {}
      std::uint64_t upload(const std::string& name, const QrImage&) const override {
        uploaded.push_back(name);
        return static_cast<std::uint64_t>(uploaded.size());
      }
      void release(std::uint64_t id) const override { released.push_back(id); }
    };
    QrTextures t(std::make_shared<const Store>(uploaded, released));
    auto a = t.use("AAA");
    auto again = t.use("AAA");  // the same frame draws it twice: one texture
    ASSERT_TRUE(a);
    EXPECT_EQ(a, again);
    EXPECT_TRUE(released.empty());
    t.end_frame();
    EXPECT_TRUE(released.empty());  // drawn in the frame just over: kept
    EXPECT_EQ(t.use("AAA"), a);     // and reused next frame
    t.use("BBB");
    t.end_frame();
    EXPECT_TRUE(released.empty());
    t.use("BBB");
    t.end_frame();  // AAA not drawn this frame: released
    EXPECT_EQ(released, std::vector<std::uint64_t>{1});
    EXPECT_EQ(uploaded, (std::vector<std::string>{"room-qr-AAA", "room-qr-BBB"}));
  }
  EXPECT_EQ(released, (std::vector<std::uint64_t>{1, 2}));
}

}  // namespace
}  // namespace client::start_page
