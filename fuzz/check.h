#pragma once

#include <cstdio>

// A violated property: libFuzzer records the input; the line says which.
inline void check_at(bool holds, int line) {
    if (holds) return;
    std::fprintf(stderr, "property at line %d does not hold\n", line);
    __builtin_trap();
}
#define check(holds) check_at((holds), __LINE__)
