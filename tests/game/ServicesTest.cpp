// The parts of the service objects the rules rely on: high score ranking
// and insertion, and the effects' bursts and ageing.
#include "GameFixture.h"

#include <cmath>

namespace {

THighScoreList DefaultList(uint8_t order)
{
    THighScoreList list;
    // Order has to be set before SetDefaults, because the default entries depend on it: points
    // that fall to 0 in order 0, and 1000000 throughout in order 1.
    list.Order = order;
    list.SetDefaults();
    list.HighlightIndex = -1;
    return list;
}

// In order 0 a higher score is better, in order 1 a lower one, as with times. A rank counts from
// 0, and -1 means no place.
struct RankCase {
    const char* name;
    uint8_t order;
    int32_t score;
    int32_t rank;
};

class HighScoreRankTest : public testing::TestWithParam<RankCase> {};

TEST_P(HighScoreRankTest, FindsThePlace)
{
    const THighScoreList list = DefaultList(GetParam().order);
    EXPECT_EQ(list.FindRank(GetParam().score), GetParam().rank);
}

const RankCase RankCases[] = {
    {"OnePointIsTwentieth", 0, 1, 19},
    // Points answer the last place they beat: any result that ranks gives 19.
    {"BeatingTheBestAnswersTheLastBeaten", 0, 5000, 19},
    {"EqualToTheLastDoesNotRank", 0, 0, -1},
    {"AnyFinishedRunUnderTheDefaultTimeIsFirst", 1, 999999, 0},
    {"TheDefaultTimeItselfDoesNotRank", 1, 1000000, -1},
    {"OtherOrderRanksNothing", 2, 5000, -1},
};
INSTANTIATE_TEST_SUITE_P(HighScores, HighScoreRankTest, testing::ValuesIn(RankCases),
    [](const testing::TestParamInfo<RankCase>& info) { return std::string(info.param.name); });

TEST(HighScoreInsert, EqualScoresKeepTheirOrderAndTheListItsLength)
{
    for (uint8_t order : {0, 1}) {
        THighScoreList list = DefaultList(order);
        // In order 0 the score 1000 equals the default entry at index 9 and goes behind it, to
        // index 10. In order 1 the 5000 beats all the defaults and goes to index 0.
        const int32_t score = order == 0 ? 1000 : 5000;
        list.InsertScore(score, "first");
        list.InsertScore(score, "second");
        ASSERT_EQ(list.EntryScores.size(), 20u);
        ASSERT_EQ(list.EntryNames.size(), 20u);
        const int32_t firstAt = order == 0 ? 10 : 0;
        EXPECT_EQ(list.EntryNames[firstAt], "first");
        EXPECT_EQ(list.EntryNames[firstAt + 1], "second");
        EXPECT_EQ(list.HighlightIndex, firstAt + 1);
        // Two entries dropped out at the end.
        EXPECT_EQ(list.EntryScores.back(), order == 0 ? 200 : 1000000);
    }
}

TEST(HighScoreInsert, ScoreThatDoesNotRankChangesNothing)
{
    for (uint8_t order : {0, 1}) {
        THighScoreList list = DefaultList(order);
        // A highlight other than -1 shows that a refused score leaves the old mark alone instead
        // of clearing it.
        list.HighlightIndex = 7;
        const THighScoreList before = list;
        list.InsertScore(order == 0 ? 0 : 2000000, "late");
        EXPECT_EQ(list.EntryNames, before.EntryNames);
        EXPECT_EQ(list.EntryScores, before.EntryScores);
        EXPECT_EQ(list.HighlightIndex, 7);
    }
}

TEST(StarBurst, RingOfEvenlySpacedStars)
{
    TStarParticleSystem stars;
    stars.Emit(MakeVector(1.0f, -2.0f, 0.0f), 24, false);
    ASSERT_EQ(stars.FParticles.size(), 24u);
    for (size_t i = 0; i < stars.FParticles.size(); ++i) {
        const TStarParticle& a = stars.FParticles[i];
        // The index wraps, so the gap between the last star and the first is measured too.
        const TStarParticle& b = stars.FParticles[(i + 1) % 24];
        EXPECT_NEAR(std::hypot(a.Velocity.x, a.Velocity.y), 0.1, 1e-6);
        const double step = std::atan2(a.Velocity.x, a.Velocity.y) - std::atan2(b.Velocity.x, b.Velocity.y);
        // 24 stars stand 2 * pi / 24 = pi / 12 apart. The remainder folds the jump of a full turn,
        // where atan2 passes from pi to -pi, back to the same small step.
        EXPECT_NEAR(std::remainder(step, 2 * M_PI), -M_PI / 12, 1e-5) << i;
        EXPECT_EQ(a.Position.x, 1.0f);
        EXPECT_LT(a.Variant, 5);
    }
}

// Black bursts show the black star but draw their colours all the same.
TEST(StarBurst, BlackBurstDrawsLikeAnyOther)
{
    TStarParticleSystem coloured;
    TStarParticleSystem black;
    Rng::SetSeed(9);
    coloured.Emit(MakeVector(0, 0, 0), 12, false);
    // The draw after the burst tells whether both bursts took the same number of values from the
    // generator.
    const int after = Rng::Random(1000);
    Rng::SetSeed(9);
    black.Emit(MakeVector(0, 0, 0), 12, true);
    EXPECT_EQ(Rng::Random(1000), after);
    for (const TStarParticle& s : black.FParticles)
        EXPECT_EQ(s.Variant, 5);
    TStarParticleSystem none;
    none.Emit(MakeVector(0, 0, 0), 0, false);
    EXPECT_TRUE(none.FParticles.empty());
}

TEST(TextParticles, RiseTenUnitsOverTheirLifeThenGo)
{
    TTextParticleSystem texts;
    texts.AddText("x4", MakeVector(2.0f, -3.0f, 0.0f), MakeVector(0.0f, 0.04f, 0.0f));
    // 24 steps of 10 make an age of 240, so the text has risen 0.04 * 240 = 9.6 and is still
    // there. A step of no length must not remove it; the next one brings the age to 250 and does.
    for (int i = 0; i < 24; ++i)
        texts.Update(10.0f);
    ASSERT_EQ(texts.FParticles.size(), 1u);
    EXPECT_NEAR(texts.FParticles[0].Position.y, -3.0f + 0.04f * 240.0f, 1e-4);
    texts.Update(0.0f);
    EXPECT_EQ(texts.FParticles.size(), 1u);
    texts.Update(10.0f);
    EXPECT_TRUE(texts.FParticles.empty());
}

TEST(StarParticles, FallSpinAndDie)
{
    TStarParticleSystem stars;
    stars.Emit(MakeVector(0, 0, 0), 1, false);
    // Without the random push of the burst, the speed measured below comes from the fall alone.
    stars.FParticles[0].Velocity = MakeVector(0, 0, 0);
    stars.Update(100.0f);
    ASSERT_EQ(stars.FParticles.size(), 1u);
    EXPECT_FLOAT_EQ(stars.FParticles[0].Angle, 200.0f);
    // 150 of the 250 units of life are left after this step, and the pull is scaled by that share:
    // -100 * 0.003 * 0.6 = -0.18.
    EXPECT_FLOAT_EQ(stars.FParticles[0].Velocity.y, -100.0f * 0.003f * 150.0f / 250.0f);
    // The angle starts again at 0 once past the full turn; it does not keep the 40 left over.
    stars.Update(100.0f); // angle 400 wraps to 0
    EXPECT_EQ(stars.FParticles[0].Angle, 0.0f);
    stars.Update(50.0f);
    EXPECT_TRUE(stars.FParticles.empty());
}

} // namespace
