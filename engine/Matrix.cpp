/*
 * Keeps an affine transform in 16 floats and applies its rotation and translation parts to vectors
 * separately. Sums and products are worked out in double and rounded to float when stored. Vectors
 * are columns, so a full transform is ApplyRotation followed by ApplyTranslation.
 */
#include "Matrix.h"

#include "Error.h"

#include <cmath>

namespace {

using D = double;

void Require(size_t have, size_t need)
{
    // Called before anything is written, so a short array leaves both sides unchanged. Extra
    // elements are ignored.
    if (have < need)
        throw RangeError();
}

float Single(double x)
{
    return static_cast<float>(x);
}

} // namespace

clsMatrix::clsMatrix()
{
    SetIdentity();
}

void clsMatrix::SetIdentity()
{
    for (float& e : FElements)
        e = 0.0f;
    FElements[0] = FElements[5] = FElements[10] = FElements[15] = 1.0f;
}

void clsMatrix::GetValues(std::span<float> values) const
{
    Require(values.size(), 16);
    for (size_t k = 0; k < 16; ++k)
        values[k] = FElements[k];
}

void clsMatrix::SetValues(std::span<const float> values)
{
    Require(values.size(), 16);
    for (size_t k = 0; k < 16; ++k)
        FElements[k] = values[k];
}

void clsMatrix::MultiplyBy(const clsMatrix& other)
{
    const float* m = FElements;
    const float* n = other.FElements;
    // The result is gathered apart because other may be this matrix, whose elements are needed
    // until the last sum.
    float r[16];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            r[4 * j + i] = Single(D(m[i]) * n[4 * j] + D(m[4 + i]) * n[4 * j + 1] + D(m[8 + i]) * n[4 * j + 2]);
    // Other's translation is turned by this rotation before this translation is added, so other
    // acts first on a vector.
    for (int i = 0; i < 3; ++i)
        r[12 + i] = Single(D(m[i]) * n[12] + D(m[4 + i]) * n[13] + D(m[8 + i]) * n[14] + m[12 + i]);
    r[3] = r[7] = r[11] = 0.0f;
    r[15] = 1.0f;
    SetValues(r);
}

void clsMatrix::SetRotation(std::span<const float> angles)
{
    Require(angles.size(), 3);
    const float cr = Single(std::cos(D(angles[0]))), sr = Single(std::sin(D(angles[0])));
    const float cp = Single(std::cos(D(angles[1]))), sp = Single(std::sin(D(angles[1])));
    const float cy = Single(std::cos(D(angles[2]))), sy = Single(std::sin(D(angles[2])));
    // Only the 3x3 part is written; the translation stays.
    float* M = FElements;
    M[0] = Single(D(cp) * cy);
    M[1] = Single(D(cp) * sy);
    M[2] = -sp;
    // The test is true for both zeros, so a -0.0 from negating a zero sine is replaced too.
    if (M[2] == 0.0f)
        M[2] = 0.0f; // never a negative zero
    const float srsp = Single(D(sr) * sp);
    const float crsp = Single(D(cr) * sp);
    M[4] = Single(D(srsp) * cy - D(cr) * sy);
    M[5] = Single(D(srsp) * sy + D(cr) * cy);
    M[6] = Single(D(sr) * cp);
    M[8] = Single(D(crsp) * cy + D(sr) * sy);
    M[9] = Single(D(crsp) * sy - D(sr) * cy);
    M[10] = Single(D(cr) * cp);
}

void clsMatrix::SetTranslation(std::span<const float> t)
{
    Require(t.size(), 3);
    FElements[12] = t[0];
    FElements[13] = t[1];
    FElements[14] = t[2];
}

void clsMatrix::ApplyRotation(std::span<float> v) const
{
    Require(v.size(), 3);
    const D a = v[0], b = v[1], c = v[2];
    const float* M = FElements;
    for (int i = 0; i < 3; ++i)
        v[i] = Single(M[i] * a + M[4 + i] * b + M[8 + i] * c);
}

void clsMatrix::ApplyInverseRotation(std::span<float> v) const
{
    Require(v.size(), 3);
    // Copied first, since the loop overwrites v. The transpose is the inverse only while the 3x3
    // part is a pure rotation.
    const D a = v[0], b = v[1], c = v[2];
    const float* M = FElements;
    for (int i = 0; i < 3; ++i)
        v[i] = Single(M[4 * i] * a + M[4 * i + 1] * b + M[4 * i + 2] * c);
}

void clsMatrix::ApplyTranslation(std::span<float> v) const
{
    Require(v.size(), 3);
    for (int i = 0; i < 3; ++i)
        v[i] = Single(D(v[i]) + FElements[12 + i]);
}

void clsMatrix::ApplyInverseTranslation(std::span<float> v) const
{
    // To undo a full transform, call this before ApplyInverseRotation.
    Require(v.size(), 3);
    for (int i = 0; i < 3; ++i)
        v[i] = Single(D(v[i]) - FElements[12 + i]);
}
