/*
 * Plays the locker-room and field music through one player that outlives scene loads. The saved
 * track number, with a negative value for music off, drives the player, the boombox's indicators
 * and the muting of a scene's own source. A scene load clears a flag, and the next frame on a
 * field then chooses the track. From there on the sources are mixed by volume alone: Update fades
 * each of them towards 0 or 1 by scene and by whether the ball is on fire.
 */
#include "game/presentation/music.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/text_case.h"
#include "engine/core/time.h"
#include "game/core/game_manager.h"
#include "game/core/records.h"
#include "game/modes/conference.h"
#include "game/play/football.h"

MusicGlobals& MusicStatics() { return Record<MusicGlobals>(); }

namespace {

void StopIfPlaying(engine::AudioSource* source) {
    if (source && source->isPlaying()) source->Stop();
}

}  // namespace

void Music::Start() {
    MusicGlobals& music = MusicStatics();
    // A scene that brings its own player loses it here; the one already running keeps its sources
    // and its place in the track.
    if (music.self && music.self.get() != this) {
        engine::Destroy(&gameObject());
        return;
    }
    music.self = this;
    engine::DontDestroyOnLoad(gameObject());
    PlaySelectedTrack();
}

void Music::OnEnable() {
    sceneLoadedHandler_ =
        engine::Engine::Get().scenes().AddSceneLoaded([this](const std::string&) { musicSet = false; });
}

void Music::OnDisable() {
    // The handler captures this object, so it must be gone before the object is. Zero stands for
    // no handler.
    if (sceneLoadedHandler_ != 0) engine::Engine::Get().scenes().RemoveSceneLoaded(sceneLoadedHandler_);
    sceneLoadedHandler_ = 0;
}

void Music::PlaySelectedTrack() {
    const int selected = GameManager().saveGame.music;
    // Starts the locker track alone; field tracks are loaded by ChooseFieldMusic. A number beyond
    // the list or a missing clip leaves the source as it is.
    if (selected >= 0) {
        if (selected < int(tracks.size()) && tracks[std::size_t(selected)].lockerClip && lockerSource) {
            lockerSource->clip = tracks[std::size_t(selected)].lockerClip;
            lockerSource->Play();
        }
        return;
    }
    StopIfPlaying(lockerSource.get());
    StopIfPlaying(fieldSource.get());
    StopIfPlaying(fireSource.get());
    musicSet = true;
}

void Music::NextTrack() {
    Music* self = MusicStatics().self.get();
    if (!self) return;
    SaveGame& save = GameManager().saveGame;
    // Three tracks cycle 0, 1, 2, -1, 0. With an empty list the choice stays at -1.
    if (++save.music >= int(self->tracks.size())) save.music = -1;
    save.Save();
    self->PlaySelectedTrack();
}

void Music::Fade(engine::AudioSource* source, float volume) const {
    if (!source) return;
    // At 60 frames a second and rate 20 a frame covers a third of the remaining distance. The cap
    // keeps a long frame from overshooting.
    const float t = std::min(fadeRate * engine::Time::deltaTime, 1.0f);
    source->volume += (volume - source->volume) * t;
}

void Music::LoadFieldTrack(int index) {
    // An index outside the list keeps the current track and its number.
    if (index < 0 || index >= int(tracks.size())) return;
    currentIndex = index;
    const MusicTrack& track = tracks[std::size_t(index)];
    // The fire layer starts with the field track, so the two stay in step.
    for (auto [source, clip] : {std::pair{fieldSource.get(), track.fieldClip}, std::pair{fireSource.get(), track.fireClip}}) {
        if (!source) continue;
        source->clip = clip;
        source->Play();
    }
}

void Music::ChooseFieldMusic() {
    const GameManagerRecord& game = GameManager();
    const int selected = game.saveGame.music;
    if (game.state == PlayState::Start && selected >= 0) {
        if (Conference().round < CHAMPIONSHIP_ROUND) {
            // At home the user's chosen track plays, away the one numbered like the opponent.
            const int index = Conference().homeGame() ? selected : Conference().oppIndex();
            // Loading restarts the sources, so a track that is already the current one is left
            // alone.
            if (index != currentIndex) LoadFieldTrack(index);
        } else {
            LoadFieldTrack(CHAMPIONSHIP_TRACK);
        }
    } else if (game.state == PlayState::Award) {
        StopIfPlaying(fieldSource.get());
        StopIfPlaying(fireSource.get());
    }
    // Set whichever branch ran, so the choice is made once per scene load; in states other than
    // Start and Award the sources are left as they are.
    musicSet = true;
}

void Music::Update() {
    const float volume = GameManager().saveGame.musicVolume;
    if (std::abs(currentMusicVol - volume) > 1e-6f) {
        currentMusicVol = volume;
        // Maps the saved 0 to 1 onto -80 to 20, with 0.8 giving 0.
        if (audioManager) audioManager->SetFloat("MusicVolume", volume * 100 - 80);
    }

    // Matched without a lowered copy: this runs every frame.
    const std::string_view scene = engine::Engine::Get().scenes().activeSceneName();
    // A prefix match, so any scene whose name begins with "field" counts.
    const bool field = engine::EqualsIgnoringCase(scene.substr(0, 5), "field");
    // Practice on a field falls in here too, and as its scene is not the locker room all three
    // sources fade out.
    if (!field || GameManager().practiceMode) {
        const bool locker = engine::EqualsIgnoringCase(scene, "lockerroom");
        Fade(fieldSource.get(), 0);
        Fade(fireSource.get(), 0);
        Fade(lockerSource.get(), locker ? 1 : 0);
        return;
    }
    if (!musicSet) ChooseFieldMusic();
    Fade(lockerSource.get(), 0);
    Fade(fieldSource.get(), 1);
    // The fire layer keeps running at volume 0, which is what lets it come in on the beat.
    Fade(fireSource.get(), FootballStatics().onFire ? 1 : 0);
}

// ---- Boombox ----

engine::GameObject* Boombox::Indicator(int music) const {
    if (indicators.empty()) return nullptr;
    // Music off maps to the last indicator: with 10 of them, -1 gives index 9.
    const int index = music < 0 ? int(indicators.size()) - 1 : music;
    return index < int(indicators.size()) ? indicators[std::size_t(index)].get() : nullptr;
}

void Boombox::Update() {
    const int music = GameManager().saveGame.music;
    if (music == currentIndicator) return;
    // Old off before new on: should both numbers map to the same indicator, it ends up lit.
    if (engine::GameObject* old = Indicator(currentIndicator)) old->SetActive(false);
    if (engine::GameObject* shown = Indicator(music)) shown->SetActive(true);
    currentIndicator = music;
}

// ---- MuteMusic ----

void MuteMusic::Start() {
    if (GameManager().saveGame.music < 0) StopIfPlaying(GetComponent<engine::AudioSource>());
}
