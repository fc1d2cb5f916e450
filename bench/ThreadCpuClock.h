#pragma once

#include <ctime>

/** CPU time of this thread in seconds: the figure for one core, whatever else the machine
    is doing. */
inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return double (t.tv_sec) + double (t.tv_nsec) * 1e-9;
}
