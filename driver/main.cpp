// The program takes no arguments and reads no environment.
#include "driver/run.h"

int main() { driver::RunProgram(); }
