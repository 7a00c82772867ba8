/*
 * Checks the vector helpers and the 4x4 matrix class against values worked out by hand. Vectors
 * are passed by value or, for normalizing, changed in place. A matrix is loaded with a rotation or
 * a translation and then applied to a float[3], in several tests followed by the inverse to get
 * the start back. Rotation and translation are applied by separate calls, so a full transform
 * needs both, rotation first. A tolerance of 0 marks results that must be exact.
 */
#include "Error.h"
#include "Matrix.h"
#include "glMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

void ExpectNear(TVector3 v, float x, float y, float z, float tolerance = 1e-6f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(VectorTest, NormalizeScalesToUnitAndLeavesZeroAlone)
{
    TVector3 v = MakeVector(3, 0, 4);
    VectorNormalize(v);
    ExpectNear(v, 0.6f, 0.0f, 0.8f);
    TVector3 zero{};
    VectorNormalize(zero);
    ExpectNear(zero, 0, 0, 0, 0);
    // A NaN component makes the length NaN as well; y still being 1 shows that such a vector is
    // left as it was instead of being divided.
    TVector3 bad = MakeVector(NAN, 1, 1);
    VectorNormalize(bad);
    EXPECT_TRUE(std::isnan(bad.x));
    EXPECT_EQ(bad.y, 1.0f);
}

TEST(VectorTest, CrossDotAndComponentWiseOperations)
{
    const TVector3 x = MakeVector(1, 0, 0), y = MakeVector(0, 1, 0);
    ExpectNear(VectorCross(x, y), 0, 0, 1, 0);
    ExpectNear(VectorCross(y, x), 0, 0, -1, 0);
    EXPECT_EQ(VectorDot(x, y), 0.0f);
    EXPECT_EQ(VectorDot(MakeVector(1, 2, 3), MakeVector(4, 5, 6)), 32.0f);
    ExpectNear(VectorMultiply(MakeVector(1, 2, 3), MakeVector(2, 2, 2)), 2, 4, 6, 0);
    ExpectNear(VectorSubtract(MakeVector(1, 2, 3), MakeVector(3, 2, 1)), -2, 0, 2, 0);
    ExpectNear(VectorAdd(MakeVector(1, 2, 3), MakeVector(3, 2, 1)), 4, 4, 4, 0);
    EXPECT_EQ(VectorLength(MakeVector(2, 3, 6)), 7.0f);
}

TEST(VectorTest, SumsAreFormedInDoubleAndRoundedOnce)
{
    // 1 + 2^-24 + 2^-24 is 1 + 2^-23 in double, but 1 when each step rounds to single.
    const float tiny = std::ldexp(1.0f, -24);
    // 1 + 2^-24 lies halfway between two single values and rounds to the even one, 1, so summing
    // in single would lose both tiny terms.
    EXPECT_EQ(VectorDot(MakeVector(1, tiny, tiny), MakeVector(1, 1, 1)), 1.0f + std::ldexp(1.0f, -23));
}

TEST(MatrixTest, ZeroRotationKeepsIdentityWithoutNegativeZero)
{
    clsMatrix m;
    const float angles[3] = {0, 0, 0};
    m.SetRotation(angles);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(m.FElements[k], (k % 5 == 0) ? 1.0f : 0.0f) << k;
    // -0.0f compares equal to 0.0f, so the loop above cannot tell them apart; the sign bit can.
    EXPECT_FALSE(std::signbit(m.FElements[2]));
}

struct RotationCase {
    float ax, ay, az;
    float in[3];
    float out[3];
};

class RotationTest : public testing::TestWithParam<RotationCase> {};

TEST_P(RotationTest, MapsAndInvertsAVector)
{
    const RotationCase& c = GetParam();
    clsMatrix m;
    const float angles[3] = {c.ax, c.ay, c.az};
    m.SetRotation(angles);
    float v[3] = {c.in[0], c.in[1], c.in[2]};
    m.ApplyRotation(v);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(v[i], c.out[i], 1e-6f) << i;
    // v still holds the rotated vector, so this must lead back to the input.
    m.ApplyInverseRotation(v);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(v[i], c.in[i], 1e-6f) << i;
}

const float HalfPi = static_cast<float>(M_PI / 2);
INSTANTIATE_TEST_SUITE_P(Angles, RotationTest,
    testing::Values(RotationCase{0, 0, HalfPi, {1, 0, 0}, {0, 1, 0}}, // about z
        RotationCase{HalfPi, 0, 0, {0, 1, 0}, {0, 0, 1}},               // about x
        RotationCase{0, HalfPi, 0, {0, 0, 1}, {1, 0, 0}},               // about y
        // x first, then z: (0, 1, 0) -> (0, 0, 1) stays on the z axis
        RotationCase{HalfPi, 0, HalfPi, {0, 1, 0}, {0, 0, 1}},
        // x first, then y: (0, 1, 0) -> (0, 0, 1) -> (1, 0, 0)
        RotationCase{HalfPi, HalfPi, 0, {0, 1, 0}, {1, 0, 0}}));

TEST(MatrixTest, MultiplyByItselfGivesTheSquare)
{
    clsMatrix m;
    const float angles[3] = {0, 0, HalfPi};
    const float move[3] = {1, 2, 3};
    m.SetRotation(angles);
    m.SetTranslation(move);
    // The operand is the object itself, so the product must not overwrite elements it has yet to
    // read.
    m.MultiplyBy(m);
    // Twice (rotate a quarter turn about z, then move by (1, 2, 3)).
    float v[3] = {1, 0, 0};
    m.ApplyRotation(v);
    m.ApplyTranslation(v);
    // Traced: (1, 0, 0) turns to (0, 1, 0) and moves to (1, 3, 3); that turns to (-3, 1, 3) and
    // moves to (-2, 3, 6).
    EXPECT_NEAR(v[0], -1 - 2 + 1, 1e-5f);
    EXPECT_NEAR(v[1], 0 + 1 + 2, 1e-5f);
    EXPECT_NEAR(v[2], 6, 1e-5f);
    EXPECT_EQ(m.FElements[15], 1.0f);
    EXPECT_EQ(m.FElements[3], 0.0f);
}

TEST(MatrixTest, ProductAppliesTheOtherOperandFirst)
{
    clsMatrix self, other;
    const float rotate[3] = {0, 0, HalfPi};
    const float move[3] = {5, 0, 0};
    self.SetRotation(rotate);
    other.SetTranslation(move);
    self.MultiplyBy(other);
    float v[3] = {0, 0, 0};
    self.ApplyRotation(v);
    self.ApplyTranslation(v);
    // The origin is moved to (5, 0, 0) first and then turned to (0, 5, 0); the other order would
    // end at (5, 0, 0).
    EXPECT_NEAR(v[0], 0, 1e-5f);
    EXPECT_NEAR(v[1], 5, 1e-5f);
}

TEST(MatrixTest, TranslationRoundTrip)
{
    clsMatrix m;
    const float move[3] = {0.1f, -7.5f, 1e6f};
    m.SetTranslation(move);
    float v[3] = {1, 2, 3};
    m.ApplyTranslation(v);
    m.ApplyInverseTranslation(v);
    EXPECT_FLOAT_EQ(v[0], 1);
    EXPECT_FLOAT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 3); // 1e6 + 3 is exact in single
}

TEST(MatrixTest, ShortArraysAreRangeErrors)
{
    clsMatrix m;
    std::vector<float> fifteen(15), two(2);
    // One element short of the 16 a matrix has; the pair is one short of the three a vector needs.
    EXPECT_THROW(m.GetValues(fifteen), RangeError);
    EXPECT_THROW(m.SetValues(fifteen), RangeError);
    EXPECT_THROW(m.SetRotation(two), RangeError);
    EXPECT_THROW(m.SetTranslation(two), RangeError);
    EXPECT_THROW(m.ApplyRotation(two), RangeError);
    EXPECT_THROW(m.ApplyInverseTranslation(two), RangeError);
    std::vector<float> sixteen(16);
    m.GetValues(sixteen);
    EXPECT_EQ(sixteen[15], 1.0f);
}

} // namespace
