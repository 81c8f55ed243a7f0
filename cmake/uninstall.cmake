# cmake --build BUILD --target uninstall: removes what `cmake --install BUILD`
# put in place, by the list it wrote (BUILD/install_manifest.txt), and the
# folders of Cindrel's own it leaves empty. Files it did not install stay.
# Usage: cmake -DMANIFEST=BUILD/install_manifest.txt -P uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "cindrel: nothing to uninstall: there is no ${MANIFEST} (cmake --install writes it)")
endif()
file(STRINGS "${MANIFEST}" installed)
set(removed 0)
set(folders "")
foreach(file IN LISTS installed)
  set(path "$ENV{DESTDIR}${file}")  # the list names no DESTDIR
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    file(REMOVE "${path}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
      message(FATAL_ERROR "cindrel: cannot remove ${path} (run it as the user who installed it, with sudo for /usr/local)")
    endif()
    math(EXPR removed "${removed} + 1")
    get_filename_component(folder "${path}" DIRECTORY)
    list(APPEND folders "${folder}")
  endif()
endforeach()
# libexec/cindrel, share/doc/cindrel: the program's own folders, once empty.
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  get_filename_component(name "${folder}" NAME)
  file(GLOB left "${folder}/*")
  if(name STREQUAL "cindrel" AND NOT left)
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
list(LENGTH installed listed)
message("cindrel: removed ${removed} of the ${listed} files in ${MANIFEST}")
