#pragma once
// The benchmarks' own option "--employees N", taken out of the command line before
// the rest goes to the benchmark library.
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {

// Returns the arguments without "--employees N"; sets employees when it is given.
inline std::vector<char *> takeEmployeesOption(int argc, char **argv, int &employees)
{
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--employees") == 0 && i + 1 < argc)
            employees = std::atoi(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    return rest;
}

} // namespace bench
