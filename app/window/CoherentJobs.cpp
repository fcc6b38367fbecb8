#include "CoherentJobs.h"

#include <cmath>

#include "AwaitJob.h"
#include "TBackgroundJob.h"
#include "audio/ToCoherent.h"

std::optional<coherent::TRecording> ReadInBackground(TAudioReader& reader, TRunHost& host) {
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
