#pragma once
// The two receivers a user chooses between: the classic one (the default,
// a streaming chain over mono 16-bit 8000 Hz WAV files) and the coherent
// one, which sees the whole of any recording the recording reader reads.

enum class TReceiverChoice { Classic, Coherent };
