# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads GCC, which the
# C++ standard library's threads need). The windows presets in CMakePresets.json name this file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(tw_mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${tw_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tw_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${tw_mingw_triplet}-windres)

# Libraries and headers come from the MinGW sysroot and from the static libpng and libjpeg that
# scripts/windows-deps.sh builds (TW_WINDOWS_DEPS_DIR); build tools such as juceaide run here.
set(CMAKE_FIND_ROOT_PATH /usr/${tw_mingw_triplet})
if(TW_WINDOWS_DEPS_DIR)
    list(APPEND CMAKE_FIND_ROOT_PATH "${TW_WINDOWS_DEPS_DIR}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Debian's JUCE and utf8cpp configs live in the build machine's multiarch folder, outside the root;
# both describe sources and headers, nothing compiled for Linux.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
list(APPEND CMAKE_PREFIX_PATH /usr/lib/x86_64-linux-gnu/cmake)

# No MinGW runtime DLL ships: libgcc, libstdc++ and winpthread are linked in, so the modules import
# Windows system DLLs only.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static")
endforeach()

# Test binaries run through Wine (CTest, and GoogleTest's discovery at build time).
find_program(TW_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(TW_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${TW_WINE}")
endif()
