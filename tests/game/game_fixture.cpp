/*
 * Gives each game test fresh globals and a signed-in scripted store on top of the engine fixture.
 * The base SetUp runs first and the base TearDown last, with the globals reset on both sides so
 * that no test sees another's records. The audio variant adds its device after that setup and
 * removes it before the teardown.
 */
#include "tests/game/game_fixture.h"

#include <fstream>
#include <iterator>

#include "game/core/globals.h"
#include "game/scenes/scene_loader.h"

void GameTest::SetUp() {
    EngineTest::SetUp();
    ResetGlobalsForTesting();
    // The tests' objects stand in no scene a loader fades in: they are shown at once.
    SceneLoaderStatics().doneFading = true;
    store.SetInitialized(true);
    engine::store::SetService(&store);
}

void AudioGameTest::SetUp() {
    GameTest::SetUp();
    engine().AddSystem(audio);
}

void AudioGameTest::TearDown() {
    engine().RemoveSystem(audio);
    GameTest::TearDown();
}

void GameTest::TearDown() {
    // The service points at a member of this fixture, so it is cleared before the fixture and its
    // store go away.
    engine::store::SetService(nullptr);
    ResetGlobalsForTesting();
    EngineTest::TearDown();
}

std::string GameTest::ReadSave() const {
    std::ifstream in(SavePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void GameTest::WriteSave(std::string_view bytes) const {
    std::ofstream out(SavePath(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void GameTest::Pump(int times) {
    for (int i = 0; i < times; ++i) store.Pump();
}

std::vector<std::string> GameTest::SentNames(engine::store::Operation operation) const {
    std::vector<std::string> names;
    for (const engine::store::SentRequest& request : store.SentOf(operation)) names.push_back(request.name);
    return names;
}
