# Writes a C++ source holding a file's bytes, for the programs to carry them.
#   cmake -DVX_IN=file -DVX_OUT=file.cpp -DVX_NAME=Symbol -DVX_HEADER=app/Header.h -P EmbedFile.cmake
file(READ "${VX_IN}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
       "\\1\n" bytes "${bytes}")
file(WRITE "${VX_OUT}.tmp" "// Made at build time from ${VX_IN}.\n#include \"${VX_HEADER}\"\n\n"
     "const unsigned char ${VX_NAME}[] = {\n${bytes}\n};\n"
     "const unsigned long ${VX_NAME}Size = ${size};\n")
file(RENAME "${VX_OUT}.tmp" "${VX_OUT}")
