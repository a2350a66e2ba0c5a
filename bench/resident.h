#pragma once
// The process's resident size, for the benchmarks' memory figures.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>

namespace resident {

// A figure of /proc/self/status in kB ("VmRSS:" the present size, "VmHWM:" the peak).
inline long statusKb(const char *key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

// The kernel's high-water mark of the resident size starts again from the present size.
inline void resetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace resident
