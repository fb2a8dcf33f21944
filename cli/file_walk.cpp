/*
 * Implements the recursive walk and the one-pass file reader twice: once over Win32 calls and once
 * over POSIX calls, chosen at compile time. WalkPath first examines the root. A file goes straight
 * to the sink with top set, and a folder goes to a Walker. The Walker lists each folder, reports
 * its files in name order, then recurses into its subfolders in name order. FolderSet uses the
 * same key the Walker gives visited folders: the upper-cased full path on Windows, the device and
 * inode pair on POSIX. That lets a folder be checked against both sets before it is opened.
 * FileSource opens one regular file, records its size, and serves reads until Close.
 */
#include "cli/file_walk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace karvo::scan {

#ifdef _WIN32

namespace {

// Trailing CR, LF, spaces and full stops are trimmed so the text fits inside a one-line message.
// If nothing is left, or FormatMessageA fails, the numeric code is given instead.
std::string SystemMessage(DWORD code) {
  char buffer[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, buffer, sizeof buffer, nullptr);
  while (n > 0 && (buffer[n - 1] == '\r' || buffer[n - 1] == '\n' || buffer[n - 1] == ' ' ||
                   buffer[n - 1] == '.')) {
    --n;
  }
  if (n == 0) return "system error " + std::to_string(code);
  return std::string(buffer, n);
}

// Folders are known by their full path, upper-cased (the file system's names
// are case-blind); reparse points are never entered, so a path names a
// folder once.
std::string FolderKey(const std::string& path) {
  char full[MAX_PATH * 4];
  DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // Falls back to the path as given when GetFullPathNameA fails or its result does not fit. The
  // separator trim that follows stops at three characters, so a drive root like "C:\" stays whole.
  std::string key = (n > 0 && n < sizeof full) ? std::string(full, n) : path;
  while (key.size() > 3 && (key.back() == '\\' || key.back() == '/')) key.pop_back();
  // ASCII letters are upper-cased and forward slashes become backslashes, so "c:/Temp/" and
  // "C:\TEMP" give the same key.
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '/') c = '\\';
  }
  return key;
}

}  // namespace

struct FolderSet::Impl {
  std::set<std::string> keys;
};

bool FolderSet::Add(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  // Only an existing folder is stored. A missing path or a file returns false and leaves the set
  // unchanged.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  impl_->keys.insert(FolderKey(path));
  return true;
}

namespace {

class Walker {
 public:
  Walker(WalkSink& sink, const FolderSet::Impl* skip) : sink_(sink), skip_(skip) {}

  void Folder(const std::string& path) {
    const std::string key = FolderKey(path);
    // The leave-out check comes before the visited check, so a left-out folder is reported as left
    // out every time it is reached.
    if (skip_ && skip_->keys.count(key)) {
      sink_.OnSkipped(path, "folder left out");
      return;
    }
    // insert returns false in second when the key is already present. This stops a second walk of
    // a folder reached by another path.
    if (!visited_.insert(key).second) {
      sink_.OnSkipped(path, "folder already walked");
      return;
    }
    std::string prefix = path;
    // A separator is appended only when missing, so a root such as "C:\" gives the pattern "C:\*"
    // and not "C:\\*".
    if (prefix.empty() || (prefix.back() != '\\' && prefix.back() != '/')) prefix += '\\';
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((prefix + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
      DWORD code = GetLastError();
      // ERROR_FILE_NOT_FOUND means no entry matched the pattern, which is an empty folder and not
      // an error.
      if (code != ERROR_FILE_NOT_FOUND) {
        sink_.OnError(path, "cannot open folder: " + SystemMessage(code));
      }
      return;
    }
    std::vector<std::string> files, folders;
    do {
      const char* name = entry.cFileName;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      std::string child = prefix + name;
      // Reparse points are checked before the directory flag because a junction carries both. This
      // keeps the walk from entering links.
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        sink_.OnSkipped(child, "link not followed");
      } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        folders.push_back(std::move(child));
      } else {
        files.push_back(std::move(child));
      }
    } while (FindNextFileA(find, &entry));
    // GetLastError is read before FindClose, which could overwrite it. Any code other than
    // ERROR_NO_MORE_FILES means the listing stopped early, yet the entries already gathered are
    // still reported.
    DWORD code = GetLastError();
    FindClose(find);
    if (code != ERROR_NO_MORE_FILES) {
      sink_.OnError(path, "cannot list folder: " + SystemMessage(code));
    }
    // Name order, so that a scan reports the same way every time.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    // All files of a folder are reported before any subfolder is entered. The find handle is
    // already closed by now, so recursion holds no open handle.
    for (const std::string& file : files) sink_.OnFile(file, false);
    for (const std::string& folder : folders) Folder(folder);
  }

 private:
  WalkSink& sink_;
  const FolderSet::Impl* skip_;
  // Keys of folders entered by this Walker. Each WalkPath call builds a fresh Walker, so a folder
  // under two separate roots is walked under both.
  std::set<std::string> visited_;
};

}  // namespace

char DirectorySeparator() { return '\\'; }

void WalkPath(const std::string& root, WalkSink& sink, const FolderSet* skip) {
  DWORD attributes = GetFileAttributesA(root.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    sink.OnError(root, SystemMessage(GetLastError()));
    return;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    sink.OnFile(root, true);
    return;
  }
  // The Walker keeps only a pointer to the FolderSet's Impl, so the FolderSet must outlive the
  // walk.
  Walker(sink, skip ? skip->impl_.get() : nullptr).Folder(root);
}

FileSource::~FileSource() { Close(); }

bool FileSource::Open(const std::string& path, bool no_links, std::string& error) {
  Close();
  // With no_links, FILE_FLAG_OPEN_REPARSE_POINT opens the link itself rather than its target. The
  // sharing flags let other programs keep writing, renaming or deleting the file while it is read.
  DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN | (no_links ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = SystemMessage(GetLastError());
    return false;
  }
  LARGE_INTEGER size;
  // GetFileType refuses pipes and character devices. size_ is taken only here, at open time.
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size) || size.QuadPart < 0) {
    CloseHandle(h);
    error = "not a regular file";
    return false;
  }
  handle_ = h;
  size_ = static_cast<uint64_t>(size.QuadPart);
  return true;
}

size_t FileSource::Read(uint8_t* out, size_t n, bool& failed) {
  failed = false;
  size_t done = 0;
  while (done < n) {
    // Each ReadFile asks for at most 1 GiB, since a DWORD cannot carry every size_t. A read that
    // returns 0 bytes is the end of the file.
    DWORD want = static_cast<DWORD>(std::min<size_t>(n - done, DWORD{1} << 30));
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(handle_), out + done, want, &got, nullptr)) {
      failed = true;
      break;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void FileSource::Close() {
  // Closing a source that is not open does nothing, so Open and the destructor can both call it
  // unconditionally.
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

#else  // POSIX

struct FolderSet::Impl {
  // A folder is known by its device and inode pair, which stays the same whatever path, link or
  // mount reaches it.
  std::set<std::pair<dev_t, ino_t>> ids;
};

bool FolderSet::Add(const std::string& path) {
  struct stat st;
  // stat follows links, so a leave-out path given through a symbolic link records the folder it
  // leads to.
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  impl_->ids.insert({st.st_dev, st.st_ino});
  return true;
}

namespace {

class Walker {
 public:
  Walker(WalkSink& sink, const FolderSet::Impl* skip) : sink_(sink), skip_(skip) {}

  // dev and ino come from the caller's stat, so the folder's identity is checked before it is
  // opened.
  void Folder(const std::string& path, dev_t dev, ino_t ino) {
    if (skip_ && skip_->ids.count({dev, ino})) {
      sink_.OnSkipped(path, "folder left out");
      return;
    }
    if (!visited_.insert({dev, ino}).second) {
      sink_.OnSkipped(path, "folder already walked");
      return;
    }
    DIR* dir = opendir(path.c_str());
    if (!dir) {
      sink_.OnError(path, std::string("cannot open folder: ") + std::strerror(errno));
      return;
    }
    std::string prefix = path;
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    // Subfolders are walked after the folder is closed, so a deep tree does
    // not hold one descriptor per level.
    struct Sub {
      std::string path;
      dev_t dev;
      ino_t ino;
    };
    std::vector<Sub> folders;
    std::vector<std::string> files;
    for (;;) {
      // A null readdir return means either the end or an error. Only a non-zero errno tells them
      // apart, so errno is cleared before each call.
      errno = 0;
      struct dirent* entry = readdir(dir);
      if (!entry) {
        if (errno != 0) {
          sink_.OnError(path, std::string("cannot list folder: ") + std::strerror(errno));
        }
        break;
      }
      const char* name = entry->d_name;
      // Skips exactly "." and ".."; other names starting with a dot, such as ".cache", are kept.
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      std::string child = prefix + name;
      unsigned char type = entry->d_type;
      struct stat st;
      bool have_stat = false;
      // Directories and unknown types are lstat'ed: folders need device and inode for the visited
      // set, and some file systems report only DT_UNKNOWN. lstat does not follow links, so a link
      // stays DT_LNK. Devices, sockets and FIFOs all fold into DT_FIFO and are reported as not
      // regular files.
      if (type == DT_UNKNOWN || type == DT_DIR) {
        if (lstat(child.c_str(), &st) != 0) {
          sink_.OnError(child, std::strerror(errno));
          continue;
        }
        have_stat = true;
        type = S_ISREG(st.st_mode)   ? DT_REG
               : S_ISDIR(st.st_mode) ? DT_DIR
               : S_ISLNK(st.st_mode) ? DT_LNK
                                     : DT_FIFO;
      }
      switch (type) {
        case DT_REG:
          files.push_back(std::move(child));
          break;
        case DT_DIR:
          // have_stat is always true here, since every entry that ends as DT_DIR went through the
          // lstat branch above.
          if (have_stat) folders.push_back({std::move(child), st.st_dev, st.st_ino});
          break;
        case DT_LNK:
          sink_.OnSkipped(child, "symbolic link not followed");
          break;
        default:
          sink_.OnSkipped(child, "not a regular file");
          break;
      }
    }
    closedir(dir);
    // Name order, so that a scan reports the same way every time.
    std::sort(files.begin(), files.end());
    // Sub has no ordering of its own, so folders are sorted by path alone.
    std::sort(folders.begin(), folders.end(),
              [](const Sub& a, const Sub& b) { return a.path < b.path; });
    for (const std::string& file : files) sink_.OnFile(file, false);
    for (const Sub& sub : folders) Folder(sub.path, sub.dev, sub.ino);
  }

 private:
  WalkSink& sink_;
  const FolderSet::Impl* skip_;
  std::set<std::pair<dev_t, ino_t>> visited_;
};

}  // namespace

char DirectorySeparator() { return '/'; }

void WalkPath(const std::string& root, WalkSink& sink, const FolderSet* skip) {
  struct stat st;
  if (stat(root.c_str(), &st) != 0) {
    sink.OnError(root, std::strerror(errno));
    return;
  }
  if (S_ISREG(st.st_mode)) {
    sink.OnFile(root, true);
  } else if (S_ISDIR(st.st_mode)) {
    Walker(sink, skip ? skip->impl_.get() : nullptr).Folder(root, st.st_dev, st.st_ino);
  } else {
    // A root that is a device, FIFO or socket is passed over and never opened.
    sink.OnSkipped(root, "not a regular file");
  }
}

FileSource::~FileSource() { Close(); }

bool FileSource::Open(const std::string& path, bool no_links, std::string& error) {
  Close();
  // Non-blocking, so that a FIFO put in place of a file cannot hang the scan
  // before fstat has told what it is.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (no_links ? O_NOFOLLOW : 0);
  int fd;
  do {
    // open is retried while a signal interrupts it.
    fd = open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // With O_NOFOLLOW, open fails with ELOOP on a final symbolic link. That case is given its own
    // message instead of the system's text.
    error = errno == ELOOP && no_links ? "symbolic link not followed" : std::strerror(errno);
    return false;
  }
  struct stat st;
  // fstat checks the open descriptor, so the type tested is that of the very file that will be
  // read, even if the name was swapped meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = "not a regular file";
    return false;
  }
  fd_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  return true;
}

size_t FileSource::Read(uint8_t* out, size_t n, bool& failed) {
  failed = false;
  size_t done = 0;
  while (done < n) {
    // Each call asks for at most 1 GiB. EINTR retries the call, and 0 bytes means the end of the
    // file.
    ssize_t got = read(fd_, out + done, std::min<size_t>(n - done, size_t{1} << 30));
    if (got < 0) {
      if (errno == EINTR) continue;
      failed = true;
      break;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

void FileSource::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

#endif

// Impl is complete only in this file, so the constructor and the defaulted destructor of
// unique_ptr<Impl> must be defined here.
FolderSet::FolderSet() : impl_(std::make_unique<Impl>()) {}
FolderSet::~FolderSet() = default;

}  // namespace karvo::scan
