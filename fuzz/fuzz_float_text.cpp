// Any text in a number field: StrToFloat returns a finite number or raises
// EConvertError, nothing else, and never reads outside the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/FloatText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const double value = StrToFloat(text);
    if (!std::isfinite(value)) __builtin_trap();
  } catch (const EConvertError&) {
  }
  return 0;
}
