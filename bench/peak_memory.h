#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

namespace bookloom {

struct ChildCost {
    double peak_mb = 0;  // peak resident memory
    double cpu_s = 0;    // user and system CPU time
};

// What running `work` once in a child process of its own costs, so nothing the benchmark itself
// holds counts.
template <typename Work>
ChildCost child_cost(Work&& work) {
    const pid_t child = fork();
    if (child == 0) {
        std::forward<Work>(work)();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return {static_cast<double>(usage.ru_maxrss) / 1024.0,
            seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// Peak resident memory, in MB, of running `work` once in a child process of its own, so nothing
// the benchmark itself holds counts.
template <typename Work>
double peak_memory_mb(Work&& work) {
    return child_cost(std::forward<Work>(work)).peak_mb;
}

}  // namespace bookloom
