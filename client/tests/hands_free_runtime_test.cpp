/*
 * Tests the ONNX Runtime wrapper from the bottom up: the order of places searched, loading the
 * library, running sessions on small test models, and FaceModels on top of them. The library is
 * loaded once per process and kept, and ORT_DYLIB_PATH is process-wide too, so tests that set the
 * variable unset it before they end. Scratch folders carry the process id, so test processes
 * running side by side do not share one.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/tests/hands_free_support.hpp"

namespace client::hands_free::runtime {
namespace {

namespace fs = std::filesystem;
using testing::loaded_runtime;
using testing::test_models;

TEST(OnnxRuntime, CandidatesInOrder) {
  const std::string f = kLibraryName;
  struct Row {
    std::string name;
    std::optional<std::string> env;
    std::optional<fs::path> exe, build;
    std::vector<fs::path> want;
  };
  // The executable's own folder comes first, then two lib folders beside it, then its parent. In
  // the second row the parent of /b/client is the build folder itself, and /b still appears only
  // once.
  const std::vector<Row> rows = {
      {"an empty variable is ignored", "", fs::path("/opt/t/bin"), {},
       {"/opt/t/bin/" + f, "/opt/t/lib/tessaline/" + f, "/opt/t/lib/brimwold/" + f, "/opt/t/" + f}},
      {"the variable first, then a build folder last", "/x/ort.so", fs::path("/b/client"), fs::path("/b"),
       {"/x/ort.so", "/b/client/" + f, "/b/lib/tessaline/" + f, "/b/lib/brimwold/" + f, "/b/" + f}},
      {"no executable folder: only the variable", "/x/ort.so", {}, {}, {"/x/ort.so"}},
  };
  for (const Row& r : rows) EXPECT_EQ(candidates(r.env, r.exe, f, r.build), r.want) << r.name;
}

TEST(OnnxRuntime, LoadingSaysWhyItFailed) {
  const fs::path dir = fs::temp_directory_path() / ("tessaline-ort-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path text = dir / "not-a-library.so";
  // The temporary stream closes at the end of this statement, so the text is on disk before load
  // opens it.
  std::ofstream(text) << "hello";
  // No file at all: the not-found sentence names the library and the script.
  auto none = load({dir / "missing.so", dir}, kLibraryName);
  // The second candidate is a folder that exists. It counts as not found, not as a library that
  // failed to load.
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "ONNX Runtime (libonnxruntime.so.1) was not found beside the app. From a source checkout, "
                          "run scripts/fetch_onnxruntime.sh.");
  // A file that is no library: its loader error, in the could-not-be-loaded sentence.
  auto bad = load({text}, kLibraryName);
  ASSERT_FALSE(bad);
  // rfind from position 0 tests only the start of the text, because the loader's own message
  // follows and differs between systems.
  EXPECT_EQ(bad.error().rfind("ONNX Runtime could not be loaded (not-a-library.so", 0), 0u) << bad.error();
  EXPECT_EQ(bad.error().find(dir.string()), std::string::npos) << "the notice names no folder: " << bad.error();
  EXPECT_NE(bad.error().find("Hands-free page turning needs glibc 2.28 or later."), std::string::npos);
  // A later candidate that loads wins.
  EXPECT_TRUE(load({text, testing::runtime_library()}, kLibraryName));
  fs::remove_all(dir);
}

TEST(OnnxRuntime, TheProcessLoadsOnceAndKeepsIt) {
  const fs::path dir = fs::temp_directory_path() / ("tessaline-ort-once-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path copy = dir / kLibraryName;
  // A private copy, so that it can be deleted below without touching the real library.
  fs::copy_file(testing::runtime_library(), copy, fs::copy_options::overwrite_existing);
  ::setenv("ORT_DYLIB_PATH", copy.c_str(), 1);
  const auto first = ensure_loaded();
  ASSERT_TRUE(first) << first.error();
  // Linux keeps a loaded library mapped after its file is gone. With the file deleted and the
  // variable pointing nowhere, the second call can succeed only by returning what the first one
  // loaded.
  fs::remove_all(dir);
  ::setenv("ORT_DYLIB_PATH", "/nowhere/at/all.so", 1);
  const auto second = ensure_loaded();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->get(), first->get());
  ::unsetenv("ORT_DYLIB_PATH");
}

TEST(OnnxRuntime, RunsModelsOfTheContractAndReportsWhatIsWrong) {
  const auto api = loaded_runtime();
  ASSERT_TRUE(api);
  auto s = session(api, testing::bytes_of(test_models() / "face_landmarks.onnx"));
  ASSERT_TRUE(s) << s.error();
  auto out = s->run({1, 256, 256, 3}, std::vector<float>(256 * 256 * 3, 0.5f));
  ASSERT_TRUE(out) << out.error();
  ASSERT_EQ(out->size(), 2u);
  EXPECT_EQ((*out)[0].first, "Identity");
  // 478 landmarks of three coordinates each.
  EXPECT_EQ((*out)[0].second.size(), 1434u);
  EXPECT_FLOAT_EQ((*out)[0].second[0], 128.0f);  // brightness 0.5 of 256
  // extract takes the presence score from the output named Identity_1, here the second one.
  EXPECT_EQ(extract(*out).value(), std::vector<float>{5.0f});
  // The wrong shape is the runtime's own error.
  auto wrong = s->run({1, 2}, {0, 0});
  // Two values do fill a 1 x 2 shape, so it is the model's expected input that is violated, not
  // the count.
  ASSERT_FALSE(wrong);
  EXPECT_FALSE(wrong.error().empty());
  // Without the presence output.
  auto bare = session(api, testing::bytes_of(test_models() / "no_presence.onnx"));
  ASSERT_TRUE(bare);
  auto bare_out = bare->run({1, 256, 256, 3}, std::vector<float>(256 * 256 * 3, 0));
  ASSERT_TRUE(bare_out);
  EXPECT_EQ(extract(*bare_out).error(), "model has no output Identity_1");
  // An integer output fails the whole run.
  auto ints = session(api, testing::bytes_of(test_models() / "int_output.onnx"));
  // The session itself opens; the output's type is only refused when the model runs.
  ASSERT_TRUE(ints);
  auto int_out = ints->run({1, 4}, {1, 2, 3, 4});
  ASSERT_FALSE(int_out);
  EXPECT_EQ(int_out.error(), "output shape_of is not a float tensor");
  // Bytes that are no model.
  EXPECT_FALSE(session(api, {1, 2, 3}));
}

TEST(OnnxRuntime, FaceModelsReadAPictureAndNameAMissingFile) {
  face::FaceModels models = testing::test_face_models();
  // Bright: both eyes read as closed; dark: open. A flat face looks straight on.
  auto bright = models.read(testing::flat_picture(640, 480, 255));
  ASSERT_TRUE(bright) << bright.error();
  ASSERT_TRUE(bright->box);
  // The middle of the detector's 128 x 128 input mapped back to the picture: 5 * 64 = 320 across
  // and 5 * 64 - 80 = 240 down.
  EXPECT_NEAR(bright->box->cx, 320, 1e-3);
  EXPECT_NEAR(bright->box->cy, 240, 1e-3);
  EXPECT_EQ(bright->landmarks.size(), 478u);
  EXPECT_EQ(bright->scores.size(), 52u);
  EXPECT_EQ(bright->features, (face::FaceFeatures{1, 1, 0, 0, 0}));
  const auto [dark, pitch] = models.features_and_pitch(testing::flat_picture(640, 480, 0));
  EXPECT_EQ(dark, (face::FaceFeatures{0, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(pitch, 0);
  // The adapted detector of the application finds no face in a blank picture.
  face::FaceModels adapted = testing::test_face_models(fs::path(TESSALINE_BINARY_DIR) / "lib" / "tessaline" /
                                                       "face-models" / "face_detector.onnx");
  auto blank = adapted.read(testing::flat_picture(640, 480, 128));
  ASSERT_TRUE(blank) << blank.error();
  // Finding no face is a result without a box, not an error.
  EXPECT_FALSE(blank->box);
  EXPECT_EQ(blank->features, face::no_face());
  const auto [f, p] = adapted.features_and_pitch(testing::flat_picture(640, 480, 128));
  EXPECT_EQ(f, face::no_face());
  // features_and_pitch returns no error or box, so a NAN pitch marks the missing face. The hub
  // leaves its nod state unchanged on such a pitch.
  EXPECT_TRUE(std::isnan(p));
  // A folder with the detector only names the landmark model.
  const fs::path dir = fs::temp_directory_path() / ("tessaline-models-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy_file(test_models() / "face_detector.onnx", dir / "face_detector.onnx", fs::copy_options::overwrite_existing);
  ::setenv("ORT_DYLIB_PATH", testing::runtime_library().c_str(), 1);
  // The variable set above names a runtime that loads, so the error can only be about the models.
  // Two of the three files are absent, and the message names the landmark model alone.
  auto missing = face::FaceModels::load(dir);
  ::unsetenv("ORT_DYLIB_PATH");
  ASSERT_FALSE(missing);
  // Named without the folder the application keeps it in.
  EXPECT_EQ(missing.error(), "face_landmarks.onnx is not installed. From a source checkout, run scripts/install-deps.");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace client::hands_free::runtime
