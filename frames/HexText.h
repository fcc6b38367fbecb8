#pragma once
// Bytes as lower-case hexadecimal, two digits a byte, no separators: the
// form frames are printed and compared in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace frames {

std::string HexText(const std::uint8_t* bytes, std::size_t size);

inline std::string HexText(const std::vector<std::uint8_t>& bytes) { return HexText(bytes.data(), bytes.size()); }

}  // namespace frames
