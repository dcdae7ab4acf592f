#pragma once
// Plugs the store into the frame loop: once per frame, after input and before any Update, the
// answers that are due reach their handlers.
#include "engine/core/engine.h"

namespace engine::store {

class Store;

class StoreSystem : public System {
public:
    // Pumps whatever Service() is at the time, so the backend can be set or swapped later.
    StoreSystem() = default;
    // Pumps this store only.
    explicit StoreSystem(Store& store) : store_(&store) {}

    void BeforeUpdate() override;

private:
    Store* store_ = nullptr;
};

}  // namespace engine::store
