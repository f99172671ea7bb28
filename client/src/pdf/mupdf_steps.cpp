/*
 * Opens PDF documents for MuPDF from memory or from a file descriptor, turning its thrown errors
 * into a 0 or 1 result. The file path wraps a duplicated descriptor in a stream whose callbacks
 * refill, seek and close it. After a 1 the error stays on the context, so its message must be read
 * before further MuPDF calls there.
 */
#include "client/src/pdf/mupdf_steps.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace client::pdf {

namespace {

// A stream over a file read at offsets: its position is the stream's own.
struct FileAtOffsets {
  int fd;
  unsigned char buffer[1 << 16];
};

int next_at_offset(fz_context* ctx, fz_stream* stm, std::size_t) {
  auto* file = static_cast<FileAtOffsets*>(stm->state);
  ssize_t n = 0;
  // A duplicated descriptor shares its file offset with the original, so a plain read would move
  // other readers; pread leaves that offset alone.
  do n = ::pread(file->fd, file->buffer, sizeof file->buffer, static_cast<off_t>(stm->pos));
  while (n < 0 && errno == EINTR);
  if (n < 0) fz_throw(ctx, FZ_ERROR_GENERIC, "the file could not be read: %s", std::strerror(errno));
  stm->rp = file->buffer;
  stm->wp = file->buffer + n;
  // The position marks the end of the buffered bytes, which is where the next refill starts.
  stm->pos += n;
  if (n == 0) return EOF;
  return *stm->rp++;
}

// MuPDF hands over a position from the start (SEEK_SET) or from the end (SEEK_END).
void seek_at_offset(fz_context* ctx, fz_stream* stm, int64_t offset, int whence) {
  auto* file = static_cast<FileAtOffsets*>(stm->state);
  int64_t at = offset;
  if (whence == SEEK_END) {
    struct stat st {};
    if (::fstat(file->fd, &st) != 0) fz_throw(ctx, FZ_ERROR_GENERIC, "the file could not be sized");
    at += static_cast<int64_t>(st.st_size);
  } else if (whence == SEEK_CUR) {
    at += stm->pos;
  }
  if (at < 0) fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek before the start of the file");
  stm->pos = at;
  // Emptying the buffer forces the next read to refill from the new position.
  stm->rp = stm->wp = file->buffer;
}

void drop_at_offset(fz_context* ctx, void* state) {
  auto* file = static_cast<FileAtOffsets*>(state);
  ::close(file->fd);
  fz_free(ctx, file);
}

}  // namespace

int open_pdf_document_from_file(fz_context* ctx, int fd, pdf_document** out) {
  // Volatile keeps values assigned inside fz_try intact when an error jumps to the cleanup.
  fz_stream* volatile stm = nullptr;
  FileAtOffsets* volatile file = nullptr;
  int failed = 0;
  fz_try(ctx) {
    file = static_cast<FileAtOffsets*>(fz_malloc(ctx, sizeof(FileAtOffsets)));
    file->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (file->fd < 0) fz_throw(ctx, FZ_ERROR_GENERIC, "the file could not be opened again: %s", std::strerror(errno));
    FileAtOffsets* handed = file;
    file = nullptr;  // the stream owns it now, and drops it should its own making fail
    stm = fz_new_stream(ctx, handed, next_at_offset, drop_at_offset);
    stm->seek = seek_at_offset;
    *out = pdf_open_document_with_stream(ctx, stm);
  }
  // The opened document holds its own reference to the stream.
  fz_always(ctx) { fz_drop_stream(ctx, stm); }
  fz_catch(ctx) {
    if (file) {
      if (file->fd >= 0) ::close(file->fd);
      fz_free(ctx, file);
    }
    failed = 1;
  }
  return failed;
}

int open_pdf_document(fz_context* ctx, const unsigned char* data, std::size_t len, pdf_document** out) {
  fz_stream* volatile stm = nullptr;
  int failed = 0;
  fz_try(ctx) {
    stm = fz_open_memory(ctx, data, len);
    *out = pdf_open_document_with_stream(ctx, stm);
  }
  fz_always(ctx) { fz_drop_stream(ctx, stm); }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

std::string caught_message(fz_context* ctx, const char* fallback) {
  const char* m = fz_caught_message(ctx);
  // The text is copied, since the context reuses its message storage.
  return m && *m ? m : fallback;
}

}  // namespace client::pdf
