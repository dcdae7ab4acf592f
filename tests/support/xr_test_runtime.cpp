/*
 * Makes the OpenXR loader pick the test runtime for as long as the object lives, and drives that
 * runtime through functions looked up in the same library. The constructor sets the environment
 * variable, opens the library, fills the control members and resets the device; the destructor
 * undoes this. SetTouchController turns one controller's state into the runtime's poses and input
 * paths.
 */
#include "tests/support/xr_test_runtime.h"

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>

namespace testing_support {

TestXrRuntime::TestXrRuntime() {
    if (const char* old = std::getenv("XR_RUNTIME_JSON")) {
        previous_ = old;
        hadPrevious_ = true;
    }
    ::setenv("XR_RUNTIME_JSON", GRIDIRON_TEST_XR_RUNTIME, 1);
    // The loader opens the same file, so both see one runtime.
    library_ = dlopen(GRIDIRON_TEST_XR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library_) throw std::runtime_error(std::string("cannot open the test OpenXR runtime: ") + dlerror());
// Each control fills the member of the same name from the symbol with gxr_ in front, so reset
// comes from gxr_reset.
#define GXR_FN(name) name = reinterpret_cast<decltype(name)>(dlsym(library_, "gxr_" #name));
    GXR_CONTROLS(GXR_FN)
#undef GXR_FN
#define GXR_FN(name) \
    if (!name) throw std::runtime_error("the test OpenXR runtime lacks gxr_" #name);
    GXR_CONTROLS(GXR_FN)
#undef GXR_FN
    reset();
}

TestXrRuntime::~TestXrRuntime() {
    // The reset calls into the library, so it has to come before dlclose.
    reset();
    if (library_) dlclose(library_);
    if (hadPrevious_)
        ::setenv("XR_RUNTIME_JSON", previous_.c_str(), 1);
    else
        ::unsetenv("XR_RUNTIME_JSON");
}

XrPosef TestXrRuntime::ToRuntime(const engine::Vector3& p, const engine::Quaternion& q, float unitsPerMeter) {
    const float m = 1.0f / unitsPerMeter;
    // OpenXR is right-handed, so z is mirrored, which negates the quaternion's x and y. At 2 units
    // per metre, (2, 4, 6) becomes (1, 2, -3).
    return XrPosef{{-q.x, -q.y, q.z, q.w}, {p.x * m, p.y * m, -p.z * m}};
}

void TestXrRuntime::SetTouchController(engine::xr::Side side, const engine::xr::ControllerState& c,
                                       float unitsPerMeter) {
    const bool right = side == engine::xr::Side::Right;
    const std::string hand = right ? "/user/hand/right" : "/user/hand/left";
    set_pose(hand.c_str(), ToRuntime(c.position, c.rotation, unitsPerMeter), c.tracked);
    auto input = [&](const char* component, float x, float y = 0) { set_input((hand + component).c_str(), x, y); };
    input("/input/trigger/value", c.indexTrigger);
    input("/input/squeeze/value", c.gripTrigger);
    input("/input/thumbstick", c.thumbstick.x, c.thumbstick.y);
    input("/input/thumbstick/click", c.thumbstickPress);
    // Touch has A and B on the right hand, X and Y on the left.
    input(right ? "/input/a/click" : "/input/x/click", c.buttonOne);
    input(right ? "/input/b/click" : "/input/y/click", c.buttonTwo);
    if (!right) input("/input/menu/click", c.menu);
}

}  // namespace testing_support
