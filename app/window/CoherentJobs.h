#pragma once
// The coherent receiver's long steps besides its run, each on a thread of
// its own while the window goes on showing itself (AwaitJob): reading a
// recording and estimating its signal. Nothing comes back when the host
// asked to stop meanwhile (the window is closing); what the step threw is
// thrown on.

#include <optional>

#include "app/TRunHost.h"
#include "audio/TAudioReader.h"
#include "coherent/CoherentReceiver.h"

// The whole recording as the coherent receiver takes it; I/Q faster than
// it takes is refused (EWindowError).
std::optional<coherent::TRecording> ReadInBackground(TAudioReader& reader, TRunHost& host);

// The estimate without hints; the host's progress goes from 0 to 100 as it
// is made.
std::optional<coherent::TEstimate> EstimateInBackground(const coherent::TRecording& recording, TRunHost& host);
