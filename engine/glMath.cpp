/*
 * Does the arithmetic on three-component vectors in double and rounds only the stored results.
 * Arguments are passed by value and results returned, except in VectorNormalize, which changes its
 * argument.
 */
#include "glMath.h"

#include <cmath>

namespace {
using D = double;
}

TVector3 MakeVector(float x, float y, float z)
{
    return TVector3{x, y, z};
}

float VectorLength(TVector3 v)
{
    // In double the squares do not overflow: a component of 1e30 squares to 1e60, far beyond
    // single range, yet its length is still 1e30.
    return static_cast<float>(std::sqrt(D(v.x) * v.x + D(v.y) * v.y + D(v.z) * v.z));
}

TVector3 VectorSubtract(TVector3 a, TVector3 b)
{
    return TVector3{static_cast<float>(D(a.x) - b.x), static_cast<float>(D(a.y) - b.y),
        static_cast<float>(D(a.z) - b.z)};
}

TVector3 VectorAdd(TVector3 a, TVector3 b)
{
    return TVector3{static_cast<float>(D(a.x) + b.x), static_cast<float>(D(a.y) + b.y),
        static_cast<float>(D(a.z) + b.z)};
}

TVector3 VectorMultiply(TVector3 a, TVector3 b)
{
    return TVector3{static_cast<float>(D(a.x) * b.x), static_cast<float>(D(a.y) * b.y),
        static_cast<float>(D(a.z) * b.z)};
}

void VectorNormalize(TVector3& v)
{
    const float len = VectorLength(v);
    if (len == 0.0f || std::isnan(len))
        return;
    v.x = static_cast<float>(D(v.x) / len);
    v.y = static_cast<float>(D(v.y) / len);
    v.z = static_cast<float>(D(v.z) / len);
}

TVector3 VectorCross(TVector3 a, TVector3 b)
{
    // The order of the operands sets the sign: (1,0,0) with (0,1,0) gives (0,0,1), and exchanging
    // them gives (0,0,-1).
    return TVector3{static_cast<float>(D(a.y) * b.z - D(a.z) * b.y),
        static_cast<float>(D(a.z) * b.x - D(a.x) * b.z), static_cast<float>(D(a.x) * b.y - D(a.y) * b.x)};
}

float VectorDot(TVector3 a, TVector3 b)
{
    return static_cast<float>(D(a.x) * b.x + D(a.y) * b.y + D(a.z) * b.z);
}
