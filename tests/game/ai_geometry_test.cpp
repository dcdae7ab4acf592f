/*
 * Checks the arithmetic the AI players rely on: where two segments cross, how a point in space and
 * time is interpolated, and how random spread is drawn. No scene is loaded, since the functions
 * are static or work on plain values. The intersection test is a table run through both overloads,
 * and the random test judges 20000 seeded draws by their statistics.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/random.h"
#include "game/ai/linear_algebra.h"
#include "game/ai/normal_distribution.h"
#include "game/ai/space_time.h"

using engine::Vector2;
using engine::Vector3;

namespace {

struct IntersectionCase {
    const char* name;
    Vector2 a0, a1, b0, b1;
    bool crosses;
    // Checked even when crosses is false. Lines that meet beyond a segment still report the
    // meeting point, such as (3, 0), while parallel and zero-length input gives (0, 0).
    Vector2 point;
};

}  // namespace

TEST(AiGeometry, SegmentIntersectionTable) {
    // The ends are not treated alike: touching the start of a segment is no crossing, but reaching
    // the end of the first one is.
    const IntersectionCase cases[] = {
        {"crossing diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false, {0, 0}},
        {"antiparallel", {0, 0}, {2, 0}, {2, 1}, {0, 1}, false, {0, 0}},
        {"lines cross beyond the first segment", {0, 0}, {1, 0}, {3, -1}, {3, 1}, false, {3, 0}},
        {"lines cross beyond the second segment", {0, 0}, {4, 0}, {2, 1}, {2, 3}, false, {2, 0}},
        {"crossing at the first segment's start", {0, 0}, {2, 0}, {0, -1}, {0, 1}, false, {0, 0}},
        {"second starts on the first line", {0, 0}, {2, 0}, {1, 0}, {1, 2}, false, {0, 0}},
        {"crossing at the first segment's end", {0, 0}, {2, 0}, {2, -1}, {2, 1}, true, {2, 0}},
        {"zero-length segment", {1, 1}, {1, 1}, {0, 2}, {2, 0}, false, {0, 0}},
    };
    for (const IntersectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A value no case expects, so a call that leaves the point unwritten fails.
        Vector2 point(99, 99);
        EXPECT_EQ(LinearAlgebra::GetIntersection(c.a0, c.a1, c.b0, c.b1, &point), c.crosses);
        EXPECT_NEAR(point.x, c.point.x, 1e-5f);
        EXPECT_NEAR(point.y, c.point.y, 1e-5f);

        Vector2 packed(99, 99);
        // Here x and y hold a segment's start, z and w its end.
        EXPECT_EQ(LinearAlgebra::GetIntersection(engine::Vector4(c.a0, c.a1), engine::Vector4(c.b0, c.b1), &packed),
                  c.crosses);
        EXPECT_EQ(packed, point);
    }
}

TEST(AiGeometry, SpaceTimeDeltaAndMiddle) {
    const SpaceTime a(Vector3(0, 0, 10), 1);
    const SpaceTime b(Vector3(4, 0, 30), 3);

    const SpaceTime middle = SpaceTime::Middle(a, b, 0.5f);
    EXPECT_EQ(middle.point, Vector3(2, 0, 20));
    EXPECT_FLOAT_EQ(middle.time, 2);

    // One second from a covers half the way; a negative time from b walks back towards a.
    const SpaceTime forward = a.Delta(b, 1);
    EXPECT_EQ(forward.point, Vector3(2, 0, 20));
    EXPECT_FLOAT_EQ(forward.time, 2);
    const SpaceTime back = b.Delta(a, -0.5f);
    EXPECT_EQ(back.point, Vector3(3, 0, 25));
    EXPECT_FLOAT_EQ(back.time, 2.5f);

    EXPECT_EQ(SpaceTime::Middle(a, b, 0).point, a.point);
    EXPECT_EQ(SpaceTime::Middle(a, b, 1).point, b.point);
}

TEST(AiGeometry, NormalRandomWithoutSpreadIsTheMean) {
    // Exact equality holds only while the draw is finite, as zero times infinity is not a number.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(NormalDistribution::NormalizedRandom(45, 0), 45);
}

TEST(AiGeometry, GaussianDrawsHaveUnitSpreadAndNoNaN) {
    // A fixed seed makes the draws repeatable, so the tolerances below cannot fail by chance from
    // run to run.
    engine::Random::InitState(7);
    constexpr int N = 20000;
    double sum = 0;
    double squares = 0;
    int withinOneSigma = 0;
    for (int i = 0; i < N; ++i) {
        const float g = NormalDistribution::NextGaussianFloat();
        ASSERT_TRUE(std::isfinite(g));
        sum += g;
        squares += double(g) * g;
        if (std::abs(g) < 1) ++withinOneSigma;
    }
    const double mean = sum / N;
    EXPECT_NEAR(mean, 0, 0.03);
    EXPECT_NEAR(squares / N - mean * mean, 1, 0.05);
    // This checks the shape, not just the spread: an even distribution of unit variance would have
    // about 0.577 of its draws within one sigma.
    EXPECT_NEAR(double(withinOneSigma) / N, 0.6827, 0.015);

    const float shifted = NormalDistribution::NormalizedRandom(10, 2);
    EXPECT_TRUE(std::isfinite(shifted));
}
