#pragma once

#include <cstddef>
#include <span>

// A 4x4 single-precision transform in OpenGL element order: element k lies
// in column k / 4 and row k % 4; 12, 13, 14 hold the translation.
// Array arguments shorter than a method needs raise RangeError.
class clsMatrix {
public:
    clsMatrix(); // the identity

    void SetIdentity();
    void GetValues(std::span<float> values) const; // at least 16 elements
    void SetValues(std::span<const float> values); // at least 16 elements
    // self := self x other as affine transforms; other may be self.
    void MultiplyBy(const clsMatrix& other);
    // The 3x3 part becomes Rz * Ry * Rx of the angles (ax, ay, az) in radians.
    void SetRotation(std::span<const float> angles);
    void SetTranslation(std::span<const float> t);
    void ApplyRotation(std::span<float> v) const;
    void ApplyInverseRotation(std::span<float> v) const; // by the transpose
    void ApplyTranslation(std::span<float> v) const;
    void ApplyInverseTranslation(std::span<float> v) const;

    float FElements[16];
};
