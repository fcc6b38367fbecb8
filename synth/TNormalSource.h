#pragma once
// Standard normal deviates from a seeded std::mt19937_64 by the Box-Muller
// transform, two per pair of uniforms. Our own transform rather than
// std::normal_distribution, whose output differs between standard libraries:
// the same seed must give the same noise everywhere.

#include <cstdint>
#include <random>

class TNormalSource {
 public:
  explicit TNormalSource(std::uint64_t seed) : Engine_(seed) {}

  // The next deviate: mean 0, variance 1.
  double Next();

 private:
  std::mt19937_64 Engine_;
  double Spare_ = 0.0;      // the second deviate of the last pair
  bool HaveSpare_ = false;  // Spare_ not yet handed out
};
