// MakeComplex and the four-multiplication product CMul.

#include <gtest/gtest.h>

#include "fourier/TComplex.h"

TEST(Complex, MakeComplexTakesRealPartFirst) {
  const TComplex z = MakeComplex(1.5, -2.0);
  EXPECT_EQ(z.Re, 1.5);
  EXPECT_EQ(z.Im, -2.0);
}

TEST(Complex, CMulProductsAreExactAndSymmetric) {
  struct Case {
    TComplex a, b, product;
  };
  const Case cases[] = {
      {{1, 2}, {3, 4}, {-5, 10}},
      {{0, 1}, {0, 1}, {-1, 0}},
      {{0.25, -7.5}, {1, 0}, {0.25, -7.5}},  // times one: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.a.Re << ", " << c.a.Im << ") x (" << c.b.Re
                                    << ", " << c.b.Im << ")");
    const TComplex ab = CMul(c.a, c.b);
    const TComplex ba = CMul(c.b, c.a);
    EXPECT_EQ(ab.Re, c.product.Re);
    EXPECT_EQ(ab.Im, c.product.Im);
    EXPECT_EQ(ba.Re, ab.Re);
    EXPECT_EQ(ba.Im, ab.Im);
    // The operands are values, so storing into one of them is safe.
    TComplex x = c.a;
    x = CMul(x, c.b);
    EXPECT_EQ(x.Re, ab.Re);
    EXPECT_EQ(x.Im, ab.Im);
  }
}
