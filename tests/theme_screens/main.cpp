// Draws the widget sample screen once per theme in a real window and saves each frame as a PNG.
// Fails when a screenshot is blank (too few distinct colours) or the window cannot be made.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <stb_image_write.h>

#include "imgui.h"
#include "imgui_impl_glfw.h"
#include "imgui_impl_opengl3.h"

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/fonts.hpp"
#include "tests/theme_screens/sample.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/wood.hpp"

using namespace client::theme;

int main(int argc, char** argv) {
  std::filesystem::path out = argc > 1 ? argv[1] : "theme_screens";
  std::filesystem::create_directories(out);
  // (one drawing a run: the atlas is built as at a first start, and no atlas file is left behind)
  use_atlas_cache(std::string());
  if (!glfwInit()) {
    std::fprintf(stderr, "The window system could not be started.\n");
    return 1;
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  const int W = 1280, H = 800;
  GLFWwindow* win = glfwCreateWindow(W, H, "Tessaline themes", nullptr, nullptr);
  if (!win) {
    std::fprintf(stderr, "The window could not be created.\n");
    return 1;
  }
  glfwMakeContextCurrent(win);
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  apply_style(ctx, AppTheme::SonataGold);
  ImGui_ImplGlfw_InitForOpenGL(win, false);
  ImGui_ImplOpenGL3_Init("#version 330");
  int failures = 0;
  for (AppTheme theme : kAllThemes) {
    apply_style(ctx, theme);
    SampleState state;
    // Several frames, so that hover fades and the entrance settle.
    for (int frame = 0; frame < 12; ++frame) {
      glfwPollEvents();
      ImGui_ImplOpenGL3_NewFrame();
      ImGui_ImplGlfw_NewFrame();
      ImGuiIO& io = ImGui::GetIO();
      io.DeltaTime = 0.05f;
      io.MousePos = ImVec2(-1000, -1000);
      ImGui::NewFrame();
      begin_frame_bookkeeping();
      sample_screen(state);
      wood::woodwork(ctx);
      ImGui::Render();
      int fw = 0, fh = 0;
      glfwGetFramebufferSize(win, &fw, &fh);
      glViewport(0, 0, fw, fh);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    std::vector<unsigned char> px(static_cast<size_t>(W) * H * 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glfwSwapBuffers(win);
    std::set<uint32_t> colours;
    for (size_t i = 0; i < px.size(); i += 4 * 7) colours.insert(px[i] | (px[i + 1] << 8) | (px[i + 2] << 16));
    std::string file = (out / (std::string(app_theme_name(theme)) + ".png")).string();
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(file.c_str(), W, H, 4, px.data(), W * 4)) {
      std::fprintf(stderr, "Could not write %s.\n", file.c_str());
      ++failures;
    }
    std::printf("%s: %zu distinct colours\n", file.c_str(), colours.size());
    if (colours.size() < 200) {
      std::fprintf(stderr, "The %s screenshot looks blank.\n", std::string(app_theme_name(theme)).c_str());
      ++failures;
    }
  }
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext(ctx);
  glfwDestroyWindow(win);
  glfwTerminate();
  return failures == 0 ? 0 : 1;
}
