#include "TKissFile.h"

#include "frames/Kiss.h"
#include "synth/TOutputFile.h"

void TKissFile::Add(const TFrameOutcome& outcome) {
  for (const TTimedFrame& f : outcome.Frames) frames::AppendKissFrame(f.Frame.Bytes.data(), f.Frame.Bytes.size(), Bytes_);
}

std::string TKissFile::Write() const {
  try {
    TOutputFile file(Path_);
    file.Write(Bytes_.data(), Bytes_.size());
    file.Commit();
  } catch (const TWriteError& e) {
    return std::string("write error: ") + e.what();
  }
  return {};
}
