// Orvane: the console runs the app on the simulated Mac.
#include "console/program.h"

int main(int argc, char** argv) { return orvane::console::run(argc, argv, ORVANE_SOURCE_DIR); }
