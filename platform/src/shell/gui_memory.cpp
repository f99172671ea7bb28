/*
 * Keeps one map of strings per ImGui context in a global table and registers a settings handler,
 * so that the values travel inside ImGui's ini text. Once install_gui_memory has run, ImGui calls
 * the handler's functions while it loads or saves settings, and the public functions work on the
 * same map through the current context. A context without a map reads as having no values and
 * ignores writes.
 */
#include "platform/src/shell/gui_memory.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform::shell {

namespace {

// These two make up the section header in the saved text; after a change to either, sections saved
// earlier no longer match and their values are not read.
constexpr const char* kType = "Tessaline";
constexpr const char* kEntry = "Memory";

using Values = std::map<std::string, std::string, std::less<>>;

// Guards the table, not the contents of a map: values_of returns a pointer that is used after the
// lock is released. The unique_ptr keeps a map's address stable while other contexts are added,
// until forget_gui_memory erases it.
std::mutex g_memory_mutex;
std::unordered_map<ImGuiContext*, std::unique_ptr<Values>> g_memory;

Values* values_of(ImGuiContext* ctx) {
  std::lock_guard lock(g_memory_mutex);
  auto it = g_memory.find(ctx);
  return it == g_memory.end() ? nullptr : it->second.get();
}

// An "=" would end the key too early when read back, and brackets or line breaks could be taken
// for a section header or a new line.
bool valid_key(std::string_view key) { return !key.empty() && key.find_first_of("=[]\r\n") == std::string_view::npos; }

// One value a line: line breaks and backslashes escaped.
std::string escape(std::string_view v) {
  std::string out;
  for (char c : v) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// Each backslash is consumed together with the character after it, so an escaped backslash
// followed by "n" comes back as those two characters and not as a line break. A lone backslash at
// the end is kept.
std::string unescape(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      char n = v[++i];
      out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      out += v[i];
    }
  }
  return out;
}

void clear_all(ImGuiContext* ctx, ImGuiSettingsHandler*) {
  if (Values* v = values_of(ctx)) v->clear();
}

void* read_open(ImGuiContext* ctx, ImGuiSettingsHandler*, const char* name) {
  // A null return makes ImGui skip the section's lines; otherwise the map returned here is what
  // read_line gets as its entry.
  if (std::string_view(name) != kEntry) return nullptr;
  return values_of(ctx);
}

void read_line(ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line) {
  auto* values = static_cast<Values*>(entry);
  std::string_view l(line);
  // The first "=" splits the line, so a value may contain more of them: "a=b=c" gives key "a" and
  // value "b=c".
  size_t eq = l.find('=');
  if (eq == std::string_view::npos) return;
  std::string_view key = l.substr(0, eq);
  if (!valid_key(key)) return;
  (*values)[std::string(key)] = unescape(l.substr(eq + 1));
}

void write_all(ImGuiContext* ctx, ImGuiSettingsHandler*, ImGuiTextBuffer* out) {
  Values* values = values_of(ctx);
  if (!values || values->empty()) return;
  out->appendf("[%s][%s]\n", kType, kEntry);
  for (const auto& [key, value] : *values) {
    std::string line = key + "=" + escape(value) + "\n";
    // Appended as plain text, not through appendf, because a "%" in a value would be read as a
    // format.
    out->append(line.c_str());
  }
  out->append("\n");
}

}  // namespace

void install_gui_memory(ImGuiContext* ctx) {
  {
    std::lock_guard lock(g_memory_mutex);
    // A second install keeps the existing values and does not register the handler twice.
    if (g_memory.count(ctx)) return;
    g_memory[ctx] = std::make_unique<Values>();
  }
  ImGuiSettingsHandler handler;
  handler.TypeName = kType;
  handler.TypeHash = ImHashStr(kType);
  handler.ClearAllFn = clear_all;
  handler.ReadOpenFn = read_open;
  handler.ReadLineFn = read_line;
  handler.WriteAllFn = write_all;
  ctx->SettingsHandlers.push_back(handler);
}

// Without this, a later context allocated at the same address would find the old values, and
// install_gui_memory would return before registering its handler.
void forget_gui_memory(ImGuiContext* ctx) {
  std::lock_guard lock(g_memory_mutex);
  g_memory.erase(ctx);
}

std::optional<std::string> gui_memory_value(std::string_view key) {
  Values* values = values_of(ImGui::GetCurrentContext());
  if (!values) return std::nullopt;
  auto it = values->find(key);
  if (it == values->end()) return std::nullopt;
  return it->second;
}

void set_gui_memory_value(std::string_view key, std::string value) {
  Values* values = values_of(ImGui::GetCurrentContext());
  if (!values || !valid_key(key)) return;
  auto it = values->find(key);
  // Writing an equal value leaves the settings clean, so setting a value every frame does not keep
  // asking for a save.
  if (it != values->end() && it->second == value) return;
  (*values)[std::string(key)] = std::move(value);
  ImGui::MarkIniSettingsDirty();
}

void remove_gui_memory_value(std::string_view key) {
  Values* values = values_of(ImGui::GetCurrentContext());
  if (!values) return;
  auto it = values->find(key);
  if (it == values->end()) return;
  values->erase(it);
  ImGui::MarkIniSettingsDirty();
}

}  // namespace platform::shell
