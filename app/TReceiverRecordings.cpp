#include "TReceiverRecordings.h"

#include <algorithm>
#include <cstdint>
#include <utility>

coherent::TRecording ClassicAsCoherent(const TMainState& state) {
  coherent::TRecording recording;
  recording.SampleRate = state.SampleRate;
  const auto count = static_cast<std::size_t>(std::max<std::int32_t>(0, state.SampleCount));
  recording.Real.resize(std::min(count, state.Samples.size()));
  for (std::size_t i = 0; i < recording.Real.size(); ++i)
    recording.Real[i] = static_cast<float>(state.Samples[i]) * 0x1p-15f;
  return recording;
}

void TReceiverRecordings::ClassicAccepted(const std::string& path) {
  Classic_ = TLoad{path, ++Serials_};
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
    CoherentLoad_ = Classic_;
  }
  return std::nullopt;
}

std::optional<std::string> TReceiverRecordings::ClassicTurn() {
  if (CoherentLoad_.Serial <= Classic_.Serial) return std::nullopt;
  Classic_.Serial = CoherentLoad_.Serial;
  return CoherentLoad_.File;
}

const std::string& TReceiverRecordings::File() const noexcept {
  return Receiver_ == TReceiverChoice::Classic ? Classic_.File : CoherentLoad_.File;
}
