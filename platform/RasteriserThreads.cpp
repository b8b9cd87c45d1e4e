/*
 * Derives a thread count from the processors this process may run on and passes it on through the
 * environment.
 */
#include "platform/RasteriserThreads.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>

#include <cstdlib>
#include <string>
#endif

int SoftwareRasteriserThreads(int cores) {
    // For example, 4 cores give 8 threads and 9 give 0.
    return cores >= 2 && cores <= 8 ? 2 * cores : 0;
}

void ChooseSoftwareRasteriserThreads() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    const int threads = SoftwareRasteriserThreads(CPU_COUNT(&allowed));
    if (threads > 0)
        setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
#endif
}
