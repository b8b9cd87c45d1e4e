# `make uninstall`: removes what the install under PREFIX (and DESTDIR) wrote,
# as listed in the manifest that install keeps in its data folder, then the
# folders the install made (and the game's own data folders) once they are
# empty. Folders that were there before the install stay, even when empty.
#
#   cmake -DVX_PREFIX=/usr/local [-DVX_DATA_DIR=share/games/vortanix] -P Uninstall.cmake
#   cmake -DVX_MANIFEST=path/to/install_manifest.txt -P Uninstall.cmake
# DESTDIR in the environment is put before every path, as at install time.

if(NOT VX_DATA_DIR)
  set(VX_DATA_DIR share/games/vortanix)
endif()
if(NOT VX_MANIFEST)
  if(NOT VX_PREFIX)
    message(FATAL_ERROR "uninstall: set VX_PREFIX (or VX_MANIFEST)")
  endif()
  get_filename_component(VX_PREFIX "${VX_PREFIX}" ABSOLUTE)
  set(data "${VX_DATA_DIR}")
  if(NOT IS_ABSOLUTE "${data}")
    set(data "${VX_PREFIX}/${data}")
  endif()
  set(VX_MANIFEST "$ENV{DESTDIR}${data}/install_manifest.txt")
endif()
if(NOT EXISTS "${VX_MANIFEST}")
  message(FATAL_ERROR "uninstall: ${VX_MANIFEST} not found: VORTANIX is not installed there "
                      "(give the PREFIX, and DESTDIR, it was installed with)")
endif()

file(STRINGS "${VX_MANIFEST}" installed)
# The folders the install made, deepest first (kept beside the manifest; an
# older install has none, and then only the data folders go).
get_filename_component(folders_file "${VX_MANIFEST}" DIRECTORY)
set(folders_file "${folders_file}/install_folders.txt")
set(made)
if(EXISTS "${folders_file}")
  file(STRINGS "${folders_file}" made)
endif()
set(missing 0)
set(data_dirs)
foreach(path IN LISTS installed)
  set(path "$ENV{DESTDIR}${path}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
  else()
    message(STATUS "Already gone: ${path}")
    math(EXPR missing "${missing} + 1")
  endif()
  # Note every folder from the file's up to the data folder itself.
  get_filename_component(dir "${path}" DIRECTORY)
  while(dir MATCHES "/${VX_DATA_DIR}(/|$)")
    list(APPEND data_dirs "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()

foreach(dir IN LISTS made)
  list(APPEND data_dirs "$ENV{DESTDIR}${dir}")
endforeach()
# Deepest first, so a folder is empty by the time its turn comes.
list(REMOVE_DUPLICATES data_dirs)
list(SORT data_dirs ORDER DESCENDING)
foreach(dir IN LISTS data_dirs)
  file(GLOB left "${dir}/*" "${dir}/.*")
  if(IS_DIRECTORY "${dir}" AND NOT left)
    file(REMOVE_RECURSE "${dir}")
  endif()
endforeach()
if(missing GREATER 0)
  message(STATUS "${missing} installed file(s) were already gone")
endif()
