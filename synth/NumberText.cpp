/*
 * Compares the value with its floor to choose between whole-number and ten-digit printing.
 */
#include "NumberText.h"

#include <cmath>
#include <cstdio>

std::string NumberText(double v) {
  char text[64];
  if (v == std::floor(v) && std::abs(v) < 1e15)
    std::snprintf(text, sizeof text, "%.0f", v);
  else
    std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}
