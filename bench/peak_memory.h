#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

namespace bookloom {

// Peak resident memory, in MB, of running `work` once in a child process of its own, so nothing
// the benchmark itself holds counts.
template <typename Work>
double peak_memory_mb(Work&& work) {
    const pid_t child = fork();
    if (child == 0) {
        std::forward<Work>(work)();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace bookloom
