# The link step of a sanitized build (the asan and tsan presets set the compile flags, the plain
# link flags and TW_SANITIZERS). What depends on where the compiler keeps its runtime is found here.
if(TW_SANITIZERS STREQUAL "")
    return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TW_SANITIZERS=${TW_SANITIZERS} needs clang (configure with the asan or tsan preset)")
endif()

if(TW_SANITIZERS STREQUAL "address")
    # The plug-in bundles are shared modules that a test binary loads: everything links the runtime
    # as a shared library (-shared-libasan, set by the preset), so that process and bundle share one.
    execute_process(
        COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libclang_rt.asan-x86_64.so
        OUTPUT_VARIABLE tw_asan_runtime
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${tw_asan_runtime}" OR NOT EXISTS "${tw_asan_runtime}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} has no shared AddressSanitizer runtime "
                            "(libclang_rt.asan-x86_64.so); scripts/setup.sh installs it")
    endif()
    # scripts/fuzz.sh preloads the same file.
    set(TW_ASAN_RUNTIME "${tw_asan_runtime}" CACHE INTERNAL "The shared AddressSanitizer runtime")

    get_filename_component(tw_asan_runtime_dir "${tw_asan_runtime}" DIRECTORY)
    string(APPEND CMAKE_EXE_LINKER_FLAGS " -Wl,-rpath,${tw_asan_runtime_dir}")
    # clang leaves the runtime out of shared objects, which JUCE links with --no-undefined.
    foreach(kind SHARED MODULE)
        string(APPEND CMAKE_${kind}_LINKER_FLAGS " -Wl,-rpath,${tw_asan_runtime_dir} -Wl,--no-as-needed ${tw_asan_runtime}")
    endforeach()
elseif(NOT TW_SANITIZERS STREQUAL "thread")
    message(FATAL_ERROR "TW_SANITIZERS is address or thread, not '${TW_SANITIZERS}'")
endif()
