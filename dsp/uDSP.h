#pragma once
// The receiver's signal-processing blocks: include this to get all of them.

#include "EMathError.h"
#include "TAru.h"
#include "TFIRFilter.h"
#include "TGenPila.h"
#include "TGenSinCosUpr.h"
#include "THilbert.h"
#include "TIIRFilter1.h"
#include "TIirLPF.h"
#include "TLPFPor1.h"
#include "TPSKDecoder.h"
#include "TSCicleBuf.h"
#include "TTaktSync.h"
