// A page has no window icon of its own: the shell's call finds no picture
// here and sets none.
#include "app/WindowIcon.h"

const unsigned char WindowIconPng[1] = {};
const unsigned long WindowIconPngSize = 0;
