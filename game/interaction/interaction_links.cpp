#include "game/interaction/interaction_links.h"

#include "game/core/records.h"

InteractionLinks& InteractionLinkage() {
    static InteractionLinks record;
    static const bool joined = JoinResetList([] { record = {}; });
    (void)joined;
    return record;
}
