/*
 * Brings the store up through a chain of answers: Awake starts initialisation, its answer asks for
 * the signed-in user, and that answer records the identity and starts the leaderboard fetch. An
 * error at either step sets serviceUnusable, after which ReadyStore returns null to the other
 * platform code.
 */
#include "game/platform/platform_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/core/records.h"
#include "game/platform/leaderboard.h"
#include "game/platform/platform_service.h"

namespace {

void OnLoggedInUser(const engine::store::Message<engine::store::User>& message) {
    if (message.isError) {
        LogStoreError("Get Logged In User error. (", message);
        PlatformIdentity().serviceUnusable = true;
        return;
    }
    // The id has to be stored before the fetch below, because OnLocalAnswer finds the player's own
    // entry by it.
    PlatformIdentity().myID = message.payload.id;
    PlatformIdentity().myOculusID = message.payload.name;
    Leaderboard().GetLeaderboardResults();
}

void OnCoreInitialized(const engine::store::Message<engine::store::NoPayload>& message) {
    if (message.isError) {
        LogStoreError("Core Initialize failed. (", message);
        PlatformIdentity().serviceUnusable = true;
        return;
    }
    if (engine::store::Store* store = engine::store::Service()) store->GetLoggedInUser().OnComplete(OnLoggedInUser);
}

}  // namespace

PlatformIdentityRecord& PlatformIdentity() { return Record<PlatformIdentityRecord>(); }

void PlatformManager::Awake() {
    engine::Ref<PlatformManager>& instance = PlatformIdentity().instance;
    // A later copy leaves here, before it could initialise the store a second time.
    if (instance && instance.get() != this) {
        engine::Destroy(&gameObject());
        return;
    }
    instance = engine::Ref<PlatformManager>(this);
    engine::DontDestroyOnLoad(gameObject());
    engine::store::Store* store = engine::store::Service();
    if (!store) {
        engine::Log::Warning("No platform store is set up; playing offline");
        return;
    }
    store->Initialize().OnComplete(OnCoreInitialized);
}
