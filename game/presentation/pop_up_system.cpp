#include "game/presentation/pop_up_system.h"

#include <utility>

PopUp::PopUp(int icon, std::string title, std::string description)
    : icon(icon), title(std::move(title)), description(std::move(description)) {}

void PopUpSystem::QueueMessage(int icon, std::string title, std::string description) {
    messageQueue.emplace_back(icon, std::move(title), std::move(description));
}
