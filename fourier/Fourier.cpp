// The unit's state and the set-up and release of the transform's tables.

#include "Fourier.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "FFTTables.h"
#include "base/Pi.h"

namespace Fourier {

std::int32_t FFTSize = 0;
std::uint8_t FFTOrder = 0;
std::vector<double> WinTable;

std::vector<std::uint16_t> BitRevTable;
std::vector<std::uint16_t> PairTable;
std::vector<double> TwiddleTable;
TArrComplex WorkArray;
std::vector<std::uint8_t> StageLayoutTable;

namespace {

constexpr std::int32_t kMinSize = 2;      // the smallest transform: one butterfly
constexpr std::int32_t kMaxSize = 65536;  // element indices are 16-bit

// Fills the pair and twiddle tables for N = FFTSize in stage and butterfly
// order. Stage s has P = 2^(s-1) groups of span Q = N / P, each with H = Q / 2
// butterflies pairing j with j + H at the angle (P m) 2 pi / N; the butterfly
// counter k runs on across the groups of a stage.
void FillStageTables() {
  const std::size_t n = static_cast<std::size_t>(FFTSize);
  const std::size_t half = n / 2;
  PairTable.assign((FFTOrder + 1u) * kPairRows * half, 0);
  TwiddleTable.assign((FFTOrder + 1u) * kTwiddleRows * half, 0.0);

  const double delta = static_cast<double>(kTwoPiLong / static_cast<long double>(n));
  for (std::size_t s = 1; s <= FFTOrder; ++s) {
    const std::size_t groups = std::size_t{1} << (s - 1);
    const std::size_t span = n / groups;
    const std::size_t halfSpan = n >> s;
    std::size_t k = 0;
    for (std::size_t g = 0; g < groups; ++g) {
      const std::size_t start = g * span;
      for (std::size_t m = 0; m < halfSpan; ++m) {
        const std::size_t j = start + m;
        const double theta =
            static_cast<double>(static_cast<long double>(groups * m) * delta);
        PairTable[PairIndex(s, 0, k, half)] = static_cast<std::uint16_t>(j);
        PairTable[PairIndex(s, 1, k, half)] = static_cast<std::uint16_t>(j + halfSpan);
        // sin is stored first; the two sums are formed from that stored value
        // so that the three-multiplication butterfly reproduces the rounded
        // sin and cos it stands for.
        const double sinT = static_cast<double>(std::sin(static_cast<long double>(theta)));
        const long double cosT = std::cos(static_cast<long double>(theta));
        TwiddleTable[TwiddleIndex(s, 0, k, half)] = sinT;
        TwiddleTable[TwiddleIndex(s, 1, k, half)] = static_cast<double>(cosT - sinT);
        TwiddleTable[TwiddleIndex(s, 2, k, half)] = static_cast<double>(cosT + sinT);
        ++k;
      }
    }
  }
}

// Finds, for each stage of the finished pair table, the pattern the
// transform can use to load neighbouring elements together (FFTTables.h).
void FillStageLayouts() {
  const std::size_t half = static_cast<std::size_t>(FFTSize) / 2;
  StageLayoutTable.assign(FFTOrder + 1u, kScattered);
  for (std::size_t s = 1; s <= FFTOrder; ++s) {
    const std::uint16_t* first = PairTable.data() + PairIndex(s, 0, 0, half);
    const std::uint16_t* second = PairTable.data() + PairIndex(s, 1, 0, half);
    bool runsOfTwo = half % 2 == 0;
    bool runsOfFour = half % 4 == 0;
    for (std::size_t k = 0; k < half; ++k) {
      // Butterfly k against the one that starts its run of four or of two.
      const std::size_t q = k % 4;
      if (first[k] != first[k - q] + q || second[k] != second[k - q] + q) runsOfFour = false;
      if (k % 2 == 1 && (first[k] != first[k - 1] + 1 || second[k] != second[k - 1] + 1)) {
        runsOfTwo = false;
      }
    }
    // Only the last stage stores through BitRevTable, so only there does
    // the second pattern count.
    bool pairedAcross = s == FFTOrder && half % 2 == 0;
    for (std::size_t k = 0; pairedAcross && k < half / 2; ++k) {
      const std::size_t j = k + half / 2;
      pairedAcross = second[k] == first[k] + 1 && second[j] == first[j] + 1 &&
                     BitRevTable[first[j]] == BitRevTable[first[k]] + 1 &&
                     BitRevTable[second[j]] == BitRevTable[second[k]] + 1;
    }
    if (runsOfFour) {
      StageLayoutTable[s] = kRunsOfFour;
    } else if (runsOfTwo) {
      StageLayoutTable[s] = kRunsOfTwo;
    } else if (pairedAcross) {
      StageLayoutTable[s] = kNeighboursPairedAcross;
    }
  }
}

}  // namespace

void InitFFT(std::int32_t n, int winType) {
  // Checked before anything changes, so a refused length leaves the unit as
  // it was. Other lengths would give tables that describe no transform.
  if (n < kMinSize || n > kMaxSize || !std::has_single_bit(static_cast<std::uint32_t>(n))) {
    throw std::invalid_argument("FFT length " + std::to_string(n) +
                                " is not a power of two from 2 to 65536");
  }
  FFTSize = n;
  WinTable.resize(static_cast<std::size_t>(n));
  WorkArray.resize(static_cast<std::size_t>(n));
  MakeWindow(static_cast<std::uint8_t>(winType));
  // log2 N; for a power of two this is exact, no rounding needed.
  FFTOrder = static_cast<std::uint8_t>(std::countr_zero(static_cast<std::uint32_t>(n)));
  BitRevTable.resize(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    BitRevTable[static_cast<std::size_t>(i)] = BitReverse(static_cast<std::uint16_t>(i));
  }
  FillStageTables();
  FillStageLayouts();
}

std::uint16_t BitReverse(std::uint16_t i) noexcept {
  std::uint16_t result = 0;
  for (unsigned b = 0; b < FFTOrder && b < 16; ++b) {
    result = static_cast<std::uint16_t>((result << 1) | ((i >> b) & 1u));
  }
  return result;
}

void DoneFFT() {
  // The window and the work array stay, and so do FFTSize and FFTOrder.
  BitRevTable.clear();
  BitRevTable.shrink_to_fit();
  PairTable.clear();
  PairTable.shrink_to_fit();
  TwiddleTable.clear();
  TwiddleTable.shrink_to_fit();
  StageLayoutTable.clear();
  StageLayoutTable.shrink_to_fit();
}

}  // namespace Fourier
