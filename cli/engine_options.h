// The scanner's --engines option: engine names to the engine set.
#pragma once

#include <string>
#include <string_view>

#include "detect/content_scanner.h"

namespace karvo::cli {

// A comma-separated list of engine names, or "all". False (and `error` set,
// `engines` unchanged) for an unknown or empty name.
bool ParseEngineList(std::string_view list, unsigned& engines, std::string& error);

}  // namespace karvo::cli
