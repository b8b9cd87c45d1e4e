# `make install`: installs what the build folder holds, without building and
# without writing into the build folder, so root can install what a user
# built. The list of what was written is kept with the install itself (in the
# data folder), where `make uninstall` with the same PREFIX and DESTDIR finds
# it, whatever happened to the build folder since.
#
#   cmake -DVX_BUILD=build -DVX_PREFIX=/usr/local -P packaging/Install.cmake
# DESTDIR in the environment stages the install, as for any install.
foreach(var VX_BUILD VX_PREFIX)
  if(NOT ${var})
    message(FATAL_ERROR "install: ${var} is not set")
  endif()
endforeach()
get_filename_component(VX_BUILD "${VX_BUILD}" ABSOLUTE)
get_filename_component(VX_PREFIX "${VX_PREFIX}" ABSOLUTE)
set(rules "${VX_BUILD}/packaging/cmake_install.cmake")
set(settings "${VX_BUILD}/packaging/install-settings.cmake")
foreach(file bin/stgame_a bin/stgame_b packaging/cmake_install.cmake packaging/install-settings.cmake)
  if(NOT EXISTS "${VX_BUILD}/${file}")
    message(FATAL_ERROR "install: nothing is built in ${VX_BUILD} (no ${file}): "
                        "run make first, as yourself, then install")
  endif()
endforeach()
include("${settings}") # VX_DATA_DIR, VX_GAMES_DIR, VX_ICON_FILES

# An install into the home folder puts its commands where the user's PATH
# looks: PREFIX/bin. Everywhere else, Debian's games layout.
set(VX_INSTALL_GAMES_DIR "${VX_GAMES_DIR}")
set(home "$ENV{HOME}")
if(home AND NOT home STREQUAL "/")
  string(FIND "${VX_PREFIX}/" "${home}/" at)
  if(at EQUAL 0)
    set(VX_INSTALL_GAMES_DIR bin)
  endif()
endif()
foreach(file IN LISTS VX_ICON_FILES)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "install: ${file} is not built: run make first, as yourself, then install")
  endif()
endforeach()

set(CMAKE_INSTALL_PREFIX "${VX_PREFIX}")
set(CMAKE_INSTALL_COMPONENT vortanix)
set(VX_SOURCE_INSTALL TRUE)
set(data "${VX_DATA_DIR}")
if(NOT IS_ABSOLUTE "${data}")
  set(data "${VX_PREFIX}/${data}")
endif()
set(manifest "${data}/install_manifest.txt")
set(folders "${data}/install_folders.txt")

# The folders this install makes, so that uninstall takes away those (and only
# those) once they are empty: the rules run first into a scratch folder, which
# tells what they write.
set(destdir "$ENV{DESTDIR}")
set(scratch_root "$ENV{TMPDIR}")
if(NOT scratch_root)
  set(scratch_root /tmp)
endif()
string(RANDOM LENGTH 16 tag)
set(scratch "${scratch_root}/vortanix-install-${tag}")
set(ENV{DESTDIR} "${scratch}")
set(CMAKE_INSTALL_MANIFEST_FILES "")
include("${rules}")
file(REMOVE_RECURSE "${scratch}")
set(ENV{DESTDIR} "${destdir}")
set(made)
foreach(path IN LISTS CMAKE_INSTALL_MANIFEST_FILES manifest)
  get_filename_component(dir "${path}" DIRECTORY)
  while(NOT dir STREQUAL "/" AND NOT dir STREQUAL "" AND NOT EXISTS "${destdir}${dir}")
    list(APPEND made "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
list(SORT made ORDER DESCENDING) # deepest first, as uninstall removes them

set(CMAKE_INSTALL_MANIFEST_FILES "")
include("${rules}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${manifest}" "${folders}")
string(REPLACE ";" "\n" made_lines "${made}")
file(WRITE "${destdir}${folders}" "${made_lines}\n")
list(REMOVE_DUPLICATES CMAKE_INSTALL_MANIFEST_FILES)
string(REPLACE ";" "\n" content "${CMAKE_INSTALL_MANIFEST_FILES}")
file(WRITE "$ENV{DESTDIR}${manifest}" "${content}\n")

set(games "${VX_INSTALL_GAMES_DIR}")
if(NOT IS_ABSOLUTE "${games}")
  set(games "${VX_PREFIX}/${games}")
endif()
list(LENGTH CMAKE_INSTALL_MANIFEST_FILES count)
set(destdir_hint)
if(destdir)
  set(destdir_hint " DESTDIR=${destdir}")
endif()
message("Installed VORTANIX (${count} files) under $ENV{DESTDIR}${VX_PREFIX}:\n"
        "  commands vortanix, vortanix-b, stgame_a, stgame_b in ${games}\n"
        "  pictures and sounds in ${data}\n"
        "  menu entries in ${VX_PREFIX}/share/applications, manual page vortanix(6)\n"
        "  list of installed files: ${manifest}\n"
        "Remove it with: make uninstall PREFIX=${VX_PREFIX}${destdir_hint}")
