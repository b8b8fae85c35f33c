#pragma once
#include "core/current_shape.h"

#include <string>

namespace lumetra::test {

// Both eyes a circle of radiusMm (1000 points), as the trace chain leaves it.
CurrentShape CircleShape(double radiusMm, double dbl);
// Both eyes a circle of radiusMm whose centre lies (dx, dy) mm from the
// polar origin: an origin that is not the box centre.
CurrentShape OffCentreShape(double radiusMm, double dx, double dy, double dbl);
// Binary OMA (scrambled hex) holding only a right circle.
std::string RightOnlyBinaryHex(double radiusMm);

}  // namespace lumetra::test
