#include "ToCoherent.h"

#include "ReadAll.h"

coherent::TRecording ReadCoherentRecording(TAudioReader& reader) {
  coherent::TRecording recording;
  recording.SampleRate = reader.SampleRate();
  recording.Complex = reader.Complex();
  if (reader.Complex())
    ReadAll(reader, recording.Iq);
  else
    ReadAll(reader, recording.Real);
  return recording;
}

coherent::TRecording ReadCoherentRecording(const std::string& path, const TReadOptions& options) {
  TAudioReader reader(path, options);
  return ReadCoherentRecording(reader);
}
