// karvo_read_crc: the physical limit the scanner is measured against: walks
// folders, reads every regular file once into one reused buffer and takes
// its CRC-32 with zlib, nothing else.
//
//   karvo_read_crc FOLDER...
//
// Prints files, bytes, seconds and MiB/s on one line.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Totals {
  unsigned long long files = 0, bytes = 0;
  uint32_t crc_mix = 0;  // keeps the checksums from being optimised away
};

std::vector<unsigned char> buffer(size_t{1} << 20);

void ReadFile(const std::string& path, Totals& totals) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (static_cast<size_t>(st.st_size) > buffer.size()) buffer.resize(st.st_size);
    size_t done = 0;
    for (;;) {
      ssize_t got = read(fd, buffer.data() + done, buffer.size() - done);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
      if (done == buffer.size()) break;
    }
    totals.crc_mix ^= static_cast<uint32_t>(crc32_z(0, buffer.data(), done));
    totals.bytes += done;
    ++totals.files;
  }
  close(fd);
}

void Walk(const std::string& folder, Totals& totals) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> folders;
  while (struct dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    if (e->d_type == DT_DIR) {
      folders.push_back(path);
    } else if (e->d_type == DT_REG) {
      ReadFile(path, totals);
    }
  }
  closedir(dir);
  for (const std::string& f : folders) Walk(f, totals);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: karvo_read_crc FOLDER...\n");
    return 2;
  }
  Totals totals;
  auto start = std::chrono::steady_clock::now();
  for (int i = 1; i < argc; ++i) Walk(argv[i], totals);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("files %llu bytes %llu seconds %.3f MiB/s %.1f (crc mix %08x)\n", totals.files,
              totals.bytes, seconds, totals.bytes / 1048576.0 / seconds, totals.crc_mix);
  return 0;
}
