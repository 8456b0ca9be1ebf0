#include "race/app_main.h"

#include <cstdio>

int app_main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::fputs("No tracks found\n", stderr);
    return 1;
}
