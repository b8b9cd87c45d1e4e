// What the host of a virtual machine took from our processors: on a shared
// machine, timings taken while it took more than a few per cent say more
// about the host than about the game.
#pragma once

#include <cstdio>

#ifdef __linux__
#include <sched.h>
#endif

// Jiffies of the processors this process may run on, from /proc/stat: all
// of them, and those the host gave to other guests (steal). None where there
// is no such file.
struct Jiffies {
    unsigned long long total = 0, stolen = 0;
};

inline Jiffies OurProcessors() {
    Jiffies j;
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return j;
    std::FILE* stat = std::fopen("/proc/stat", "r");
    if (!stat)
        return j;
    char line[512];
    while (std::fgets(line, sizeof line, stat)) {
        int cpu = -1;
        unsigned long long v[8] = {};
        if (std::sscanf(line, "cpu%d %llu %llu %llu %llu %llu %llu %llu %llu", &cpu, &v[0], &v[1],
                        &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]) < 9 ||
            cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed))
            continue;
        for (unsigned long long x : v)
            j.total += x;
        j.stolen += v[7];
    }
    std::fclose(stat);
#endif
    return j;
}

// The per cent of our processors' time the host took between two readings;
// negative where nothing could be read.
inline double StolenPercent(const Jiffies& before, const Jiffies& after) {
    if (after.total <= before.total)
        return -1;
    return 100.0 * static_cast<double>(after.stolen - before.stolen) /
           static_cast<double>(after.total - before.total);
}
