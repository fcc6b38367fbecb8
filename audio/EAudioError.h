#pragma once
// A recording the reader will not take, said in plain words for the user:
// "FILE: reason", e.g. "take.wav: 3 channels; choose one with --channel".
// The reader never guesses: a file it cannot read exactly as the user asked
// is refused with one of these.

#include <stdexcept>
#include <string>

class EAudioError : public std::runtime_error {
 public:
  EAudioError(const std::string& name, const std::string& reason, int systemCode = 0)
      : std::runtime_error(name + ": " + reason), Name_(name), Reason_(reason), SystemCode_(systemCode) {}
  const std::string& Name() const noexcept { return Name_; }      // the file as the user named it
  const std::string& Reason() const noexcept { return Reason_; }  // the text after "FILE: "
  int SystemCode() const noexcept { return SystemCode_; }         // errno where the system failed, else 0

 private:
  std::string Name_;
  std::string Reason_;
  int SystemCode_;
};
