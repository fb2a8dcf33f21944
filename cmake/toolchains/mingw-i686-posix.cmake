# Cross build of the test programs for 32-bit Windows: the portable tests
# (and their driver for a 32-bit prefix), run under the 32-bit Wine loader.
# GoogleTest needs std::mutex, so this build uses the posix thread model
# (winpthread, linked statically); the deliverables themselves come from
# mingw-i686.cmake (win32 threads, XP's imports).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER   i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(KARVO_WINDOWS_SUBSYSTEM_VERSION "5.01")
