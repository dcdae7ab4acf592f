/*
 * Gives the platform code one test for a usable store and one format for its errors.
 */
#include "game/platform/platform_service.h"

#include <string>

#include "engine/core/log.h"
#include "game/platform/platform_manager.h"

engine::store::Store* ReadyStore() {
    if (PlatformIdentity().serviceUnusable) return nullptr;
    engine::store::Store* store = engine::store::Service();
    return store && store->IsInitialized() ? store : nullptr;
}

// The prefix must bring the opening bracket that "): " closes.
void LogStoreError(std::string_view prefix, std::int32_t code, std::string_view text) {
    std::string line(prefix);
    line += std::to_string(code);
    line += "): ";
    line += text;
    engine::Log::Error(line);
}
