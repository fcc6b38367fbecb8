#pragma once
// A radio channel between the sender and the recording: the ionospheric
// two-path model of HF links (Watterson, Coggins and Gallager, as the ITU's
// test channels use it), or a fixed echo.
//
// The signal's complex form z(t) (A b(t) exp(j (2 pi (fc + df) t / Fs +
// phi0)), PskGenerator.h) reaches the receiver as
//   y(t) = g1(t) z(t) + g2(t) z(t - d)
// and the recording is Re y (or y itself for complex output) plus the noise.
//   fading (SpreadHz > 0): g1, g2 independent complex Gaussian processes of
//     zero mean whose power spectra are Gaussian, S(f) ~ exp(-f^2 / (2 s^2))
//     with s = SpreadHz / 2 (the spread is two standard deviations, as the
//     ITU states it); mean powers E|g2|^2 / E|g1|^2 = 10^(EchoDb/10) and
//     E|g1|^2 + E|g2|^2 = 1, so the mean received power is the sent one;
//   fixed (SpreadHz = 0): g1, g2 real constants, the echo EchoDb below the
//     first path, scaled so the received signal's mean power is the sent
//     one (with random symbols that includes the two paths' overlap:
//     2 g1 g2 rho(d) cos(2 pi (fc + df) d), rho the pulse's autocorrelation).
// Es/N0 (the noise's level) is thus defined on the mean received power.
//
// Presets (delay, spread; two paths of equal mean power):
//   good 0.5 ms 0.1 Hz, moderate 1 ms 0.5 Hz, poor 2 ms 1 Hz,
//   flutter 0.5 ms 10 Hz; static2: a fixed echo 1 ms late at -3 dB.

#include <optional>
#include <string>
#include <string_view>

struct TChannelSettings {
  double DelayMs = 0.0;   // d, the second path's delay behind the first, ms, 0..20
  double SpreadHz = 0.0;  // Doppler spread of each path (2 s), Hz, 0..50; 0 for fixed paths
  double EchoDb = 0.0;    // second path's mean power over the first's, dB, -40..0
};

inline constexpr double kMaxChannelDelayMs = 20.0;
inline constexpr double kMaxChannelSpreadHz = 50.0;

// The named channel, or nullopt for a name not among the presets.
std::optional<TChannelSettings> ChannelPreset(std::string_view name);

// One line per preset, as --help shows them.
std::string ChannelPresetList();

// Throws std::invalid_argument for a delay, spread or echo outside its range.
void CheckChannelSettings(const TChannelSettings& settings);
