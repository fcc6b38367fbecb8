#pragma once
// One run of the generator: makes the job's signal block by block and streams
// it into its format, and the digits into their file, so memory does not
// grow with the length; the digits' companion (the frames or text they
// carry) is written beside them. Each output appears only once it is
// complete, and none is committed before all are written.

#include "TGenJob.h"

// Throws TWriteError when an output cannot be written.
void RunGenJob(const TGenJob& job);
