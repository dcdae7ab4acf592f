/*
 * Holds the expected speed and angle of nine mouse flicks and checks a thrown ball's velocity
 * against one of them, printing each row as it goes.
 */
#include "tests/support/flick_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace testing_support {

const FlickCase kFlickCases[9] = {
    {16, 8, 10.1f, 48.7f},  {16, 30, 10.1f, 10.3f}, {20, 12, 12.6f, 38.7f}, {25, 10, 15.8f, 40.0f},
    {30, 14, 18.9f, 24.0f}, {35, 12, 22.0f, 26.5f}, {40, 8, 25.2f, 39.2f},  {45, 14, 24.3f, 10.7f},
    {50, 12, 26.0f, 15.6f},
};

void PrintFlickTableHead() { std::printf("pixels/frame frames  speed yd/s  angle\n"); }

void ExpectFlickThrow(const FlickCase& c, const engine::Vector3& v) {
    const float speed = glm::length(v);
    // Elevation is the rise against the horizontal length: (0, 3, 4) has a speed of 5 and an angle
    // of about 36.9 degrees.
    const float angle = glm::degrees(std::atan2(v.y, std::hypot(v.x, v.z)));
    std::printf("%12d %6d %11.1f %6.1f\n", c.pixelsPerFrame, c.frames, speed, angle);
    EXPECT_NEAR(speed, c.speed, 0.5f);
    EXPECT_NEAR(angle, c.angle, 1.5f);
    EXPECT_NEAR(v.x, 0.0f, 1e-3f) << "straight ahead";
    EXPECT_GT(v.z, 0.0f);
}

}  // namespace testing_support
