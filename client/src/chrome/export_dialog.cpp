#include "client/src/chrome/export_dialog.hpp"

#include <fmt/format.h>

#include <fstream>
#include <system_error>

namespace client::chrome {

namespace fs = std::filesystem;

std::string_view source_explanation(uint8_t source) {
  return source == 0 ? "Your bar fixes and confirmed bars are written, and count as verified."
                     : "Only what the reader read. Your fixes stay in the score.";
}

std::string_view mode_explanation(uint8_t mode) {
  switch (mode) {
    case 0: return "Export only when enough bars qualify; the others become rests.";
    case 1:
      return "Always export; unverified bars carry a note above the staff, a numbered mark (?1, ?2) to Find them by, "
             "and red notes.";
    default:
      return "Write every bar the reader made anything of, checked or not, at your own risk. Only a bar with nothing "
             "read is a rest. A small note over the first bar lists the bars in doubt.";
  }
}

std::string split_label(std::size_t movements) {
  return fmt::format("{} movements. One file a movement, its bars numbered from 1.", movements);
}

std::string_view extension(ExportFormat f) {
  switch (f) {
    case ExportFormat::Mxl: return "mxl";
    case ExportFormat::MusicXml: return "musicxml";
    case ExportFormat::Midi: return "mid";
  }
  return "";
}

std::string_view filter_name(ExportFormat f) {
  switch (f) {
    case ExportFormat::Mxl: return "Compressed MusicXML";
    case ExportFormat::MusicXml: return "MusicXML";
    case ExportFormat::Midi: return "MIDI";
  }
  return "";
}

namespace {
constexpr std::size_t kMaxComponentBytes = 120;

// Cuts at a character boundary so that no half UTF-8 sequence is left at the end.
std::string cut_utf8(std::string s, std::size_t max) {
  if (s.size() <= max) return s;
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}
}  // namespace

std::string safe_file_component(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || ch == '/' || ch == '\\')
      out += '_';
    else
      out += ch;
  }
  // No name of dots alone (".", "..") and no hidden file: leading dots and spaces go.
  const std::size_t start = out.find_first_not_of(". ");
  out = start == std::string::npos ? std::string() : out.substr(start);
  out = cut_utf8(std::move(out), kMaxComponentBytes);
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  if (out.empty()) out = "Score";
  return out;
}

std::string file_name(const ExportRequest& r, std::string_view title) {
  std::string stem(title);
  if (stem.size() > 4 && (stem.ends_with(".pdf") || stem.ends_with(".PDF"))) stem.resize(stem.size() - 4);
  if (r.split_movements && r.format != ExportFormat::Midi && r.movement_index)
    stem = fmt::format("{} - {} {}", stem, *r.movement_index + 1, r.movement_name.value_or(""));
  const std::string_view ext = extension(r.format);
  // The extension is kept whole: the stem gives way to it.
  std::string safe = safe_file_component(stem);
  safe = cut_utf8(std::move(safe), kMaxComponentBytes - ext.size() - 1);
  return safe + "." + std::string(ext);
}

std::vector<ExportRequest> export_requests(const ExportDialogState& s) {
  if (!(s.request.split_movements && s.view.offers_split) || s.view.movement_names.empty()) {
    ExportRequest one = s.request;
    one.split_movements = false;
    return {one};
  }
  std::vector<ExportRequest> out;
  for (std::size_t i = 0; i < s.view.movement_names.size(); ++i) {
    ExportRequest r = s.request;
    r.movement_index = static_cast<uint32_t>(i);
    r.movement_name = s.view.movement_names[i];
    out.push_back(std::move(r));
  }
  return out;
}

namespace {
std::optional<std::string> write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (f) f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (f) f.close();
  if (!f) return std::error_code(errno, std::generic_category()).message();
  return std::nullopt;
}
}  // namespace

ExportOutcome carry_out_export(const ExportDialogState& state, ExportSession& session, std::string_view title,
                               ExportFormat last_format, const SaveDialog& save, const ConfirmReplace& confirm) {
  const auto requests = export_requests(state);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (const auto& r : requests) {
    auto bytes = session.export_bytes(r, title);
    if (!bytes) return ExportDone{fmt::format("Nothing exported: {}", bytes.error())};
    files.emplace_back(file_name(r, title), std::move(*bytes));
  }
  const ExportFormat format = state.request.format;
  const auto chosen = save(files.front().first, filter_name(format), extension(format));
  if (!chosen) return ExportReopen{};
  const fs::path first = *chosen;
  const fs::path folder = first.has_parent_path() ? first.parent_path() : fs::path(".");
  std::vector<fs::path> paths = {first};
  for (std::size_t i = 1; i < files.size(); ++i) paths.push_back(folder / files[i].first);

  ExportDone done;
  done.format_changed = format != last_format;
  // The save dialog confirmed the first name only; the further files must not replace others silently.
  std::vector<fs::path> existing;
  for (std::size_t i = 1; i < paths.size(); ++i) {
    std::error_code ec;
    if (fs::exists(paths[i], ec)) existing.push_back(paths[i]);
  }
  if (!existing.empty() && !(confirm && confirm(existing))) {
    done.format_changed = false;
    done.status = fmt::format("Nothing exported: {} already exists", existing.front().filename().string());
    return done;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (auto err = write_file(paths[i], files[i].second)) {
      done.status = fmt::format("Could not save {}: {}", paths[i].string(), *err);
      return done;
    }
    done.written.push_back(paths[i]);
  }
  done.status = files.size() > 1 ? fmt::format("Saved {} movements in {}", files.size(), folder.string())
                                 : fmt::format("Saved {} ({} of {} bars)", first.string(), state.view.bars_written,
                                               state.view.bars_total);
  return done;
}

}  // namespace client::chrome
