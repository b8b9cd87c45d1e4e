# The game's data files, from the table the game loads them from
# (game/AssetTable.h), so the copies beside the programs, the install rules
# and the install tests name exactly the files the game opens. The table is
# compiled into cmake/AssetList.cpp and run; a cross build, which cannot run
# what it builds, takes the list the native build made from the same table.
#   VX_ASSET_FILES: their paths relative to assets/ ("images/back01.png" ...)
#   VX_ASSET_LIST: a file of them for the test scripts, in the table's order,
#     a line each: "picture images/back01.png background", "sound PATH NAME"
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/game/AssetTable.h ${PROJECT_SOURCE_DIR}/gfx/Draw.h
             ${PROJECT_SOURCE_DIR}/cmake/AssetList.cpp)
if(CMAKE_CROSSCOMPILING)
  if(NOT EXISTS "${VX_HOST_BUILD}/asset-files.txt")
    message(FATAL_ERROR "VX_HOST_BUILD must name a native build folder (make builds one)")
  endif()
  file(READ "${VX_HOST_BUILD}/asset-files.txt" vx_lines)
else()
  try_run(vx_ran vx_built ${PROJECT_BINARY_DIR}/asset-list ${PROJECT_SOURCE_DIR}/cmake/AssetList.cpp
          CMAKE_FLAGS -DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}
          CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON
          COMPILE_OUTPUT_VARIABLE vx_output RUN_OUTPUT_VARIABLE vx_lines)
  if(NOT vx_built OR NOT vx_ran EQUAL 0)
    message(FATAL_ERROR "game/AssetTable.h: cannot list the asset files:\n${vx_output}")
  endif()
endif()
set(VX_ASSET_FILES)
string(REPLACE "\n" ";" vx_rows "${vx_lines}")
foreach(row IN LISTS vx_rows)
  if(row STREQUAL "")
    continue()
  endif()
  # "kind path name": the path lies between the first two spaces.
  string(FIND "${row}" " " vx_space)
  math(EXPR vx_space "${vx_space} + 1")
  string(SUBSTRING "${row}" ${vx_space} -1 vx_rest)
  string(FIND "${vx_rest}" " " vx_space)
  string(SUBSTRING "${vx_rest}" 0 ${vx_space} path)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/assets/${path})
    message(FATAL_ERROR "assets/${path} is missing (make assets draws it)")
  endif()
  list(APPEND VX_ASSET_FILES ${path})
endforeach()
if(NOT VX_ASSET_FILES)
  message(FATAL_ERROR "game/AssetTable.h lists no asset files")
endif()
set(VX_ASSET_LIST ${PROJECT_BINARY_DIR}/asset-files.txt)
file(CONFIGURE OUTPUT ${VX_ASSET_LIST} CONTENT "${vx_lines}" @ONLY)
unset(vx_lines)
unset(vx_rows)
unset(vx_rest)
