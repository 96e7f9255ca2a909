/*
 * Hands the whole run to runProgram and returns its result as the exit code.
 */
#include "KovarenStartup.h"

int main(int argc, char *argv[])
{
    return kv::app::runProgram(argc, argv);
}
