#include "remedy/critical_processes.h"

#include "core/path_text.h"

namespace karvo {
namespace {

// The file name of a path written with either separator.
std::string_view ImageFileName(std::string_view image) {
  const size_t slash = image.find_last_of("\\/");
  return slash == std::string_view::npos ? image : image.substr(slash + 1);
}

}  // namespace

bool IsCriticalProcess(uint32_t pid, std::string_view image, uint32_t self_pid) {
  if (pid == kIdleProcessId || pid == kSystemProcessId || pid == self_pid) return true;
  const std::string_view name = ImageFileName(image);
  if (name.empty()) return true;
  for (std::string_view critical : kCriticalImageNames) {
    if (EqualsUpper(name, critical)) return true;
  }
  return false;
}

}  // namespace karvo
