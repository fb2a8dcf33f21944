// The shield's alerts, one window at a time. A check that finds something
// hands its alert over and goes on at once: the alert is shown when no
// other is open, else it waits its turn, in the order the findings came.
// An alert equal to the one open or to one waiting is no new finding and
// is dropped. The checks never wait for the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace karvo {

struct ShieldAlert {
  // The file warning FrmWarning or the registry warning FrmWarningRTP.
  enum class Kind { kFile, kRegistry };
  Kind kind = Kind::kFile;
  // The four fields of the window (WarningModel): headline, detail line,
  // threat, location.
  std::string headline;
  std::string detail;
  std::string threat;
  std::string location;
  // A registry alert's value, which its "Clean Virus" deletes.
  uint32_t root = 0;
  std::string key_path;
  std::string value_name;

  bool operator==(const ShieldAlert&) const = default;
};

class AlertQueue {
 public:
  // A new alert: the alert to show now, or nothing when one is open (the
  // new one then waits) or when it is already open or waiting.
  std::optional<ShieldAlert> Add(ShieldAlert alert);
  // The open alert's window closed (or could not be shown): the next alert
  // to show, which is open from now on; nothing when none waits.
  std::optional<ShieldAlert> Next();

  bool open() const { return open_.has_value(); }
  size_t waiting() const { return waiting_.size(); }

 private:
  std::optional<ShieldAlert> open_;
  std::deque<ShieldAlert> waiting_;
};

}  // namespace karvo
