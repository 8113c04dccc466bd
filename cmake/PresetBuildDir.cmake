# Prints the build folder of a configure preset, as CMakePresets.json names it, so that the scripts
# find what a preset built without naming its folder again.
#   cmake -DPRESET=<name> -P cmake/PresetBuildDir.cmake
get_filename_component(tw_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
file(READ "${tw_source_dir}/CMakePresets.json" tw_presets)

string(JSON tw_count LENGTH "${tw_presets}" configurePresets)
math(EXPR tw_last "${tw_count} - 1")
foreach(tw_index RANGE ${tw_last})
    string(JSON tw_name GET "${tw_presets}" configurePresets ${tw_index} name)
    if(tw_name STREQUAL PRESET)
        string(JSON tw_dir ERROR_VARIABLE tw_error GET "${tw_presets}" configurePresets ${tw_index} binaryDir)
        if(tw_error)
            message(FATAL_ERROR "The configure preset '${PRESET}' names no binaryDir")
        endif()
        string(REPLACE "\${sourceDir}" "${tw_source_dir}" tw_dir "${tw_dir}")
        execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${tw_dir}")
        return()
    endif()
endforeach()
message(FATAL_ERROR "CMakePresets.json has no configure preset '${PRESET}'")
