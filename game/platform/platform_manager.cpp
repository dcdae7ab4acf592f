#include "game/platform/platform_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/platform/leaderboard.h"
#include "game/platform/platform_service.h"

namespace {

void OnLoggedInUser(const engine::store::Message<engine::store::User>& message) {
    if (message.isError) {
        LogStoreError("Get Logged In User error. (", message);
        PlatformManager::serviceUnusable = true;
        return;
    }
    PlatformManager::myID = message.payload.id;
    PlatformManager::myOculusID = message.payload.name;
    Leaderboard().GetLeaderboardResults();
}

void OnCoreInitialized(const engine::store::Message<engine::store::NoPayload>& message) {
    if (message.isError) {
        LogStoreError("Core Initialize failed. (", message);
        PlatformManager::serviceUnusable = true;
        return;
    }
    if (engine::store::Store* store = engine::store::Service()) store->GetLoggedInUser().OnComplete(OnLoggedInUser);
}

}  // namespace

void PlatformManager::Awake() {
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

void ResetPlatformManagerForTesting() {
    PlatformManager::instance.reset();
    PlatformManager::myID = 0;
    PlatformManager::myOculusID.clear();
    PlatformManager::serviceUnusable = false;
}
