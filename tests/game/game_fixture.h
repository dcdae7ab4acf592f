#pragma once
// Game tests: the engine fixture plus fresh game records and a scripted store that is signed in.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/store/scripted_store.h"
#include "game/core/globals.h"
#include "tests/support/engine_fixture.h"

class GameTest : public testing_support::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path SavePath() const { return dataDir() / "ZEB.xml"; }
    // The save file's bytes; empty when there is none.
    std::string ReadSave() const;
    void WriteSave(std::string_view bytes) const;
    bool SaveExists() const { return std::filesystem::exists(SavePath()); }

    // Delivers the store's answers that are due (without running a frame).
    void Pump(int times = 1);
    // The names sent with one kind of request, in order.
    std::vector<std::string> SentNames(engine::store::Operation operation) const;

    engine::store::ScriptedStore store;
};

// A game test whose sources play and end on the clock, as they do headless.
class AudioGameTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::NullAudioDevice audio;
};
