#pragma once
// Messages for the player (an unlock, say) wait here until a scene's pop-up panel shows them,
// one at a time in the order queued. The queue outlives scenes.
#include <deque>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/render/text_label.h"

struct PopUp {
    PopUp(int icon, std::string title, std::string description);

    int icon;
    std::string title;
    std::string description;
};

struct PopUpSystemGlobals {
    std::deque<PopUp> messageQueue;
};

PopUpSystemGlobals& PopUpSystemStatics();

// Shows the queued messages on panels made from `popUpPreab` at its own place, one panel at a
// time: the next comes the frame after the panel on show has removed itself.
class PopUpSystem : public engine::Component {
public:
    std::string popUpPreab;
    std::vector<engine::SpritePtr> icons;
    engine::Ref<engine::GameObject> currentPopUp;

    static void QueueMessage(int icon, std::string title, std::string description);

    void Update() override;
};

// The panel of one message.
class PopUpMessage : public engine::Component {
public:
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::TextLabel> title;
    engine::Ref<engine::TextLabel> description;

    void SetMessage(engine::SpritePtr sprite, const std::string& titleText, const std::string& descriptionText);
    // The panel's own animation calls it when the panel has been on show long enough.
    void DestroyPopUp();
};

// The round's bonus points on a panel.
class PointPopup : public engine::Component {
public:
    engine::Ref<engine::TextLabel> text;

    void SetText(int value);
    void DestroyPopup();
};

// Removes its object after `lifetime` seconds: the stand-in for a panel's animation ending.
class PanelTimer : public engine::Component {
public:
    float lifetime = 3;

    void Update() override;

private:
    float age_ = 0;
};
