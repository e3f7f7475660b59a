// kol, the sequencer.
#include "seq/frame/startup.h"

int main(int argc, char** argv) { return seq::frame::run_kol(argc, argv); }
