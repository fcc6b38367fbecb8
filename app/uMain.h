#pragma once
// The application's engine: shared state, loading, the demodulation run and
// its displays. No window code here; the Qt window lives in app/window/.

#include "FloatText.h"
#include "RecordingLoader.h"
#include "TDemodRun.h"
#include "TMainState.h"
#include "TRunDisplays.h"
#include "TRunHost.h"
