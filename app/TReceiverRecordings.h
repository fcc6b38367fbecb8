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
// The classic loader runs from here; the coherent receiver's recording is
// read by the caller (it asks the user how, and takes its time), and
// reported here.

#include <optional>
#include <string>

#include "app/RecordingLoader.h"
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

  // The user chose path for the classic receiver: OpenRecording into state
  // (FileName and LastDir follow the choice whatever the outcome). Throws
  // as OpenRecording does.
  TLoadOutcome OpenClassic(TMainState& state, const std::string& path);
  // What came of a choice made elsewhere: the classic loader accepted path
  // (its samples in the state) or refused it; the coherent receiver read
  // recording from path.
  void ClassicAccepted(const std::string& path);
  void ClassicRefused(const std::string& path);
  void CoherentRead(coherent::TRecording recording, const std::string& path);

  // The coherent receiver's turn: the file the classic loader refused last,
  // for the caller to read (given once); else none, and the classic
  // receiver's samples in state become the coherent one's when they are
  // the newer.
  std::optional<std::string> CoherentTurn(const TMainState& state);
  // The classic receiver's turn: when the coherent receiver's file is the
  // newer, the classic loader reads it into state (once; the state's
  // FileName and LastDir stay the user's own) and the outcome comes back;
  // none when there is nothing to take. Throws as LoadRecording does.
  std::optional<TLoadOutcome> ClassicTurn(TMainState& state);

  // The chosen receiver's file (full path; empty: none), and whether it has
  // a recording to run on.
  const std::string& File() const noexcept;
  bool Ready() const noexcept { return !File().empty(); }
  // The coherent receiver's recording (empty before the first) and file.
  const coherent::TRecording& Coherent() const noexcept { return Coherent_; }
  const std::string& CoherentFile() const noexcept { return CoherentLoad_.File; }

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
