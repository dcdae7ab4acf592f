#pragma once
// Shared by the platform records: the store when it can be used, and its error lines.
#include <cstdint>
#include <string_view>

#include "engine/store/store.h"

// The store when it is there and initialised and sign-in has not failed; null means play on offline.
engine::store::Store* ReadyStore();

// One error line: the fixed prefix, the code in decimal, "): " and the store's text.
void LogStoreError(std::string_view prefix, std::int32_t code, std::string_view text);

template <typename Payload>
void LogStoreError(std::string_view prefix, const engine::store::Message<Payload>& message) {
    LogStoreError(prefix, message.code, message.text);
}
