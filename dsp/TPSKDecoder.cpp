/*
 * Copies the constellation and prepares each point's angle and radius, so Decode needs an
 * arctangent only for the sample.
 */
#include "TPSKDecoder.h"

#include <cmath>
#include <stdexcept>
#include <string>

TPSKDecoder::TPSKDecoder(std::span<const TPSKPoint> Points, int Count) : Count_(Count) {
  // An empty table fails for every Count, so Decode can read point 0 unchecked.
  if (Count < 1 || static_cast<std::size_t>(Count) > Points.size())
    throw std::invalid_argument("TPSKDecoder: Count must be 1 to " +
                                std::to_string(Points.size()) + " (the points given), got " +
                                std::to_string(Count));
  Points_.assign(Points.begin(), Points.begin() + Count);
  for (const TPSKPoint& p : Points_) {
    const double px = p.X;
    const double py = p.Y;
    // For (0, -100) atan2 gives -pi/2, stored as 3 pi/2 to match the range of Decode's sample
    // angle.
    PointAngles_.push_back(PositiveAngle(std::atan2(py, px)));
    PointRadii_.push_back(std::sqrt(px * px + py * py));
  }
}
