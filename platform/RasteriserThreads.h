// How many threads a software rasteriser (llvmpipe) draws with. By itself it
// starts one a core, and the kernel now and then leaves one of two waiting
// behind the other on the same core for a tick while the second core idles:
// the frame then takes the time of one core. The threads take a frame's
// tiles from one queue, so with two a core the ones that do run take the
// waiting one's share. The pixels are the same with any number: each tile is
// drawn whole by one thread, in the order of the draws.
#pragma once

// The threads to ask for on a machine where the process may run on `cores`
// processors; 0 to leave the rasteriser's own choice (one core: no second
// to idle; many: enough threads already).
int SoftwareRasteriserThreads(int cores);

// Asks for them through the rasteriser's variable (LP_NUM_THREADS), before
// any OpenGL starts and before other threads read the environment; one the
// player set is kept. Linux only: elsewhere nothing.
void ChooseSoftwareRasteriserThreads();
