#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "tests/support/engine_fixture.h"

using testing_support::EngineTest;

namespace {

// What a component saw of a button in its Update.
class ButtonWatcher : public engine::Component {
public:
    bool held = false, down = false, up = false;
    void Update() override {
        held = engine::Input::GetButton("Fire1");
        down = engine::Input::GetButtonDown("Fire1");
        up = engine::Input::GetButtonUp("Fire1");
    }
};

}  // namespace

TEST_F(EngineTest, NamedButtonsReportHeldDownAndUpForOneFrame) {
    engine::ScriptedInput pad;
    engine::Input::AddSource(pad);
    auto& w = engine::GameObject::Create("w")->AddComponent<ButtonWatcher>();
    Step();
    pad.Set("Fire1", true);
    Step();
    EXPECT_TRUE(w.held && w.down && !w.up);
    Step();
    EXPECT_TRUE(w.held && !w.down && !w.up);
    pad.Set("Fire1", false);
    Step();
    EXPECT_TRUE(!w.held && !w.down && w.up);
    Step();
    EXPECT_TRUE(!w.held && !w.down && !w.up);
    // A button first asked for by name is learnt and fed like the built-in ones.
    pad.Set("Jump", true);
    EXPECT_FALSE(engine::Input::GetButton("Jump"));
    Step();
    EXPECT_TRUE(engine::Input::GetButtonDown("Jump"));
    engine::Input::RemoveSource(pad);
    Step();
    EXPECT_TRUE(engine::Input::GetButtonUp("Jump"));
}
