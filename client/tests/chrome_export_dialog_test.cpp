#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <algorithm>
#include <unistd.h>

#include "client/src/chrome/export_dialog.hpp"

namespace client::chrome {
namespace {

namespace fs = std::filesystem;

// Canned views and bytes; it remembers the requests it exported.
class FakeSession : public ExportSession {
 public:
  ExportView canned;
  std::optional<std::string> fail;
  std::vector<ExportRequest> exported;
  ExportView view(const ExportRequest&) override { return canned; }
  base::Result<std::vector<uint8_t>> export_bytes(const ExportRequest& r, std::string_view) override {
    if (fail) return base::err(*fail);
    exported.push_back(r);
    const std::string body = "movement " + std::to_string(r.movement_index.value_or(99));
    return std::vector<uint8_t>(body.begin(), body.end());
  }
};

class ExportFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("chrome_export_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "out");
  }
  void TearDown() override { fs::remove_all(root); }
  std::string read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  // Every file under root, relative to it.
  std::vector<std::string> tree() {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path root;
};

TEST(ExportNames, HostileTextStaysOneComponent) {
  struct Case {
    std::string_view in, out;
  };
  for (const Case& c :
       {Case{"Allegro", "Allegro"}, Case{"../x", "_x"}, Case{"a/b", "a_b"}, Case{"..", "Score"}, Case{".", "Score"},
        Case{"", "Score"}, Case{"c:\\win", "c:_win"}, Case{std::string_view("a\0b", 3), "a_b"},
        Case{"tab\there\n", "tab_here_"}, Case{".hidden", "hidden"}, Case{"ends. ", "ends"},
        Case{"Largo \xE2\x80\x94 molto", "Largo \xE2\x80\x94 molto"}})
    EXPECT_EQ(safe_file_component(c.in), c.out) << c.in;
  // Long names are cut at a character boundary.
  std::string long_name;
  for (int i = 0; i < 100; ++i) long_name += "\xC3\xA9";  // é, two bytes each
  const std::string cut = safe_file_component(long_name);
  EXPECT_LE(cut.size(), 120u);
  EXPECT_EQ(cut.size() % 2, 0u);
}

TEST(ExportNames, FileNamesByFormatAndMovement) {
  ExportRequest r;
  r.format = ExportFormat::MusicXml;
  EXPECT_EQ(file_name(r, "Sonata.pdf"), "Sonata.musicxml");
  r.split_movements = true;
  r.movement_index = 1;
  r.movement_name = "../../etc/passwd";
  const std::string n = file_name(r, "Sonata.pdf");
  EXPECT_EQ(n.find('/'), std::string::npos);
  EXPECT_EQ(n, "Sonata - 2 .._.._etc_passwd.musicxml");
  r.format = ExportFormat::Midi;  // MIDI never splits
  EXPECT_EQ(file_name(r, "Sonata.pdf"), "Sonata.mid");
  ExportRequest lng;
  EXPECT_EQ(file_name(lng, std::string(300, 'x')).size(), 120u);
  EXPECT_TRUE(file_name(lng, std::string(300, 'x')).ends_with(".mxl"));
}

TEST_F(ExportFlow, SplitExportWritesEveryMovementInsideTheChosenFolder) {
  FakeSession s;
  ExportDialogState st;
  st.request.format = ExportFormat::MusicXml;
  st.request.split_movements = true;
  st.view.offers_split = true;
  st.view.movement_names = {"Allegro", "../x", std::string("a/b\0c", 5)};
  int dialogs = 0;
  std::string preset;
  auto save = [&](std::string_view name, std::string_view filter, std::string_view ext) -> std::optional<fs::path> {
    ++dialogs;
    preset = name;
    EXPECT_EQ(filter, "MusicXML");
    EXPECT_EQ(ext, "musicxml");
    return root / "out" / "chosen.musicxml";
  };
  const auto out = carry_out_export(st, s, "Suite.pdf", ExportFormat::Mxl, save, nullptr);
  ASSERT_TRUE(std::holds_alternative<ExportDone>(out));
  const auto& done = std::get<ExportDone>(out);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(preset, "Suite - 1 Allegro.musicxml");
  EXPECT_TRUE(done.format_changed);
  EXPECT_EQ(done.status, "Saved 3 movements in " + (root / "out").string());
  EXPECT_EQ(tree(), (std::vector<std::string>{"out/Suite - 2 .._x.musicxml", "out/Suite - 3 a_b_c.musicxml",
                                              "out/chosen.musicxml"}));
  EXPECT_EQ(read(root / "out/chosen.musicxml"), "movement 0");
  EXPECT_EQ(read(root / "out/Suite - 3 a_b_c.musicxml"), "movement 2");
  ASSERT_EQ(s.exported.size(), 3u);
  EXPECT_EQ(s.exported[1].movement_name, "../x");  // the session gets the name as read
}

TEST_F(ExportFlow, ExistingFurtherFilesAreReplacedOnlyWhenConfirmed) {
  FakeSession s;
  ExportDialogState st;
  st.request.split_movements = true;
  st.view.offers_split = true;
  st.view.movement_names = {"I", "II"};
  std::ofstream(root / "out" / "Suite - 2 II.mxl") << "keep me";
  auto save = [&](auto, auto, auto) -> std::optional<fs::path> { return root / "out" / "Suite - 1 I.mxl"; };
  std::vector<fs::path> asked;
  int asks = 0;
  auto refuse = [&](const std::vector<fs::path>& e) {
    ++asks;
    asked = e;
    return false;
  };
  auto out = carry_out_export(st, s, "Suite", ExportFormat::Mxl, save, refuse);
  EXPECT_EQ(asks, 1);
  EXPECT_EQ(asked, (std::vector<fs::path>{root / "out" / "Suite - 2 II.mxl"}));
  EXPECT_TRUE(std::get<ExportDone>(out).written.empty());
  EXPECT_EQ(read(root / "out" / "Suite - 2 II.mxl"), "keep me");
  EXPECT_EQ(tree(), std::vector<std::string>{"out/Suite - 2 II.mxl"});
  out = carry_out_export(st, s, "Suite", ExportFormat::Mxl, save, [](auto&) { return true; });
  EXPECT_EQ(std::get<ExportDone>(out).written.size(), 2u);
  EXPECT_EQ(read(root / "out" / "Suite - 2 II.mxl"), "movement 1");
}

TEST_F(ExportFlow, CancelReopensErrorsReportAndSingleFileStatus) {
  FakeSession s;
  ExportDialogState st;
  st.request.format = ExportFormat::Midi;
  st.request.split_movements = true;  // MIDI offers no split: one request
  st.view.movement_names = {"I", "II"};
  st.view.bars_written = 40;
  st.view.bars_total = 42;
  EXPECT_EQ(export_requests(st).size(), 1u);
  auto cancel = [](auto, auto, auto) -> std::optional<fs::path> { return std::nullopt; };
  EXPECT_TRUE(std::holds_alternative<ExportReopen>(carry_out_export(st, s, "S", ExportFormat::Midi, cancel, nullptr)));
  EXPECT_TRUE(tree().empty());
  const fs::path dest = root / "out" / "s.mid";
  auto save = [&](auto, auto, auto) -> std::optional<fs::path> { return dest; };
  auto out = std::get<ExportDone>(carry_out_export(st, s, "S", ExportFormat::Midi, save, nullptr));
  EXPECT_EQ(out.status, "Saved " + dest.string() + " (40 of 42 bars)");
  EXPECT_FALSE(out.format_changed);
  s.fail = "no bar qualifies";
  out = std::get<ExportDone>(carry_out_export(st, s, "S", ExportFormat::Midi, save, nullptr));
  EXPECT_EQ(out.status, "Nothing exported: no bar qualifies");
  s.fail.reset();
  auto nowhere = [&](auto, auto, auto) -> std::optional<fs::path> { return root / "missing" / "s.mid"; };
  out = std::get<ExportDone>(carry_out_export(st, s, "S", ExportFormat::Midi, nowhere, nullptr));
  EXPECT_TRUE(out.status.starts_with("Could not save " + (root / "missing" / "s.mid").string() + ": ")) << out.status;
}

TEST(ExportDialogModel, ChipsChangeOnlyOnADifferentValue) {
  ExportRequest r;
  EXPECT_FALSE(choose(r.mode, uint8_t{0}));
  EXPECT_TRUE(choose(r.mode, uint8_t{2}));
  EXPECT_EQ(r.mode, 2);
  EXPECT_TRUE(choose(r.format, ExportFormat::Midi));
  EXPECT_EQ(split_label(3), "3 movements. One file a movement, its bars numbered from 1.");
  EXPECT_EQ(mode_explanation(0), "Export only when enough bars qualify; the others become rests.");
  EXPECT_EQ(source_explanation(1), "Only what the reader read. Your fixes stay in the score.");
}

}  // namespace
}  // namespace client::chrome

#include "client/src/chrome/pdf_export_dialog.hpp"

namespace client::chrome {
namespace {

TEST(PdfExportDialog, SectionsChoiceAndTape) {
  EXPECT_FALSE(open_pdf_export(0, 0));  // nothing to ask: the export starts at once
  auto audio = *open_pdf_export(2, 0);
  EXPECT_TRUE(shows_audio_section(audio));
  EXPECT_FALSE(shows_tape_section(audio));
  EXPECT_TRUE(audio.include_qr);
  EXPECT_EQ(export_choice(audio), PdfExportChoice::ExportWithAudioQr);
  audio.include_qr = false;
  EXPECT_EQ(export_choice(audio), PdfExportChoice::Export);
  EXPECT_FALSE(prints_tape(audio));

  auto tape = *open_pdf_export(0, 3);
  EXPECT_TRUE(shows_tape_section(tape));
  EXPECT_FALSE(shows_audio_section(tape));
  EXPECT_FALSE(tape.include_tape);
  EXPECT_EQ(export_choice(tape), PdfExportChoice::Export);
  EXPECT_FALSE(prints_tape(tape));
  tape.include_tape = true;
  EXPECT_TRUE(prints_tape(tape));
  tape.include_qr = true;  // no audio section: the QR box cannot apply
  EXPECT_EQ(export_choice(tape), PdfExportChoice::Export);

  EXPECT_TRUE(tape_explanation(1).starts_with("1 tape on this score."));
  EXPECT_TRUE(tape_explanation(3).starts_with("3 tapes on this score."));
  EXPECT_TRUE(audio_explanation(1).starts_with("1 audio demo on this score."));
  EXPECT_TRUE(audio_explanation(4).starts_with("4 audio demos on"));
}

}  // namespace
}  // namespace client::chrome
