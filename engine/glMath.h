#pragma once

// Three-component single-precision vector and the free functions the model
// and effect code build on. Sums and products are formed in double and each
// stored component is rounded to single.
struct TVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

TVector3 MakeVector(float x, float y, float z);
float VectorLength(TVector3 v);
TVector3 VectorSubtract(TVector3 a, TVector3 b);
TVector3 VectorAdd(TVector3 a, TVector3 b);
// Component-wise; with three equal components of b it scales a by a number.
TVector3 VectorMultiply(TVector3 a, TVector3 b);
// Leaves a vector of zero or not-a-number length unchanged.
void VectorNormalize(TVector3& v);
TVector3 VectorCross(TVector3 a, TVector3 b);
float VectorDot(TVector3 a, TVector3 b);
