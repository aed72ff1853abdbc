/*
 * Runs the package tool with the process's arguments and standard streams.
 */
#include <iostream>

#include "PakCommands.h"

int main(int argc, char** argv) { return runPak(argc, argv, std::cout, std::cerr); }
