# System-wide installation in the layout Linux hosts search, and a Debian package of that same tree:
#   cmake --install build --prefix /usr          (DESTDIR=... for a staged install)
#   cd build && cpack -G DEB
# The per-user install into ~/.vst3, ~/.lv2, ~/.local/bin and ~/.local/share stays with
# scripts/install-user.sh, which scripts/install.sh runs.
if(NOT TW_BUILD_PLUGIN_FORMATS)
    return()
endif()

include(GNUInstallDirs)

# Installing and packaging take what the build made and build nothing themselves: otherwise
# cpack would first build every target of the folder (in a test build, every test binary).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Hosts look for bundles in <prefix>/lib/vst3 and <prefix>/lib/lv2, never in a multiarch folder,
# so these do not follow CMAKE_INSTALL_LIBDIR.
set(TW_INSTALL_VST3_DIR "lib/vst3")
set(TW_INSTALL_LV2_DIR "lib/lv2")
set(TW_INSTALL_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/tanglewave")

# The desktop entry, icons, metadata and manual page: built here, installed below.
include("${CMAKE_CURRENT_LIST_DIR}/Desktop.cmake")

# CMake creates the folders on the way to a destination with mkdir, which the installer's umask
# trims (a root umask of 077 would leave lib/vst3 or a staged usr/ unreadable to users, and the
# package would carry that). Before the first rule, note which of those folders do not exist yet;
# after the last, open up exactly those, so folders that were already there keep their modes.
# A rule with a new destination adds it here.
set(tw_install_destinations
    "${TW_INSTALL_VST3_DIR}" "${TW_INSTALL_LV2_DIR}" "${CMAKE_INSTALL_BINDIR}" "${TW_INSTALL_DOC_DIR}"
    ${tw_desktop_destinations})
install(CODE "set(tw_install_destinations \"${tw_install_destinations}\")")
install(CODE [[
    set(tw_created_folders)
    foreach(destination IN LISTS tw_install_destinations)
        set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${destination}")
        while(NOT IS_DIRECTORY "${folder}")
            list(APPEND tw_created_folders "${folder}")
            get_filename_component(folder "${folder}" DIRECTORY)
        endwhile()
    endforeach()
]])

# A bundle is copied whole from the folder JUCE builds it in (the one its copy-after-build step
# would use). The module inside must stay executable; everything else is plain data.
function(tw_install_bundle target destination)
    install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:${target},JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION "${destination}"
        DIRECTORY_PERMISSIONS
            OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        PATTERN "*.so"
        PERMISSIONS
            OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

tw_install_bundle(Tanglewave_VST3 "${TW_INSTALL_VST3_DIR}")
tw_install_bundle(Tanglewave_LV2 "${TW_INSTALL_LV2_DIR}")
install(TARGETS Tanglewave_Standalone tw_render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# A stripping install (cmake --install --strip, and so the package) strips the programs through
# their install rules; the bundles' modules are copied as files, so they are stripped here.
install(CODE "set(tw_strip \"${CMAKE_STRIP}\")
              set(tw_bundle_dirs \"${TW_INSTALL_VST3_DIR}/${TW_PRODUCT_NAME}.vst3;${TW_INSTALL_LV2_DIR}/${TW_PRODUCT_NAME}.lv2\")")
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(bundle IN LISTS tw_bundle_dirs)
            file(GLOB_RECURSE modules "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${bundle}/*.so")
            foreach(module IN LISTS modules)
                execute_process(COMMAND "${tw_strip}" "${module}" RESULT_VARIABLE result)
                if(NOT result EQUAL 0)
                    message(FATAL_ERROR "could not strip ${module}")
                endif()
            endforeach()
        endforeach()
    endif()
]])

tw_install_desktop_files()

# The documents that ship with the package, one per line (paths in the source folder). The manual
# links the screenshot, the diagram and the preset gallery, which ship beside it with the gallery's
# pictures and sound examples.
set(tw_doc_files
    README.md
    CHANGELOG.md
    docs/copyright
    docs/manual.md
    docs/signal-flow.svg
    docs/screenshot.png
    docs/presets.md
    docs/presets.html
    Resources/Fonts/CourierPrime-OFL.txt
    Resources/Fonts/SourceCodePro-OFL.txt)
install(FILES ${tw_doc_files} DESTINATION "${TW_INSTALL_DOC_DIR}")
install(DIRECTORY docs/presets/ DESTINATION "${TW_INSTALL_DOC_DIR}/presets"
        FILES_MATCHING PATTERN "*.png" PATTERN "*.opus")

install(CODE [[
    if(tw_created_folders)
        file(CHMOD ${tw_created_folders} DIRECTORY_PERMISSIONS
             OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
]])

# The Debian package: the same install tree under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tanglewave)
set(CPACK_PACKAGE_VENDOR Quillmark)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT Quillmark)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo modulation effect plug-in (VST3, LV2 and standalone)")
# The package's long description; its lines are kept short for the package tools.
set(CPACK_PACKAGE_DESCRIPTION [=[
Tanglewave runs audio through a modulated stereo delay with an auto-panner,
a swept phaser with a texture feedback loop and two chorus stages, followed
by a dry/wet mix and an output gain. Every parameter can be automated; the
editor browses factory presets, user presets and preset packs.
This package holds the VST3 and LV2 plug-ins, the standalone application and
tanglewave-render, which renders audio files through the effect.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_NAME tanglewave)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER Quillmark)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TW_COMPANY_WEBSITE}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The package carries no symbol tables: a sixth of its size (a fifth installed), of no use to users.
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/PackageFolders.cmake")
# dpkg-shlibdeps turns the libraries the binaries link into versioned dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens the X11 libraries at run time instead of linking them, so dpkg-shlibdeps cannot see
# them: without Xlib and its extension library no window opens; the others it uses when present.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1, libxinerama1, libxrandr2, libxss1")
include(CPack)
