# cmake -DPACKAGER=file_packager.py -DSITE=folder -DNAME=vortanix.data
#       -DENTRIES=src@dst;... -P DataPackage.cmake
# The data package both editions load, and its loader script NAME.js. The
# packager stamps each run with a random id; the package's own hash takes its
# place, so the same files give the same loader, byte for byte.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND python3 ${PACKAGER} ${NAME} --preload ${ENTRIES} --js-output=${NAME}.js
                        --no-node
                WORKING_DIRECTORY ${SITE} RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "file_packager failed (${failed})")
endif()
file(SHA256 ${SITE}/${NAME} hash)
file(READ ${SITE}/${NAME}.js loader)
string(REGEX REPLACE "\"package_uuid\": \"[^\"]*\"" "\"package_uuid\": \"${hash}\"" loader "${loader}")
file(WRITE ${SITE}/${NAME}.js "${loader}")
