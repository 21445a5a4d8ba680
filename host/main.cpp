#include "core/start.h"

// The program's configuration is fixed when it is built; the command line
// only carries requests to the running application (--export, --restore).
int main(int argc, char** argv) { return dayloft::run(argc, argv); }
