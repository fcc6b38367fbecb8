/*
 * Builds AX.25 UI frames, turns them into the '0'/'1' line digits of a burst, and recovers frames
 * from such digits. Sending adds the CRC, stuffs bits, puts flags around, scrambles if asked and
 * codes the result as level changes; receiving undoes this in reverse order and keeps a frame only
 * if its CRC agrees. Both directions rely on the same CRC, flag and bit order, so a change to one
 * must be matched in the other.
 */
#include "BenchFraming.h"

#include <array>

namespace {

constexpr std::uint8_t kFlag = 0x7E;

// Appends a byte's bits, least significant first.
void PutByte(std::vector<int>& bits, std::uint8_t byte) {
  for (int i = 0; i < 8; ++i) bits.push_back((byte >> i) & 1);
}

void PutAddress(TBenchFrame& frame, std::string_view call, int ssid, bool last) {
  // The shift leaves bit 0 clear, which says more address bytes follow: 'K' (0x4B) goes out as
  // 0x96. Short calls are padded with spaces, long ones cut at six.
  for (std::size_t i = 0; i < 6; ++i) frame.push_back(static_cast<std::uint8_t>((i < call.size() ? call[i] : ' ') << 1));
  // ssid must be 0 to 15, or it runs into the 0x60 bits; ssid 1 in the last address gives 0x63.
  frame.push_back(static_cast<std::uint8_t>(0x60 | (ssid << 1) | (last ? 1 : 0)));
}

}  // namespace

std::uint16_t BenchCrc16(const std::uint8_t* bytes, std::size_t count) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    // 0x8408 is the CCITT polynomial 0x1021 bit-reversed, to suit bits sent least significant
    // first.
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0x8408) : static_cast<std::uint16_t>(crc >> 1);
  }
  return static_cast<std::uint16_t>(~crc);
}

TBenchFrame BenchUiFrame(std::mt19937_64& random, std::size_t length) {
  TBenchFrame frame;
  PutAddress(frame, "KORVAN", 0, false);
  PutAddress(frame, "BENCH", 1, true);
  frame.push_back(0x03);  // UI
  frame.push_back(0xF0);  // no layer 3
  for (std::size_t i = 0; i < length; ++i) frame.push_back(static_cast<std::uint8_t>(random()));
  return frame;
}

std::string BenchBurstDigits(const std::vector<TBenchFrame>& frames, int preamble, int between, int postamble,
                             bool scrambled) {
  std::vector<int> bits;
  auto flags = [&](int n) {
    for (int i = 0; i < n; ++i) PutByte(bits, kFlag);
  };
  flags(preamble);
  for (std::size_t f = 0; f < frames.size(); ++f) {
    if (f > 0) flags(between);
    TBenchFrame body = frames[f];
    const std::uint16_t crc = BenchCrc16(body.data(), body.size());
    body.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    body.push_back(static_cast<std::uint8_t>(crc >> 8));
    // The run of 1s carries over byte boundaries and covers the CRC too; flags bypass it, so only
    // they show six 1s in a row. 0xFF at the start becomes 111110111.
    int ones = 0;
    for (const std::uint8_t byte : body)
      for (int i = 0; i < 8; ++i) {
        const int bit = (byte >> i) & 1;
        bits.push_back(bit);
        ones = bit ? ones + 1 : 0;
        if (ones == 5) bits.push_back(0), ones = 0;
      }
  }
  flags(postamble);
  std::string digits;
  std::uint32_t shift = 0;  // the scrambler's past outputs, newest in bit 0
  int level = 0;
  for (int bit : bits) {
    if (scrambled) {
      // Before the shift, bits 11 and 16 hold the outputs 12 and 17 steps back.
      bit ^= static_cast<int>(((shift >> 11) ^ (shift >> 16)) & 1);
      shift = (shift << 1) | static_cast<std::uint32_t>(bit);
    }
    if (bit == 0) level ^= 1;  // a 0 is a change
    digits.push_back(static_cast<char>('0' + level));
  }
  return digits;
}

std::vector<TBenchFrame> BenchFramesOf(std::string_view digits, bool scrambled) {
  std::vector<TBenchFrame> found;
  std::size_t at = 0;
  while (at < digits.size()) {
    const std::size_t end = std::min(digits.find_first_of(" \n", at), digits.size());
    int previous = -1;
    std::uint32_t shift = 0;   // received bits before descrambling, newest in bit 0
    std::uint8_t recent = 0;   // the last eight descrambled bits, newest in bit 7
    int ones = 0;
    bool inFrame = false;
    std::vector<int> frameBits;
    for (std::size_t i = at; i < end; ++i) {
      const int level = digits[i] == '1';
      // The first digit of a run only sets the reference level and yields no bit; swapping all 0s
      // and 1s therefore changes nothing.
      if (previous < 0) {
        previous = level;
        continue;
      }
      int bit = level == previous ? 1 : 0;
      previous = level;
      if (scrambled) {
        const int in = bit;
        bit ^= static_cast<int>(((shift >> 11) ^ (shift >> 16)) & 1);
        // Keeping the received bit, not the descrambled one, lets the register fill correctly
        // after 17 good bits from any starting point.
        shift = (shift << 1) | static_cast<std::uint32_t>(in);
      }
      recent = static_cast<std::uint8_t>((recent >> 1) | (bit << 7));
      if (recent == kFlag) {
        // The flag's first seven bits went into the frame: drop them.
        if (inFrame && frameBits.size() >= 7) {
          frameBits.resize(frameBits.size() - 7);
          // 18 bytes are two addresses, control, protocol and CRC; back-to-back flags leave 0 bits
          // and fail here.
          if (frameBits.size() % 8 == 0 && frameBits.size() >= 8 * 18) {
            TBenchFrame bytes(frameBits.size() / 8, 0);
            for (std::size_t b = 0; b < frameBits.size(); ++b)
              bytes[b / 8] = static_cast<std::uint8_t>(bytes[b / 8] | (frameBits[b] << (b % 8)));
            if (BenchCrc16(bytes.data(), bytes.size() - 2) ==
                (bytes[bytes.size() - 2] | (bytes[bytes.size() - 1] << 8))) {
              bytes.resize(bytes.size() - 2);
              found.push_back(std::move(bytes));
            }
          }
        }
        // A flag closes one frame and opens the next, so a single flag between frames is enough.
        inFrame = true;
        frameBits.clear();
        ones = 0;
        continue;
      }
      if (!inFrame) continue;
      if (bit) {
        // Six 1s must pass, since a closing flag has them; the seventh drops the frame until the
        // next flag.
        if (++ones > 6) inFrame = false;  // an abort
        frameBits.push_back(1);
      } else {
        if (ones != 5) frameBits.push_back(0);  // a stuffed 0 after five 1s goes
        ones = 0;
      }
    }
    at = end + 1;
  }
  return found;
}
