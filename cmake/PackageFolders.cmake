# Runs in CPack between staging the install and archiving it: every folder of the package is
# rwxr-xr-x. CPack creates the staged prefix itself, with mkdir under the packager's umask, before
# any install rule runs, so the rules cannot set its mode.
file(GLOB_RECURSE tw_staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
set(tw_staged_folders)
foreach(path IN LISTS tw_staged)
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
        list(APPEND tw_staged_folders "${path}")
    endif()
endforeach()
if(tw_staged_folders)
    file(CHMOD ${tw_staged_folders} DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
