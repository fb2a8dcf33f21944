/*
 * Keeps each option as a string value, named by OptionValueName, under one key of the current
 * user's registry. Read trims the spaces of what it reads, and Write reports success only for
 * ERROR_SUCCESS.
 */
#include "shell/program/settings_store_win.h"

#include <utility>

#include "remedy/mod_registry.h"

namespace karvo {

RegistryOptionStore::RegistryOptionStore(std::string key_path) : key_path_(std::move(key_path)) {}

std::string RegistryOptionStore::Read(Option option) {
  return TrimSpaces(ModRegistry::ReadRegString(ModRegistry::kCurrentUser, key_path_,
                                               std::string(OptionValueName(option))));
}

bool RegistryOptionStore::Write(Option option, const std::string& text) {
  return ModRegistry::WriteRegString(ModRegistry::kCurrentUser, key_path_,
                                     std::string(OptionValueName(option)), text) == ERROR_SUCCESS;
}

}  // namespace karvo
