/*
 * Builds the About text afresh on each call from constants fixed at build time.
 */
#include "AboutText.h"

#include "KorvaneVersion.h"

std::string AboutText() {
  std::string text = std::string("Korvane ") + KorvaneVersionText +
                     "\nДемодулятор сигналов ФМ2, ФМ4 и ФМ8 из записей: классический приёмник\n"
                     "(WAV, моно, 8000 Гц, 16 бит) и когерентный (любая запись, в том числе I/Q)\n\n"
                     "Лицензия: GPL-3.0-or-later\n(GNU GPL версии 3 или любой более поздней)\n";
  // An empty address drops the whole line, label included; the macro itself must still be defined.
  if (*KORVANE_HOMEPAGE_URL != '\0') text += std::string("Проект: ") + KORVANE_HOMEPAGE_URL + "\n";
  text += "Описание: man korvane, man korvane-demod, man korvane-gen";
  return text;
}
