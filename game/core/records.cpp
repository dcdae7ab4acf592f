#include "game/core/records.h"

#include <vector>

namespace {

std::vector<void (*)()>& ResetList() {
    static std::vector<void (*)()> list;
    return list;
}

}  // namespace

bool JoinResetList(void (*reset)()) {
    ResetList().push_back(reset);
    return true;
}

void ResetAllRecords() {
    // A reset may reach another record for the first time and so join the list while it runs.
    for (std::size_t i = 0; i < ResetList().size(); ++i) ResetList()[i]();
}
