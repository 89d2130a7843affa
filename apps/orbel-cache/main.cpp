/*
 * Passes the arguments after the program name to runCacheTool.
 */
#include <iostream>

#include "apps/orbel-cache/CacheTool.h"

int main(int argc, char** argv) {
    return runCacheTool(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
