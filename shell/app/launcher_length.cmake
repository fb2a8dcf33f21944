# Writes the length of the built launcher into a header, so the main
# program's launcher repair compares against the exact delivered size.
#   cmake -DLAUNCHER=<KARVO_START.exe> -DOUTPUT=<header> -P launcher_length.cmake
if(NOT EXISTS "${LAUNCHER}")
  message(FATAL_ERROR "launcher not found: ${LAUNCHER}")
endif()
file(SIZE "${LAUNCHER}" length)
if(length LESS_EQUAL 0)
  message(FATAL_ERROR "launcher is empty: ${LAUNCHER}")
endif()
set(text "// Generated from the built launcher; do not edit.
#pragma once

#include <cstdint>

namespace karvo {
inline constexpr uint64_t kDeliveredLauncherLength = ${length}ull;
}  // namespace karvo
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
else()
  # Unchanged: only the time stamp, so the build does not run this again.
  file(TOUCH_NOCREATE "${OUTPUT}")
endif()
