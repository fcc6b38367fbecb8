/*
 * Gives each receiver's load a serial from one shared counter and compares the two to tell which
 * receiver is behind. Opening or reading a recording raises a serial; the turn methods bring the
 * newer load across and level the serials, so repeating a turn does not convert or load the same
 * recording again.
 */
#include "TReceiverRecordings.h"

#include <algorithm>
#include <cstdint>
#include <utility>

coherent::TRecording ClassicAsCoherent(const TMainState& state) {
  coherent::TRecording recording;
  recording.SampleRate = state.SampleRate;
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
  const auto count = static_cast<std::size_t>(std::max<std::int32_t>(0, state.SampleCount));
  recording.Real.resize(std::min(count, state.Samples.size()));
  // A sample of 16384 becomes 0.5, and -32768 becomes -1.0.
  for (std::size_t i = 0; i < recording.Real.size(); ++i)
    recording.Real[i] = static_cast<float>(state.Samples[i]) * 0x1p-15f;
  return recording;
}

TLoadOutcome TReceiverRecordings::OpenClassic(TMainState& state, const std::string& path) {
  const TLoadOutcome outcome = OpenRecording(state, path);
  if (outcome == TLoadOutcome::Accepted)
    ClassicAccepted(path);
  else
    ClassicRefused(path);
  return outcome;
}

void TReceiverRecordings::ClassicAccepted(const std::string& path) {
  Classic_ = TLoad{path, ++Serials_};
  // An older refusal must not outlive this choice, or CoherentTurn would return that file instead
  // of taking these samples.
  ClassicRefused_.clear();
}

void TReceiverRecordings::ClassicRefused(const std::string& path) { ClassicRefused_ = path; }

void TReceiverRecordings::CoherentRead(coherent::TRecording recording, const std::string& path) {
  Coherent_ = std::move(recording);
  CoherentLoad_ = TLoad{path, ++Serials_};
}

std::optional<std::string> TReceiverRecordings::CoherentTurn(const TMainState& state) {
  if (!ClassicRefused_.empty()) return std::exchange(ClassicRefused_, {});
  if (Classic_.Serial > CoherentLoad_.Serial && !Classic_.File.empty()) {
    Coherent_ = ClassicAsCoherent(state);
    // The serial is copied too, so ClassicTurn sees equal numbers and does not load its own file
    // back.
    CoherentLoad_ = Classic_;
  }
  return std::nullopt;
}

std::optional<TLoadOutcome> TReceiverRecordings::ClassicTurn(TMainState& state) {
  if (CoherentLoad_.Serial <= Classic_.Serial) return std::nullopt;
  Classic_.Serial = CoherentLoad_.Serial;  // asked once, whatever comes of it
  // Loading into a local leaves state and Classic_.File as they were on refusal.
  TRecording recording;
  if (LoadRecording(CoherentLoad_.File, recording) == TLoadOutcome::Refused) return TLoadOutcome::Refused;
  const std::string fileName = state.FileName;
  const std::string lastDir = state.LastDir;
  TakeRecording(state, CoherentLoad_.File, recording);
  state.FileName = fileName;
  state.LastDir = lastDir;
  Classic_.File = CoherentLoad_.File;
  return TLoadOutcome::Accepted;
}

const std::string& TReceiverRecordings::File() const noexcept {
  return Receiver_ == TReceiverChoice::Classic ? Classic_.File : CoherentLoad_.File;
}
