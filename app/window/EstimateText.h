#pragma once
// The coherent receiver's estimate in the window's words: the numbers its
// fields take and the memo line that reports it.

#include <string>

#include "app/ClassicFit.h"
#include "coherent/CoherentTypes.h"

// value with at most decimals digits after the point, trailing zeros and a
// trailing point left out, always with a point: 1800, 1800.5, -312.25. The
// fields read it back exactly as written.
std::string FieldNumber(double value, int decimals);

// The carrier and symbol rate as the fields show them: 0.1 Hz and 0.01 Bd.
std::string CarrierField(double hz);
std::string RateField(double baud);

// cbModul's index for 2, 4 or 8 phases: 0, 1, 2.
int ModulIndexOfPhases(int phases);

// "Оценка: несущая 1800.2 Гц, скорость 200 Бод, ФМ4, импульс RRC 0.35,
// Es/N0 19.8 дБ; достоверность 0.93 (несущая 0.99, скорость 0.98, фазы
// 0.93, импульс 0.97)".
std::string EstimateLine(const coherent::TEstimate& estimate);

// One transmission of a recording cut into them: "Пачка 2: 4.21-7.35 с,
// несущая 1503.4 Гц, уход 38.5 Гц/с, скорость 1200.4 Бод, Es/N0 11.2 дБ"
// (index from 1; the sweep only where there is one).
std::string BurstLine(const coherent::TBurstResult& burst, int index);

// The classic receiver's settings for it (FitClassic) as the memo says
// them: "Классический приёмник: полоса фильтра 2000 Гц, АПЧ включена"; with
// tracking off, why ("... АПЧ выключена: ниже 172 Бод петля несущей
// неустойчива").
std::string ClassicFitLine(const TClassicFit& fit, double sampleRate);
