#pragma once

// The vector record the effects pass around, standing in until the math
// unit provides it.
struct TVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline TVector3 MakeVector(float x, float y, float z) { return TVector3{x, y, z}; }
