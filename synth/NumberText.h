#pragma once
// Numbers in messages as a person writes them: 8000, 5925.925926, -0.5;
// whole numbers in full, others to ten significant digits, no exponent
// below 1e15.

#include <string>

std::string NumberText(double v);
