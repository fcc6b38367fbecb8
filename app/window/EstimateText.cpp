/*
 * Turns the receivers' numbers into the Russian memo lines and into the text of the input fields.
 * Nearly all numbers pass through FieldNumber, which rounds and trims them, so a carrier or rate
 * reads the same in a field and in the memo. Nothing here keeps state; each line is built from its
 * arguments alone.
 */
#include "EstimateText.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

std::string FieldNumber(double value, int decimals) {
  // to_chars never consults the locale: the point stays a point.
  char buffer[64];
  // Fixed notation writes every integer digit, so a value such as 1e70 overruns the 64 characters
  // and ends in the exception below.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) throw std::invalid_argument("the number does not fit the field");
  std::string text(buffer, end);
  // Zeros are trimmed only after a point: with decimals 0 the text "2000" has none and would
  // otherwise shrink to "2". With one decimal, 1800.04 becomes "1800.0", then "1800.", then
  // "1800".
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  // A small negative value rounds to minus zero: -0.04 with one decimal gives "-0.0", trimmed to
  // "-0".
  if (text == "-0") text = "0";
  return text;
}

std::string CarrierField(double hz) { return FieldNumber(hz, 1); }

std::string RateField(double baud) { return FieldNumber(baud, 2); }

int ModulIndexOfPhases(int phases) {
  switch (phases) {
    case 2: return 0;
    case 4: return 1;
    case 8: return 2;
    default: throw std::invalid_argument("phases must be 2, 4 or 8, got " + std::to_string(phases));
  }
}

std::string EstimateLine(const coherent::TEstimate& e) {
  const coherent::TSignalParams& p = e.Params;
  const auto share = [](double confidence) { return FieldNumber(confidence, 2); };
  std::string pulse = p.Pulse == coherent::TPulse::Rect ? "прямоугольный" : "RRC " + FieldNumber(p.Rolloff, 2);
  return "Оценка: несущая " + CarrierField(p.CarrierHz) + " Гц, скорость " + RateField(p.SymbolRate) + " Бод, ФМ" +
         std::to_string(p.Phases) + ", импульс " + pulse + ", Es/N0 " + FieldNumber(e.EsN0dB, 1) +
         " дБ; достоверность " + share(e.Confidence) + " (несущая " + share(e.CarrierConfidence) + ", скорость " +
         share(e.RateConfidence) + ", фазы " + share(e.PhasesConfidence) + ", импульс " + share(e.PulseConfidence) +
         ")";
}

std::string BurstLine(const coherent::TBurstResult& b, int index) {
  std::string line = "Пачка " + std::to_string(index) + ": " + FieldNumber(b.StartS, 2) + "-" + FieldNumber(b.EndS, 2) +
                     " с, несущая " + CarrierField(b.Params.CarrierHz) + " Гц";
  // Tested before rounding, so a sweep of 0.04 is still reported, as 0.
  if (b.Params.SweepHzPerS != 0.0) line += ", уход " + FieldNumber(b.Params.SweepHzPerS, 1) + " Гц/с";
  return line + ", скорость " + RateField(b.Params.SymbolRate) + " Бод, Es/N0 " + FieldNumber(b.EsN0dB, 1) + " дБ";
}

std::string ClassicFitLine(const TClassicFit& fit, double sampleRate) {
  std::string line = "Классический приёмник: полоса фильтра " + FieldNumber(fit.BandHz, 0) + " Гц, АПЧ ";
  if (fit.Tracking) return line + "включена";
  // The limit is computed again here, so sampleRate must be the one the fit was made for.
  return line + "выключена: ниже " + FieldNumber(SlowestTrackedRate(sampleRate), 0) +
         " Бод петля несущей неустойчива";
}
