/*
 * Tests that the store system pumps the store's answers once a frame, between the components'
 * Start and their first Update. The fixture makes a scripted store the global service and adds the
 * system to the engine; a small component asks that service for the user and notes when the answer
 * came. The last test runs a local store on disk with a system of its own.
 */
#include "engine/store/store_system.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/store/local_store.h"
#include "engine/store/scripted_store.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::store {
namespace {

// Asks for the signed-in user when it starts and keeps the answer, guarding itself with a Ref as
// every component handler must.
class UserAsker : public Component {
public:
    void Start() override {
        Ref<UserAsker> self(this);
        Service()->GetLoggedInUser().OnComplete([self](const Message<User>& m) {
            if (UserAsker* asker = self.get()) asker->answered.push_back(m.payload.name);
        });
    }
    void Update() override {
        // Takes the count at the first Update only, to show whether the answer had already come by
        // then.
        if (updates++ == 0) answeredBeforeFirstUpdate = answered.size();
    }
    std::vector<std::string> answered;
    int updates = 0;
    std::size_t answeredBeforeFirstUpdate = 0;
};

class StoreSystemTest : public testing_support::EngineTest {
protected:
    // The base fixture goes first because the engine is used here; TearDown undoes the steps in
    // reverse, so neither the engine nor the service keeps pointing at this fixture's members.
    void SetUp() override {
        EngineTest::SetUp();
        store.SetInitialized(true);
        store.loggedInUser.fallback = Reply(User{42, "ann"});
        SetService(&store);
        engine().AddSystem(system);
    }
    void TearDown() override {
        engine().RemoveSystem(system);
        SetService(nullptr);
        EngineTest::TearDown();
    }
    ScriptedStore store;
    StoreSystem system;
};

TEST_F(StoreSystemTest, AnswersArriveAtTheNextPumpBeforeUpdate) {
    UserAsker& asker = GameObject::Create("asker")->AddComponent<UserAsker>();
    Step();  // Start asks at the top of the frame; the frame's pump answers before its Update
    ASSERT_EQ(asker.answered, (std::vector<std::string>{"ann"}));
    EXPECT_EQ(asker.answeredBeforeFirstUpdate, 1u);
    // A delay of 2 lets two pumps pass: the single Step and the first of Step(2) deliver nothing,
    // the last one does.
    store.loggedInUser.Push(Reply(User{42, "late"}, 2));
    asker.Start();  // a second request, answered two frames later, never inside the call
    EXPECT_EQ(asker.answered.size(), 1u);
    Step();
    EXPECT_EQ(asker.answered.size(), 1u);
    Step(2);
    EXPECT_EQ(asker.answered, (std::vector<std::string>{"ann", "late"}));
}

TEST_F(StoreSystemTest, AnswerForADestroyedComponentIsDropped) {
    store.loggedInUser.Push(Reply(User{42, "late"}, 1));  // still on its way when the asker goes
    GameObject* object = GameObject::Create("asker");
    object->AddComponent<UserAsker>();
    Step();
    // The first frame's pump left the delayed answer queued. The handler still runs in the next
    // one, finds its Ref empty and does nothing, so the queue empties without an error.
    engine().DestroyImmediate(*object);
    EXPECT_EQ(store.pending(), 1u);
    Step();
    EXPECT_EQ(store.pending(), 0u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(StoreSystemTest, DefaultSettingsKeepTheDatabaseInTheDataFolder) {
    ::setenv("GRIDIRON_APP_ID", "from-setting", 1);
    const engine::store::Catalog catalog{{"board"}, {{"First", 0}}};
    // The id is read while the variable is set and kept in the settings. With the variable gone, a
    // default that is not empty takes its place.
    const LocalStoreSettings settings = DefaultLocalStoreSettings(catalog);
    ::unsetenv("GRIDIRON_APP_ID");
    EXPECT_EQ(settings.database, dataDir() / "store.db");
    EXPECT_EQ(settings.applicationId, "from-setting");
    EXPECT_EQ(settings.catalog.boards, catalog.boards);
    EXPECT_FALSE(DefaultLocalStoreSettings(catalog).applicationId.empty());

    LocalStore local(settings);
    // Given a store, the system pumps that one instead of the global service.
    StoreSystem pumpsLocal(local);
    engine().AddSystem(pumpsLocal);
    bool initialized = false;
    local.Initialize().OnComplete([&](const Message<NoPayload>& m) { initialized = !m.isError; });
    Step();
    // Both the system and its store are locals, so the engine must let go of the system before
    // they are destroyed.
    engine().RemoveSystem(pumpsLocal);
    EXPECT_TRUE(initialized);
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "store.db"));
}

}  // namespace
}  // namespace engine::store
