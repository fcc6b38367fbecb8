/*
 * Holds one complete set of picture texts per language, each built on first use and shared by
 * reference from then on.
 */
#include "TPictureTexts.h"

const TPictureTexts& TPictureTexts::English() {
  // The strings fill the fields by position and share one type, so a field added or moved in the
  // struct must be matched here and in the Russian set; the compiler will not notice swapped
  // texts.
  static const TPictureTexts texts{
      "classic receiver", "coherent receiver",
      "Constellation", "Eye", "Spectrum", "Spectrogram",
      "phases", "points", "traces",
      "matched filter output over two symbols", "clock's view: the envelope around each strobe",
      "I", "Q", "envelope / mean",
      "time, symbols",
      "frequency, Hz", "time, s", "power, dB",
      "carrier", "symbol rate", "band",
      "bursts marked",
      "Hz", "Bd"};
  return texts;
}

const TPictureTexts& TPictureTexts::Russian() {
  static const TPictureTexts texts{
      "классический приёмник", "когерентный приёмник",
      "Созвездие", "Глазковая диаграмма", "Спектр", "Спектрограмма",
      "фаз", "точек", "следов",
      "выход согласованного фильтра на двух символах", "взгляд тактовой синхронизации: огибающая у стробов",
      "I", "Q", "огибающая / среднее",
      "время, символы",
      "частота, Гц", "время, с", "мощность, дБ",
      "несущая", "скорость", "полоса",
      "отмечено пакетов",
      "Гц", "Бод"};
  return texts;
}
