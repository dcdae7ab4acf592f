/*
 * Builds each message in place at the back of a shared queue, so the oldest one stays at the front
 * for display.
 */
#include "game/presentation/pop_up_system.h"

#include <utility>

#include "game/core/records.h"

PopUp::PopUp(int icon, std::string title, std::string description)
    : icon(icon), title(std::move(title)), description(std::move(description)) {}

PopUpSystemRecord& PopUpSystem() { return Record<PopUpSystemRecord>(); }

void PopUpSystemRecord::QueueMessage(int icon, std::string title, std::string description) {
    messageQueue.emplace_back(icon, std::move(title), std::move(description));
}
