#pragma once
// Messages for the player (an unlock, say) wait here until a scene's pop-up panel shows them,
// one at a time in the order queued. The queue outlives scenes.
#include <deque>
#include <string>

struct PopUp {
    PopUp(int icon, std::string title, std::string description);

    int icon;
    std::string title;
    std::string description;
};

struct PopUpSystemRecord {
    std::deque<PopUp> messageQueue;

    void QueueMessage(int icon, std::string title, std::string description);
};

PopUpSystemRecord& PopUpSystem();
