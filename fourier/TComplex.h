#pragma once
// Complex values: a plain pair of doubles and the two operations the
// receiver and the transform need.

#include <vector>

struct TComplex {
  double Re;  // real part
  double Im;  // imaginary part
};

using TArrComplex = std::vector<TComplex>;  // growing it adds (0, 0) values

inline TComplex MakeComplex(double re, double im) noexcept { return TComplex{re, im}; }

// The plain four-multiplication product.
inline TComplex CMul(TComplex a, TComplex b) noexcept {
  return TComplex{a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re};
}
