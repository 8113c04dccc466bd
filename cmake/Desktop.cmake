# The standalone's place on a Linux desktop (its menu entry, icon and AppStream metadata) and the
# renderer's manual page, made from its own --help so that the page follows the tool. Included by
# Install.cmake, which installs them system-wide; scripts/install-user.sh installs them for one
# user from the list written here.
#
# Sets tw_desktop_destinations (the install folders of tw_install_desktop_files()).
set(tw_desktop_destinations)
function(tw_install_desktop_files)
endfunction()

# A cross-build cannot run the renderer to read its help, and a sanitized one is never installed.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_CROSSCOMPILING OR TW_SANITIZERS)
    return()
endif()

find_program(TW_RSVG_CONVERT rsvg-convert)
find_program(TW_HELP2MAN help2man)
find_program(TW_GZIP gzip)
foreach(tool IN ITEMS TW_RSVG_CONVERT TW_HELP2MAN TW_GZIP)
    if(NOT ${tool})
        message(FATAL_ERROR "${tool} not found: run scripts/setup.sh, which installs librsvg2-bin and help2man")
    endif()
endforeach()

# The desktop entry, the icon and the metadata share the reverse-DNS name of the bundle id, as the
# freedesktop specifications ask.
set(TW_APP_ID "${TW_BUNDLE_ID}")
get_target_property(TW_RENDER_NAME tw_render OUTPUT_NAME)

# The release date is the one the changelog gives the version in VERSION: the metadata's release
# and the manual page's date come from it, so every build of a version says the same.
set(tw_changelog "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${tw_changelog}")
string(REPLACE "." "\\." tw_version_pattern "${TW_VERSION}")
file(STRINGS "${tw_changelog}" tw_release_heading
     REGEX "^## \\[${tw_version_pattern}\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
if(NOT tw_release_heading)
    message(FATAL_ERROR "CHANGELOG.md has no section '## [${TW_VERSION}] - YYYY-MM-DD' for the version in VERSION")
endif()
string(REGEX MATCH "[0-9-]+$" TW_RELEASE_DATE "${tw_release_heading}")
execute_process(COMMAND date -u -d "${TW_RELEASE_DATE}" +%s
                OUTPUT_VARIABLE tw_release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE tw_date_result)
if(NOT tw_date_result EQUAL 0)
    message(FATAL_ERROR "CHANGELOG.md dates version ${TW_VERSION} '${TW_RELEASE_DATE}', which is no date")
endif()

set(tw_desktop_source "${PROJECT_SOURCE_DIR}/Resources/Linux")
set(tw_desktop_build "${PROJECT_BINARY_DIR}/desktop")
set(TW_DESKTOP_FILE "${tw_desktop_build}/${TW_APP_ID}.desktop")
set(TW_METAINFO_FILE "${tw_desktop_build}/${TW_APP_ID}.metainfo.xml")
configure_file("${tw_desktop_source}/tanglewave.desktop.in" "${TW_DESKTOP_FILE}" @ONLY)
configure_file("${tw_desktop_source}/tanglewave.metainfo.xml.in" "${TW_METAINFO_FILE}" @ONLY)

# The icon: the SVG for any size, and PNGs drawn from it for the sizes desktops look up first.
set(TW_ICON_SVG "${tw_desktop_source}/tanglewave.svg")
set(TW_ICON_SIZES 16 24 32 48 64 128 256)
set(tw_icon_pngs)
foreach(size IN LISTS TW_ICON_SIZES)
    set(png "${tw_desktop_build}/icons/${size}x${size}/${TW_APP_ID}.png")
    add_custom_command(OUTPUT "${png}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${tw_desktop_build}/icons/${size}x${size}"
        COMMAND "${TW_RSVG_CONVERT}" --width ${size} --height ${size} --output "${png}" "${TW_ICON_SVG}"
        DEPENDS "${TW_ICON_SVG}"
        COMMENT "Drawing the ${size} px icon"
        VERBATIM)
    list(APPEND tw_icon_pngs "${png}")
endforeach()

# The manual page, compressed as Debian ships them. help2man names the page after the program it
# runs, so it runs a stand-in of the renderer's name that lays out the renderer's help for it. The
# renderer runs with a home of its own in the build folder: reading its help touches nothing of
# the builder's.
set(TW_MANPAGE "${tw_desktop_build}/${TW_RENDER_NAME}.1.gz")
set(tw_manpage_home "${tw_desktop_build}/home")
set(tw_manpage_help "${PROJECT_SOURCE_DIR}/cmake/manpage-help.sh")
set(tw_manpage_program "${tw_desktop_build}/help/${TW_RENDER_NAME}")
file(GENERATE OUTPUT "${tw_manpage_program}"
     CONTENT "#!/bin/sh\nexec bash '${tw_manpage_help}' '$<TARGET_FILE:tw_render>' \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
add_custom_command(OUTPUT "${TW_MANPAGE}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${tw_manpage_home}"
    COMMAND "${CMAKE_COMMAND}" -E env "HOME=${tw_manpage_home}" "XDG_CONFIG_HOME=${tw_manpage_home}/.config"
            "SOURCE_DATE_EPOCH=${tw_release_epoch}" LC_ALL=C.UTF-8
            "${TW_HELP2MAN}" --no-info --section=1 --source=Quillmark
            "--name=render audio files through the Tanglewave effect"
            "--version-string=${TW_VERSION}"
            "--output=${tw_desktop_build}/${TW_RENDER_NAME}.1"
            "${tw_manpage_program}"
    COMMAND "${TW_GZIP}" -9 -n -f "${tw_desktop_build}/${TW_RENDER_NAME}.1"
    DEPENDS tw_render "${tw_manpage_help}" "${tw_manpage_program}"
    COMMENT "Writing the manual page of ${TW_RENDER_NAME} from its --help"
    VERBATIM)

add_custom_target(tw_desktop_files ALL DEPENDS ${tw_icon_pngs} "${TW_MANPAGE}")

# What scripts/install-user.sh copies from this build, one "name=path" a line.
file(GENERATE OUTPUT "${tw_desktop_build}/user-install.txt" CONTENT "\
vst3=$<TARGET_FILE_DIR:Tanglewave>/VST3/${TW_PRODUCT_NAME}.vst3
lv2=$<TARGET_FILE_DIR:Tanglewave>/LV2/${TW_PRODUCT_NAME}.lv2
standalone=$<TARGET_FILE:Tanglewave_Standalone>
renderer=$<TARGET_FILE:tw_render>
desktop=${TW_DESKTOP_FILE}
icon_svg=${TW_ICON_SVG}
icon_pngs=${tw_desktop_build}/icons
manpage=${TW_MANPAGE}
app_id=${TW_APP_ID}
")

set(tw_desktop_destinations
    "${CMAKE_INSTALL_DATAROOTDIR}/applications"
    "${CMAKE_INSTALL_DATAROOTDIR}/metainfo"
    "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps"
    "${CMAKE_INSTALL_MANDIR}/man1")
foreach(size IN LISTS TW_ICON_SIZES)
    list(APPEND tw_desktop_destinations "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps")
endforeach()

function(tw_install_desktop_files)
    install(FILES "${TW_DESKTOP_FILE}" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications")
    install(FILES "${TW_METAINFO_FILE}" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo")
    install(FILES "${TW_ICON_SVG}" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps"
            RENAME "${TW_APP_ID}.svg")
    foreach(size IN LISTS TW_ICON_SIZES)
        install(FILES "${tw_desktop_build}/icons/${size}x${size}/${TW_APP_ID}.png"
                DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps")
    endforeach()
    install(FILES "${TW_MANPAGE}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endfunction()
