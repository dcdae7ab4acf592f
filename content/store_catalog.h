#pragma once
#include "engine/store/catalog.h"

namespace content {

// The leaderboards and achievements this game defines on the store; the local store creates them
// on first use. Counting achievements unlock at the targets given here.
const engine::store::Catalog& StoreCatalog();

}  // namespace content
