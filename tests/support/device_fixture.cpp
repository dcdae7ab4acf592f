/*
 * Adds the headless devices to the engine the base SetUp creates first.
 */
#include "tests/support/device_fixture.h"

namespace testing_support {

void DeviceTest::SetUp() {
    EngineTest::SetUp();
    engine().AddSystem(audio);
    engine().AddSystem(render);
    xr.Install(engine());
}

}  // namespace testing_support
