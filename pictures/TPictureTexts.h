#pragma once
// The words on the pictures, in the command line's language (English) and
// the window's (Russian). UTF-8.

#include <string>

struct TPictureTexts {
  std::string Classic, Coherent;                    // receiver names in titles
  std::string Constellation, Eye, Spectrum, Spectrogram;  // picture names
  std::string Phases;                               // "phases" after the count
  std::string Points;                               // "points" after the count
  std::string Traces;                               // "traces" after the count
  std::string MatchedFilter, ClockView;             // what the eye shows
  std::string InPhase, Quadrature, Envelope;        // eye panels' value names
  std::string TimeSymbols;                          // eye's x axis
  std::string FrequencyHz, TimeS, PowerDb;          // axis names
  std::string Carrier, SymbolRate, Band;            // spectrum marks
  std::string Bursts;                               // before the spectrogram's count of marked spans
  std::string Hz, Baud;                             // units

  static const TPictureTexts& English();
  static const TPictureTexts& Russian();
};
