/*
 * Maps datatype names to sample layouts and back, and converts stored bytes to floats. The table
 * kCodings ties a coding to its name and width; Name and SampleTypeFromSigMF both read it, so
 * writing and parsing agree. Decode picks the conversion for the coding and hands it to DecodeAll,
 * which runs it on each value that Load fetches. RawSampleType tries the short names first and
 * leaves the rest to the SigMF parser.
 */
#include "TSampleType.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace {

struct TCodingName {
  TSampleCoding Coding;
  const char* Name;   // SigMF's letters after the leading 'c' or 'r'
  std::size_t Bytes;  // per value
};

// A new coding needs a row here as well as a case in Decode; without the row, Entry falls back to
// the first one and reports the name and width of Float32.
constexpr TCodingName kCodings[] = {
    {TSampleCoding::Float32, "f32", 4}, {TSampleCoding::Float64, "f64", 8}, {TSampleCoding::Int32, "i32", 4},
    {TSampleCoding::Int16, "i16", 2},   {TSampleCoding::Int8, "i8", 1},     {TSampleCoding::UInt32, "u32", 4},
    {TSampleCoding::UInt16, "u16", 2},  {TSampleCoding::UInt8, "u8", 1},
};

const TCodingName& Entry(TSampleCoding coding) noexcept {
  for (const TCodingName& c : kCodings)
    if (c.Coding == coding) return c;
  return kCodings[0];
}

// One stored value as the unsigned integer of its width, in the machine's order.
template <typename U>
U Load(const unsigned char* p, bool swap) noexcept {
  U u;
  // memcpy works at any address, where reading through a cast pointer would need an aligned one.
  std::memcpy(&u, p, sizeof u);
  if (swap) {
    if constexpr (sizeof(U) == 2) u = __builtin_bswap16(u);
    if constexpr (sizeof(U) == 4) u = __builtin_bswap32(u);
    if constexpr (sizeof(U) == 8) u = __builtin_bswap64(u);
  }
  return u;
}

// The loop per coding, so the switch is decided once per block.
template <typename U, typename Convert>
void DecodeAll(const unsigned char* bytes, std::size_t count, float* out, bool swap, Convert convert) noexcept {
  for (std::size_t i = 0; i < count; ++i) out[i] = convert(Load<U>(bytes + i * sizeof(U), swap));
}

}  // namespace

std::size_t TSampleType::ValueBytes() const noexcept { return Entry(Coding).Bytes; }

std::string TSampleType::Name() const {
  std::string name = std::string(Complex ? "c" : "r") + Entry(Coding).Name;
  if (ValueBytes() > 1) name += BigEndian ? "_be" : "_le";
  return name;
}

// Byte order means nothing for one-byte values, so two such types that differ only in BigEndian
// compare equal.
bool operator==(const TSampleType& a, const TSampleType& b) noexcept {
  return a.Complex == b.Complex && a.Coding == b.Coding && (a.ValueBytes() == 1 || a.BigEndian == b.BigEndian);
}

void TSampleType::Decode(const unsigned char* bytes, std::size_t count, float* out) const noexcept {
  // Swapping is needed when the data's order differs from the machine's: big-endian data on a
  // little-endian host gives true != false.
  const bool swap = BigEndian != (std::endian::native == std::endian::big);
  switch (Coding) {
    case TSampleCoding::Float32:
      DecodeAll<std::uint32_t>(bytes, count, out, swap, [](std::uint32_t u) { return std::bit_cast<float>(u); });
      break;
    case TSampleCoding::Float64:
      DecodeAll<std::uint64_t>(bytes, count, out, swap,
                               [](std::uint64_t u) { return static_cast<float>(std::bit_cast<double>(u)); });
      break;
    case TSampleCoding::Int32:
      DecodeAll<std::uint32_t>(bytes, count, out, swap, [](std::uint32_t u) {
        return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(u)) * 0x1p-31);
      });
      break;
    case TSampleCoding::Int16:
      DecodeAll<std::uint16_t>(bytes, count, out, swap, [](std::uint16_t u) {
        // -32768 becomes exactly -1.0, while 32767 becomes about 0.99997, just short of full
        // scale.
        return static_cast<float>(static_cast<std::int16_t>(u)) * 0x1p-15f;
      });
      break;
    case TSampleCoding::Int8:
      DecodeAll<std::uint8_t>(bytes, count, out, false,
                              [](std::uint8_t u) { return static_cast<float>(static_cast<std::int8_t>(u)) * 0x1p-7f; });
      break;
    case TSampleCoding::UInt32:
      DecodeAll<std::uint32_t>(bytes, count, out, swap, [](std::uint32_t u) {
        // The subtraction needs double: as a float, 0x80000001 would round to 2^31 and come out as
        // 0 instead of 2^-31.
        return static_cast<float>((static_cast<double>(u) - 0x1p31) * 0x1p-31);
      });
      break;
    case TSampleCoding::UInt16:
      DecodeAll<std::uint16_t>(bytes, count, out, swap,
                               [](std::uint16_t u) { return (static_cast<float>(u) - 32768.0f) * 0x1p-15f; });
      break;
    case TSampleCoding::UInt8:
      DecodeAll<std::uint8_t>(bytes, count, out, false,
                              [](std::uint8_t u) { return (static_cast<float>(u) - 128.0f) * 0x1p-7f; });
      break;
  }
}

std::optional<TSampleType> SampleTypeFromSigMF(std::string_view datatype) {
  // The length test comes first, so an empty view is refused before datatype[0] is read.
  if (datatype.size() < 3 || (datatype[0] != 'c' && datatype[0] != 'r')) return std::nullopt;
  TSampleType type;
  type.Complex = datatype[0] == 'c';
  datatype.remove_prefix(1);
  for (const TCodingName& c : kCodings) {
    const std::string_view name = c.Name;
    // No name in the table is the beginning of another, so the first match is the only candidate
    // and a wrong ending can be refused at once.
    if (datatype.substr(0, name.size()) != name) continue;
    const std::string_view order = datatype.substr(name.size());
    type.Coding = c.Coding;
    if (c.Bytes == 1) {
      if (!order.empty()) return std::nullopt;
    } else if (order == "_le" || order == "_be") {
      type.BigEndian = order == "_be";
    } else {
      return std::nullopt;
    }
    return type;
  }
  return std::nullopt;
}

std::optional<TSampleType> RawSampleTypeOfPath(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // tolower is undefined for negative values other than EOF, which a plain char could yield for
  // non-ASCII bytes; hence the unsigned char parameter.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext != ".cf32" && ext != ".cs16" && ext != ".cu8") return std::nullopt;
  return RawSampleType(ext.substr(1));
}

std::optional<TSampleType> RawSampleType(std::string_view name) {
  // These names have to be settled before the parser sees them: it would refuse "cf32" for its
  // missing byte order and "cs16" because its table spells signed integers with an i.
  if (name == "cf32") return TSampleType{true, TSampleCoding::Float32, false};
  if (name == "cs16") return TSampleType{true, TSampleCoding::Int16, false};
  if (name == "cu8") return TSampleType{true, TSampleCoding::UInt8, false};
  if (name == "cs8") return TSampleType{true, TSampleCoding::Int8, false};
  return SampleTypeFromSigMF(name);
}
