#include "core/start.h"

// The command line is deliberately not passed on: the program's configuration
// is fixed when it is built, and extra arguments change nothing.
int main() { return dayloft::run(); }
