// open(2)'s flags that some systems lack, as no-ops there.
#pragma once

#include <fcntl.h>

#ifndef O_NONBLOCK
#define O_NONBLOCK 0 // no FIFOs to hang on
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif
