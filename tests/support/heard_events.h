#pragma once
// A record, by name and in the order raised, of every notification of the game's event hub.
#include <cstddef>
#include <string>
#include <vector>

#include "game/core/events.h"

namespace testing_support {

// Appends the name of each notification the hub raises to `heard`, listening as `owner`.
inline void HearAllEvents(const void* owner, std::vector<std::string>& heard) {
    const auto lists = Events().All();
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const std::string name(EventsRecord::Names()[i]);
        lists[i]->Add(owner, name, [&heard, name] { heard.push_back(name); });
    }
}

}  // namespace testing_support
