/*
 * Keeps a guest lesson on disk and works out the figures and title that go with it. The counts
 * come from the room document through one read transaction, and the folder comes from the settings
 * path. `keep_lesson` then looks for a name that neither a PDF nor a sidecar holds, writes the
 * bytes there and flushes them to disk before it gives the path.
 */
#include "client/src/rooms/guest_lesson.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "base/src/utf8.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/rooms/student_controller.hpp"

namespace client::rooms {

namespace fs = std::filesystem;

// A map the document lacks adds nothing. Audio pins are counted apart from marks: 3 strokes, 1
// text and 2 pins give marks 4 and audio_pins 2.
LessonCounts lesson_mark_counts(const platform::crdt::Doc& doc) {
  LessonCounts out;
  auto txn = doc.transact();
  if (!txn) return out;
  for (std::string_view name : kLessonMarkMaps)
    if (auto m = doc.get_map(name)) out.marks += m->len(*txn);
  if (auto m = doc.get_map("audios_map")) out.audio_pins = m->len(*txn);
  return out;
}

fs::path lessons_folder(const fs::path& settings_path) {
  fs::path parent = settings_path.parent_path();
  return (parent.empty() ? fs::path(".") : parent) / "lessons";
}

std::string lesson_score_title(std::string_view room_title, const fs::path& document_path) {
  // Trimming only tests for a blank title; the title itself is returned with its spaces.
  if (!api::trim_unicode(room_title).empty()) return std::string(room_title);
  return base::utf8_lossy(document_path.stem().string());
}

base::Result<fs::path> keep_lesson(const fs::path& folder, std::string_view teacher_name, std::string_view room_code,
                                   std::span<const std::uint8_t> pdf) {
  auto name = lesson_file_name(teacher_name, room_code);
  if (!name) return base::err("The lesson was not kept: its room code is not valid.");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return base::err(fmt::format("Could not create the lessons folder {}: {}.", folder.string(), ec.message()));
  // Drops the four characters of ".pdf", so that a number can go before the extension.
  const std::string stem = name->substr(0, name->size() - 4);
  for (int n = 1; n < 1000; ++n) {
    std::string file = n == 1 ? stem : fmt::format("{} ({})", stem, n);
    fs::path target = folder / (file + ".pdf");
    // A sidecar alone also takes the name, or the new PDF would be paired with an older lesson's
    // sidecar.
    if (fs::exists(folder / (file + ".zorv"), ec)) continue;
    // Created exclusively, so that a lesson kept earlier (or by another process at the same
    // moment) is never overwritten.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return base::err(fmt::format("Could not write the lesson {}: {}.", target.string(), std::strerror(errno)));
    }
    std::size_t done = 0;
    while (done < pdf.size()) {
      ssize_t w = ::write(fd, pdf.data() + done, pdf.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        // Saved first, because closing and removing can change errno before the message is made.
        int e = errno;
        ::close(fd);
        // A part-written PDF must not stay behind looking like a kept lesson.
        fs::remove(target, ec);
        return base::err(fmt::format("Could not write the lesson {}: {}.", target.string(), std::strerror(e)));
      }
      done += static_cast<std::size_t>(w);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
      fs::remove(target, ec);
      return base::err(fmt::format("Could not write the lesson {}.", target.string()));
    }
    return target;
  }
  return base::err("Could not find a free name for the lesson in the lessons folder.");
}

}  // namespace client::rooms
