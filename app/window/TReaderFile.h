#pragma once
// A recording opened for the recording reader the way the window opens
// files: read-only and without ever waiting. Opening a FIFO would wait for a
// writer and hold the window, so the file is opened non-blocking and
// anything but a regular file or a folder is refused before a byte is read;
// the reader then reads through that descriptor, so the file checked is the
// file read. A SigMF recording's two files are both opened so.

#include <memory>
#include <string>

#include "audio/TAudioReader.h"
#include "audio/TReadOptions.h"

class TReaderFile {
 public:
  // Throws ENotRegularFile (app/RecordingLoader.h) for a FIFO, a device or
  // a socket; EAudioError for a file that cannot be opened or read (a folder
  // too), and as the reader does.
  TReaderFile(const std::string& path, const TReadOptions& options);
  ~TReaderFile();
  TReaderFile(const TReaderFile&) = delete;
  TReaderFile& operator=(const TReaderFile&) = delete;

  TAudioReader& Reader() noexcept { return *Reader_; }

 private:
  int Fd_ = -1;                          // the samples' file, open while the reader lives
  std::unique_ptr<TAudioReader> Reader_;  // reads through Fd_
};
