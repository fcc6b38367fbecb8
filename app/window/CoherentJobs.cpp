#include "CoherentJobs.h"

#include <cmath>
#include <string>

#include "AwaitJob.h"
#include "TBackgroundJob.h"
#include "WindowErrorText.h"
#include "base/SampleRates.h"
#include "audio/ToCoherent.h"

std::optional<coherent::TRecording> ReadInBackground(TAudioReader& reader, TRunHost& host) {
  // The window shows and takes frequencies of the recording itself; I/Q
  // faster than the receiver takes would reach it only through the
  // decimating front end, in that front end's terms: korvane-demod reads it.
  if (reader.SampleRate() > MaxSampleRate)
    throw EWindowError(reader.Name() + ": частота дискретизации " + std::to_string(std::lround(reader.SampleRate())) +
                       " Гц выше 192000 Гц, которые берёт окно; такую запись I/Q декодирует korvane-demod");
  coherent::TRecording recording;
  TBackgroundJob job([&](const TBackgroundJob::TReport&) { recording = ReadCoherentRecording(reader); });
  if (AwaitJob(job, host, {})) return std::nullopt;
  return recording;
}

std::optional<coherent::TEstimate> EstimateInBackground(const coherent::TRecording& recording, TRunHost& host) {
  host.SetProgress(0);
  coherent::TEstimate estimate;
  TBackgroundJob job([&](const TBackgroundJob::TReport& report) {
    estimate = coherent::EstimateSignal(recording, coherent::THints{}, nullptr, report);
  });
  const auto frame = [&host](double progress) { host.SetProgress(static_cast<int>(std::lround(progress * 100.0))); };
  if (AwaitJob(job, host, frame)) return std::nullopt;
  host.SetProgress(100);
  return estimate;
}
