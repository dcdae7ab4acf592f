/*
 * Holds messages in one shared queue and shows them one panel at a time. A message can be queued
 * with no pop-up system in the scene, since the queue lives in a record of its own. Each frame the
 * system waits while its current panel still exists, then makes a panel for the front message,
 * fills it and drops that message. Destroying the panel, from its animation or from the timer, is
 * what lets the next message out.
 */
#include "game/presentation/pop_up_system.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "game/core/records.h"

PopUp::PopUp(int icon, std::string title, std::string description)
    : icon(icon), title(std::move(title)), description(std::move(description)) {}

PopUpSystemGlobals& PopUpSystemStatics() { return Record<PopUpSystemGlobals>(); }

void PopUpSystem::QueueMessage(int icon, std::string title, std::string description) {
    PopUpSystemStatics().messageQueue.emplace_back(icon, std::move(title), std::move(description));
}

void PopUpSystem::Update() {
    std::deque<PopUp>& queue = PopUpSystemStatics().messageQueue;
    if (queue.empty() || currentPopUp) return;
    engine::GameObject* panel =
        engine::Instantiate(popUpPreab, transform().position(), transform().rotation(), &transform());
    // Without a panel the message stays at the front and is tried again next frame.
    if (!panel) return;
    currentPopUp = engine::Ref<engine::GameObject>(*panel);
    const PopUp& next = queue.front();
    if (auto* message = panel->GetComponent<PopUpMessage>()) {
        // An icon number outside the list, such as -1, shows the message with no sprite.
        const bool known = next.icon >= 0 && next.icon < static_cast<int>(icons.size());
        message->SetMessage(known ? icons[static_cast<std::size_t>(next.icon)] : nullptr, next.title,
                            next.description);
    }
    // Popped last, because `next` refers into the queue until the panel is filled.
    queue.pop_front();
}

void PopUpMessage::SetMessage(engine::SpritePtr sprite, const std::string& titleText,
                              const std::string& descriptionText) {
    if (icon) icon->sprite = std::move(sprite);
    if (title) title->text = titleText;
    if (description) description->text = descriptionText;
}

void PopUpMessage::DestroyPopUp() { engine::Destroy(&gameObject()); }

void PointPopup::SetText(int value) {
    if (text) text->text = "ROUND BONUS\n+" + std::to_string(value) + " PTS";
}

void PointPopup::DestroyPopup() { engine::Destroy(&gameObject()); }

void PanelTimer::Update() {
    age_ += engine::Time::deltaTime;
    if (age_ < lifetime) return;
    // Pushes the limit out of reach, so a later Update cannot ask for the removal a second time.
    lifetime = 1e30f;
    if (auto* message = GetComponent<PopUpMessage>()) {
        message->DestroyPopUp();
    } else if (auto* points = GetComponent<PointPopup>()) {
        points->DestroyPopup();
    } else {
        engine::Destroy(&gameObject());
    }
}
