#pragma once
// Which recording each of the two receivers runs on, and which receiver is
// chosen. The classic receiver's samples are those its loader put into the
// program's state (TMainState); the coherent receiver's are kept here.
// Every recording taken in is numbered, so the later of the two is the one
// the user chose last, and a receiver chosen afterwards takes that one over
// where it can:
// - the coherent receiver takes the classic one's samples as they are, or
//   reads the file the classic loader refused last (the user most likely
//   chose this receiver for it);
// - the classic receiver is offered the coherent one's file once, and takes
//   it when its loader accepts the file.
// Nothing here reads a file: the caller loads and reads, and reports here.

#include <optional>
#include <string>

#include "app/TMainState.h"
#include "app/TReceiverChoice.h"
#include "coherent/CoherentTypes.h"

// The classic receiver's samples as the coherent receiver takes them: full
// scale 1.0, as the recording reader gives a 16-bit file (exactly).
coherent::TRecording ClassicAsCoherent(const TMainState& state);

class TReceiverRecordings {
 public:
  TReceiverChoice Receiver() const noexcept { return Receiver_; }
  void Choose(TReceiverChoice receiver) noexcept { Receiver_ = receiver; }

  // What the user chose and what came of it: the classic loader accepted
  // path (its samples are in the state now) or refused it; the coherent
  // receiver read recording from path.
  void ClassicAccepted(const std::string& path);
  void ClassicRefused(const std::string& path);
  void CoherentRead(coherent::TRecording recording, const std::string& path);

  // The coherent receiver's turn: the file the classic loader refused last,
  // for the caller to read (given once); else none, and the classic
  // receiver's samples in state become the coherent one's when they are
  // the newer.
  std::optional<std::string> CoherentTurn(const TMainState& state);
  // The classic receiver's turn: the coherent receiver's file when it is
  // the newer, for the caller to offer the classic loader (given once);
  // ClassicTook when the loader accepts it.
  std::optional<std::string> ClassicTurn();
  void ClassicTook(const std::string& path) { Classic_.File = path; }

  // The chosen receiver's file (full path; empty: none), and whether it has
  // a recording to run on.
  const std::string& File() const noexcept;
  bool Ready() const noexcept { return !File().empty(); }
  // The coherent receiver's recording (empty before the first).
  const coherent::TRecording& Coherent() const noexcept { return Coherent_; }

 private:
  struct TLoad {
    std::string File;  // full path; empty: none
    int Serial = 0;    // the number it was taken in as, 0 before the first
  };

  TReceiverChoice Receiver_ = TReceiverChoice::Classic;
  TLoad Classic_;                     // the classic receiver's file
  TLoad CoherentLoad_;                // the coherent receiver's file
  coherent::TRecording Coherent_;     // ... and its samples
  std::string ClassicRefused_;        // the file the classic loader refused, when that was the last choice
  int Serials_ = 0;                   // recordings taken in so far
};
