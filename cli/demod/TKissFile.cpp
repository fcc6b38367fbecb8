/*
 * Collects each file's frames as KISS bytes and writes them in one go, holding back a write
 * failure until Commit.
 */
#include "TKissFile.h"

#include "frames/Kiss.h"

TKissFile::TKissFile(const std::string& path) : Out_(path) {}

void TKissFile::Add(const TFrameOutcome& outcome) {
  if (WriteErrno_ != 0) return;  // the file is lost already; Commit reports why
  Bytes_.clear();
  for (const TTimedFrame& f : outcome.Frames) frames::AppendKissFrame(f.Frame.Bytes.data(), f.Frame.Bytes.size(), Bytes_);
  try {
    Out_.Write(Bytes_.data(), Bytes_.size());
  } catch (const TWriteError& e) {
    WriteErrno_ = e.SystemCode();
  }
}

void TKissFile::Commit() {
  // Throwing before Out_.Commit keeps an incomplete output from being committed.
  if (WriteErrno_ != 0) throw TWriteError(Out_.Name(), WriteErrno_);
  Out_.Commit();
}
