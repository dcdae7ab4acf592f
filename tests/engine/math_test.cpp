/*
 * Fixes the conventions of the math and transform code: left-handed axes with +x right, +y up and
 * +z forward, angles in degrees, and Euler turns applied in the order z, x, y. Rotations are
 * mostly judged by what they do to known directions, because different angles or quaternions can
 * describe the same rotation. Inputs with no clear answer, such as zero vectors, opposite
 * directions and equal range ends, have agreed results here that callers can depend on. The last
 * test applies the same rules to a parent and child in the engine fixture.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/math/math.h"
#include "tests/support/engine_fixture.h"

namespace m = engine::math;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Compares each component by itself. The tolerance absorbs float rounding, and tests that go
// through more steps pass a wider one.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tol = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

struct RotationCase {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// RotationCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const RotationCase& c, std::ostream* os) {
    *os << "euler(" << c.euler.x << "," << c.euler.y << "," << c.euler.z << ")";
}

class EulerTable : public ::testing::TestWithParam<RotationCase> {};

}  // namespace

TEST_P(EulerTable, RotatesKnownVectors) {
    const RotationCase c = GetParam();
    ExpectNear(m::Euler(c.euler) * c.input, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    LeftHanded, EulerTable,
    ::testing::Values(RotationCase{{0, 90, 0}, m::kForward, m::kRight},  // +y turns +z to +x
                      RotationCase{{0, -90, 0}, m::kForward, m::kLeft},
                      RotationCase{{90, 0, 0}, m::kForward, m::kDown},  // +x pitches forward down
                      RotationCase{{0, 0, 90}, m::kRight, m::kUp},      // +z rolls right to up
                      RotationCase{{0, 180, 0}, m::kRight, m::kLeft},
                      // Z first, then X, then Y: right -> up (z), stays up (x 0), stays up (y).
                      RotationCase{{0, 90, 90}, m::kRight, m::kUp},
                      // Forward pitched down by x, then turned by y: still down.
                      RotationCase{{90, 90, 0}, m::kForward, m::kDown},
                      // Up rolled by z=90 to left, then x=90 leaves x axis alone, then y=90: left -> forward.
                      RotationCase{{90, 90, 90}, m::kUp, m::kForward}));

TEST(MathTest, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{10, 20, 30}, {0, 270, 0}, {45, 0, 350}, {300, 100, 5}};
    for (const Vector3& e : cases) {
        const Quaternion q = m::Euler(e);
        const Quaternion back = m::Euler(m::EulerAngles(q));
        // Measures the angle between the two rotations, not the difference of the triples, since
        // EulerAngles may return other numbers for the same rotation.
        EXPECT_LT(m::Angle(q, back), 1e-2f) << e.x << " " << e.y << " " << e.z;
    }
    ExpectNear(m::EulerAngles(m::Euler(0, 90, 0)), {0, 90, 0}, 1e-3f);
    // Close to straight up or down the angles must still rebuild the same rotation.
    const Vector3 nearVertical[] = {{89.8f, 30, 20}, {-89.75f, 0, 300}, {89.99f, 100, 45}, {90, 40, 0}};
    // At a pitch of 90 the y and z turns share one axis, so they cannot be told apart and only
    // their combined effect can be checked.
    for (const Vector3& e : nearVertical) {
        const Quaternion q = m::Euler(e);
        const Quaternion back = m::Euler(m::EulerAngles(q));
        // Forward and up together determine the whole rotation. An error of 1e-5 here is about
        // 0.0006 degrees, much stricter than the angle check above.
        ExpectNear(back * m::kForward, q * m::kForward, 1e-5f);
        ExpectNear(back * m::kUp, q * m::kUp, 1e-5f);
    }
}

TEST(MathTest, LookRotationPointsForwardAlongDirection) {
    ExpectNear(m::LookRotation({1, 0, 0}) * m::kForward, {1, 0, 0});
    ExpectNear(m::LookRotation({1, 0, 0}) * m::kUp, {0, 1, 0});
    ExpectNear(m::LookRotation({0, 0, -1}) * m::kRight, {-1, 0, 0});
    ExpectNear(m::LookRotation({0, 1, 0}) * m::kForward, {0, 1, 0});  // along up: still well defined
    // Straight up or down is a pure pitch, with no turn about y folded in.
    EXPECT_LT(m::Angle(m::LookRotation(m::kUp), m::Euler(-90, 0, 0)), 1e-3f);
    EXPECT_LT(m::Angle(m::LookRotation(m::kDown), m::Euler(90, 0, 0)), 1e-3f);
    EXPECT_LT(m::Angle(m::LookRotation({1, 0, 0}), m::Euler(0, 90, 0)), 1e-3f);
    // A zero vector has no direction, and the agreed answer is exactly the identity.
    EXPECT_EQ(m::LookRotation(m::kZero), m::kIdentity);
}

TEST(MathTest, FromToRotationTurnsOneDirectionOntoAnother) {
    // The cosine of 0.05 degrees is only about 4e-7 below 1, yet the direction moves by about
    // 9e-4. Code that treated so small a turn as none would miss the 1e-6 tolerance.
    const Vector3 slightly = m::Euler(0, 0.05f, 0) * m::kForward;  // a twentieth of a degree
    // Opposite directions have a zero cross product, so the turning axis must be found in another
    // way. The last pair shows that length does not matter.
    const Vector3 cases[][2] = {{m::kForward, m::kRight},
                                {m::kForward, m::kBack},
                                {m::kUp, {1, 1, 0}},
                                {m::kForward, slightly},
                                {{0, 0, 2}, {0, 0, 5}}};
    for (const auto& c : cases) {
        ExpectNear(m::FromToRotation(c[0], c[1]) * m::Normalized(c[0]), m::Normalized(c[1]), 1e-6f);
    }
}

TEST(MathTest, AnglesAndNormalizing) {
    EXPECT_NEAR(m::Angle(m::kForward, m::kRight), 90.0f, 1e-4f);
    EXPECT_NEAR(m::Angle(m::kForward, m::kBack), 180.0f, 1e-3f);
    // A zero vector gives an angle of 0 and normalizes to zero, so no NaN comes from dividing by
    // its length.
    EXPECT_EQ(m::Angle(m::kZero, m::kRight), 0.0f);
    EXPECT_EQ(m::Normalized(m::kZero), m::kZero);
    ExpectNear(m::Normalized({3, 0, 4}), {0.6f, 0, 0.8f});
    EXPECT_NEAR(m::SignedAngle(m::kForward, m::kRight, m::kUp), 90.0f, 1e-4f);
    EXPECT_NEAR(m::SignedAngle(m::kForward, m::kLeft, m::kUp), -90.0f, 1e-4f);
    // Takes the short way round: 10 - 350 is -340, which wraps to +20.
    EXPECT_NEAR(m::DeltaAngle(350.0f, 10.0f), 20.0f, 1e-4f);
    EXPECT_NEAR(m::DeltaAngle(10.0f, 350.0f), -20.0f, 1e-4f);
}

TEST(MathTest, InterpolationAndClamps) {
    ExpectNear(m::MoveTowards(Vector3(0), {10, 0, 0}, 3), {3, 0, 0});
    // With 1 left to go and a step of 3, the move stops at the target and does not overshoot.
    ExpectNear(m::MoveTowards(Vector3(0), {1, 0, 0}, 3), {1, 0, 0});
    EXPECT_EQ(m::MoveTowards(0.0f, 1.0f, 5.0f), 1.0f);
    // The factor is clamped to 0..1, so 2 gives the end value 10 and not 20.
    EXPECT_EQ(m::Lerp(0.0f, 10.0f, 2.0f), 10.0f);
    EXPECT_EQ(m::Clamp(5, 0, 3), 3);
    EXPECT_EQ(m::Clamp01(-1.0f), 0.0f);
    // Equal ends would mean dividing by zero; the result is 0.
    EXPECT_EQ(m::InverseLerp(2.0f, 2.0f, 5.0f), 0.0f);
    const Quaternion a = m::Euler(0, 0, 0), b = m::Euler(0, 90, 0);
    EXPECT_LT(m::Angle(m::Slerp(a, b, 0.5f), m::Euler(0, 45, 0)), 1e-2f);
    // Halfway between two rotations, plain and spherical interpolation agree by symmetry; at other
    // factors they can differ.
    EXPECT_LT(m::Angle(m::Lerp(a, b, 0.5f), m::Euler(0, 45, 0)), 1e-2f);
    EXPECT_NEAR(m::Angle(m::RotateTowards(a, b, 30.0f), a), 30.0f, 1e-2f);
}

using TransformTest = testing_support::EngineTest;

TEST_F(TransformTest, HierarchyAndDirections) {
    using engine::GameObject;
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(m::Euler(0, 90, 0));
    GameObject* child = GameObject::Create("child", &parent->transform());
    child->transform().SetLocalPosition({0, 0, 2});  // two yards ahead of the parent: +x in the world
    // The parent's quarter turn carries the local +z offset of 2 to world +x, giving 10 + 2.
    ExpectNear(child->transform().position(), {12, 0, 0});
    ExpectNear(child->transform().forward(), m::kRight);
    ExpectNear(parent->transform().TransformPoint({0, 0, 1}), {11, 0, 0});
    ExpectNear(parent->transform().InverseTransformPoint({11, 0, 0}), {0, 0, 1});

    child->transform().SetParent(nullptr, true);  // world pose stays
    ExpectNear(child->transform().position(), {12, 0, 0});
    ExpectNear(child->transform().forward(), m::kRight);
    // Without a parent the child's local position was its world position, (12, 0, 0). Keeping
    // those local numbers under the turned parent moves it in the world to (10, 0, -12).
    child->transform().SetParent(&parent->transform(), false);  // local pose stays
    ExpectNear(child->transform().localPosition(), {12, 0, 0});

    GameObject* looker = GameObject::Create("looker");
    looker->transform().LookAt({0, 0, -5});
    ExpectNear(looker->transform().forward(), m::kBack);
    looker->transform().Rotate({0, 90, 0});
    ExpectNear(looker->transform().forward(), m::kLeft);

    // A cycle is refused.
    parent->transform().SetParent(&child->transform());
    // The child already hangs under the parent, so the call would close a loop. The parent stays
    // without one and exactly one error is recorded for the whole test.
    EXPECT_EQ(parent->transform().parent(), nullptr);
    EXPECT_EQ(Errors().size(), 1u);
}
