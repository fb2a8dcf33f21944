// The options' registry side: string values under HKEY_CURRENT_USER, read
// and written through ModRegistry.
#pragma once

#include <string>

#include "shell/models/settings.h"

namespace karvo {

class RegistryOptionStore : public OptionStore {
 public:
  // `key_path` under HKEY_CURRENT_USER; the key must exist for writes to
  // succeed (it is not created, as for the program's own options).
  explicit RegistryOptionStore(std::string key_path = kOptionsKeyPath);

  std::string Read(Option option) override;
  bool Write(Option option, const std::string& text) override;

 private:
  std::string key_path_;
};

}  // namespace karvo
