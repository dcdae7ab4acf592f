/*
 * Pumps one store before each update, and does nothing when none exists.
 */
#include "engine/store/store_system.h"

#include "engine/store/store.h"

namespace engine::store {

void StoreSystem::BeforeUpdate() {
    if (Store* store = store_ ? store_ : Service()) store->Pump();
}

}  // namespace engine::store
