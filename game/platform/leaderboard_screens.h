#pragma once
// The in-world screens of the online leaderboard and of the player's statistics.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/text_label.h"
#include "game/platform/stat.h"

// One leaderboard screen: cycles the three views (around the player, friends, top) and covers
// the screen with its offline panel until the board has answered.
class LeaderboardScreenSlideshow : public engine::Component {
public:
    float switchInterval = 5.0f;
    engine::Ref<engine::GameObject> offlineScreen;
    int currentScreenIndex = 0;

    void Start() override;
    void Update() override;

private:
    engine::Routine Slideshow();
};

// One row of a leaderboard screen, on the image that is the row's background.
class LeaderboardUIElement : public engine::Component {
public:
    bool isHeader = false;
    int index = 0;  // the row's place in the displayed view
    engine::Ref<engine::TextLabel> rankText;
    engine::Ref<engine::TextLabel> gamerTagText;
    engine::Ref<engine::TextLabel> scoreText;
    engine::Color primary{0, 0, 1, 1};
    engine::Color secondary{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};

    void Start() override;
    void Update() override;
    // Away from home (outside the ceremony and the locker room) the rows wear the opponent's colours.
    void SetColorScheme();

private:
    engine::MaterialPtr checkedMaterial_;
    uint32_t checkedRevision_ = 0;
    engine::Color checkedRow_{};
};

// A text showing one statistic.
class StatDisplayer : public engine::Component {
public:
    Stat displayedStat = Stat::TotalTouchdowns;
    bool activeUpdates = false;

    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::TextLabel> textArea;
};
