/*
 * Gives tests of the plays a clean start by resetting the game's global records before and after
 * each one and entering a scene that builds nothing.
 */
#pragma once
// A fresh data folder, fresh game records and a scene to stand in.
#include <string>

#include "engine/io/files.h"
#include "game/core/game_manager.h"
#include "game/core/globals.h"
#include "game/plays/playbook.h"
#include "tests/support/engine_fixture.h"

class PlaysTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetGlobalsForTesting();
        for (const char* scene : {"LockerRoom", "Field_American", "Title"}) engine().scenes().Register(scene, [] {});
        EnterScene("LockerRoom");
    }
    // Mirrors SetUp: the records go back first, while the engine is still there.
    void TearDown() override {
        ResetGlobalsForTesting();
        EngineTest::TearDown();
    }

    void EnterScene(const char* name) { engine().scenes().LoadScene(name); }
    std::filesystem::path PlaysFile() const { return dataDir() / "plays.xml"; }
    void WritePlaysFile(const std::string& text) const {
        ASSERT_TRUE(engine::io::ReplaceFileAtomically(PlaysFile(), text));
    }
    // A reference, so tests both read and assign the saved flag through it.
    static bool& Mirrored() { return GameManager().saveGame.playFlipped; }
};
