# The Windows build (cmake/MinGW-w64.cmake, the windows presets): the image and compression
# libraries JUCE's code calls, linked statically, and the NSIS installer.

# Debian ships zlib for MinGW; scripts/windows-deps.sh builds libpng and libjpeg from Debian's
# sources into TW_WINDOWS_DEPS_DIR. Archives are named by path: beside libz.a lies the DLL's import
# library, which a bare -lz would pick.
set(TW_WINDOWS_DEPS_DIR "" CACHE PATH "Prefix of the static MinGW libpng and libjpeg (scripts/windows-deps.sh)")
set(tw_zlib_archive "/usr/x86_64-w64-mingw32/lib/libz.a")
set(tw_windows_archives
    "${TW_WINDOWS_DEPS_DIR}/lib/libpng16.a" "${TW_WINDOWS_DEPS_DIR}/lib/libjpeg.a" "${tw_zlib_archive}")
foreach(archive IN LISTS tw_windows_archives)
    if(NOT EXISTS "${archive}")
        message(FATAL_ERROR "Missing ${archive}: run scripts/build-windows.sh (it installs libz-mingw-w64-dev "
                            "and builds libpng and libjpeg with scripts/windows-deps.sh)")
    endif()
endforeach()
target_include_directories(Tanglewave SYSTEM PRIVATE "${TW_WINDOWS_DEPS_DIR}/include")
target_link_libraries(Tanglewave PRIVATE ${tw_windows_archives})

if(NOT TW_BUILD_PLUGIN_FORMATS)
    return()
endif()

# What ships carries no symbols (the module is half the size without them).
target_link_options(Tanglewave_VST3 PRIVATE -s)
target_link_options(Tanglewave_Standalone PRIVATE -s)

# The installer: Tanglewave-<version>-win64-setup.exe in the build folder, from what the build made.
find_program(TW_MAKENSIS makensis REQUIRED)
set(TW_INSTALLER_NAME "Tanglewave-${PROJECT_VERSION}-win64-setup.exe")
set(tw_installer "${CMAKE_BINARY_DIR}/${TW_INSTALLER_NAME}")
set(tw_installer_script "${CMAKE_SOURCE_DIR}/packaging/windows/Tanglewave.nsi")
set(tw_installer_stage "${CMAKE_BINARY_DIR}/installer")

# The notices of the libraries linked into the binaries, from the files their packages ship.
set(tw_notice_sources
    "zlib=/usr/share/doc/libz-mingw-w64-dev/copyright"
    "MinGW-w64 runtime and winpthreads=/usr/share/doc/mingw-w64-common/copyright"
    "GCC runtime libraries=/usr/share/doc/gcc-mingw-w64-base/copyright")
file(GLOB tw_png_licence "${TW_WINDOWS_DEPS_DIR}/../src/libpng1.6-*/LICENSE")
file(GLOB tw_jpeg_licence "${TW_WINDOWS_DEPS_DIR}/../src/libjpeg-turbo-*/LICENSE.md")
list(APPEND tw_notice_sources "libpng=${tw_png_licence}" "libjpeg-turbo=${tw_jpeg_licence}")

add_custom_command(
    OUTPUT "${tw_installer}"
    COMMAND "${CMAKE_COMMAND}"
            "-DSTAGE=${tw_installer_stage}"
            "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}"
            "-DVST3_BUNDLE=$<TARGET_FILE_DIR:Tanglewave_VST3>/../.."
            "-DSTANDALONE=$<TARGET_FILE:Tanglewave_Standalone>"
            "-DNOTICES=${tw_notice_sources}"
            -P "${CMAKE_SOURCE_DIR}/cmake/WindowsInstallerStage.cmake"
    COMMAND "${TW_MAKENSIS}" -V2 -NOCD
            "-DVERSION=${PROJECT_VERSION}"
            "-DPRODUCT_NAME=${TW_PRODUCT_NAME}"
            "-DSTAGE=${tw_installer_stage}"
            "-DOUTFILE=${tw_installer}"
            "${tw_installer_script}"
    DEPENDS Tanglewave_VST3 Tanglewave_Standalone "${tw_installer_script}"
            "${CMAKE_SOURCE_DIR}/cmake/WindowsInstallerStage.cmake"
            "${CMAKE_SOURCE_DIR}/packaging/windows/licence.txt"
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    COMMENT "Packaging ${TW_INSTALLER_NAME}"
    VERBATIM)
add_custom_target(Tanglewave_Installer DEPENDS "${tw_installer}")
