#pragma once
// One run of the generator: makes the job's signal block by block and streams
// it into its format, and the digits into their file, so memory does not
// grow with the length. Each output appears only once it is complete, and
// neither is committed before both are written.

#include "TGenJob.h"

// Throws TWriteError when an output cannot be written.
void RunGenJob(const TGenJob& job);
