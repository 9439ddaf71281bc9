/*
 * Opens, reads and closes store files through POSIX calls, with the descriptor carried in the
 * handle. Reads pass their own offset, so no file position is shared between them.
 */
#include "common/texstore/storefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace storefile {

namespace {

// Takes each wchar_t as a whole code point: U+00E9 becomes C3 A9.
std::string utf8(const std::wstring& w) {
  std::string s;
  for (wchar_t wc : w) {
    auto c = static_cast<uint32_t>(wc);
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (c >> 18));
      s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return s;
}

}  // namespace

bool openRead(const std::wstring& path, Handle* handle, int64_t* size) {
  std::string p = utf8(path);
  // An embedded null would cut the path short at c_str() and open a different file.
  if (p.empty() || p.find('\0') != std::string::npos) return false;
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Directories, pipes and devices are refused, as their size does not bound what can be read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    ::close(fd);
    return false;
  }
  *handle = fd;
  *size = st.st_size;
  return true;
}

// May return fewer bytes than asked, 0 at the end of the file and -1 on error; a read interrupted
// by a signal is repeated.
int64_t readSome(Handle handle, uint64_t offset, void* buffer, uint32_t length) {
  for (;;) {
    ssize_t got = pread(static_cast<int>(handle), buffer, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    return got < 0 ? -1 : got;
  }
}

void close(Handle handle) {
  if (handle != invalid) ::close(static_cast<int>(handle));
}

}  // namespace storefile
