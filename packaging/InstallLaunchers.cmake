# Install-time step: writes a launcher and a menu entry per edition for the
# prefix being installed to, and installs them. Expects VX_EDITIONS
# ("launcher|program|desktop id|name|comment" each), VX_GAMES_DIR, VX_DATA_DIR,
# VX_ICON and VX_SOURCE_DIR. Nothing is written into the build folder, so an
# install by another user (root) leaves it as it was.

# Either folder may be given absolute, as install() itself allows.
foreach(dir games data)
  string(TOUPPER "${dir}" name)
  set(${dir} "${VX_${name}_DIR}")
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
file(RELATIVE_PATH data_from_games "${games}" "${data}")

# A value inside single quotes for sh: each ' becomes '\''.
function(vx_sh_quote out value)
  string(REPLACE "'" "'\\''" value "${value}")
  set(${out} "'${value}'" PARENT_SCOPE)
endfunction()

# The program of an Exec key: quoted when it holds a reserved character,
# then escaped once more as a desktop-file string.
function(vx_desktop_exec out value)
  if(value MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" value "${value}")
    set(value "\"${value}\"")
  endif()
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "%" "%%" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

vx_sh_quote(VX_DATA_FROM_GAMES "${data_from_games}")
vx_sh_quote(VX_DATA_QUOTED "${data}")
vx_sh_quote(VX_GAMES_QUOTED "${games}")

# A folder of this install's own, outside the build folder.
set(tmp "$ENV{TMPDIR}")
if(NOT tmp)
  set(tmp /tmp)
endif()
string(RANDOM LENGTH 16 stamp)
set(work "${tmp}/vortanix-install-${stamp}")

foreach(edition IN LISTS VX_EDITIONS)
  string(REPLACE "|" ";" edition "${edition}")
  list(GET edition 0 VX_LAUNCHER)
  list(GET edition 1 VX_PROGRAM)
  list(GET edition 2 VX_DESKTOP_ID)
  list(GET edition 3 VX_NAME)
  list(GET edition 4 VX_COMMENT)
  vx_desktop_exec(VX_EXEC "${games}/${VX_LAUNCHER}")
  configure_file("${VX_SOURCE_DIR}/launcher.sh.in" "${work}/${VX_LAUNCHER}" @ONLY)
  configure_file("${VX_SOURCE_DIR}/vortanix.desktop.in" "${work}/${VX_DESKTOP_ID}.desktop" @ONLY)
  file(INSTALL DESTINATION "${games}" TYPE PROGRAM FILES "${work}/${VX_LAUNCHER}")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
       FILES "${work}/${VX_DESKTOP_ID}.desktop")
endforeach()
file(REMOVE_RECURSE "${work}")
