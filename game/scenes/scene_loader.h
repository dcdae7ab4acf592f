#pragma once
// Every scene change: the loader of the scene being left fades the view and the game's volume
// out, loads the next scene, and the next scene's loader fades both in again. The title has its
// own loader with its own flags, so the title's fade never touches the field's.
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"

// The flags one kind of loader shares between its instances.
struct SceneLoaderGlobals {
    // The fade-in of the current scene has finished.
    bool doneFading = false;
    // A change has been asked for; cleared only when the next scene's loader starts.
    bool activating = false;
    // The resolved name of the scene to load.
    std::string sceneName;
    // The background load of a preload, or none.
    std::shared_ptr<engine::AsyncOperation> loader;
};
SceneLoaderGlobals& SceneLoaderStatics();
SceneLoaderGlobals& SceneLoaderTitleStatics();

// The game's mixer, shared by every scene: "GameVolume" is the master level the loaders fade,
// "MusicVolume" the music's under it.
struct GameAudioRecord {
    engine::AudioMixerPtr mixer = MakeGameMixer();
    static engine::AudioMixerPtr MakeGameMixer();
};
GameAudioRecord& GameAudio();
// The mixer group every game sound plays through ("GameVolume").
engine::AudioMixerGroupPtr GameVolumeGroup();

// The crowd gate of a field scene's fade-in: whether the stadium's crowd sections have all been
// merged into their meshes. The field stays dark until then.
inline constexpr int FIELD_CROWD_SECTIONS = 4;
bool CrowdSectionsMerged();

class SceneLoaderBase : public engine::Component {
public:
    static constexpr float FADE_SECONDS = 1.0f;
    static constexpr float VOLUME_FADE_RATE = 15.0f;
    static constexpr float FULL_VOLUME_DB = 0.0f;
    static constexpr float SILENT_VOLUME_DB = -80.0f;
    // The volume fades stop once within this much of their end, and then set the end itself.
    static constexpr float VOLUME_FADE_IN_DONE_DB = -1.0f;
    static constexpr float VOLUME_FADE_OUT_DONE_DB = -79.0f;

    // Scene settings.
    std::string scene;
    bool autoActivate = true;
    float autoActivateTime = 0.0f;
    bool preload = false;
    engine::AudioMixerPtr audioManager = GameAudio().mixer;

    // Run-time state.
    bool activated = false;
    bool initComplete = false;
    float activateAt = 0.0f;

    void Start() override;
    void Update() override;

protected:
    virtual SceneLoaderGlobals& statics() const = 0;
    // The scene the loader's own `scene` setting names, as this kind of loader resolves it.
    virtual std::string ResolveOwnScene() const = 0;
    virtual bool PreloadsAtStart() const = 0;
    virtual bool WaitsForCrowd() const = 0;
    virtual void PlayActivateSound();

    engine::Routine FadeIn();
    engine::Routine LoadLevel();
    engine::Routine FadeVolumeIn();
    engine::Routine FadeVolumeOut();

    static void ActivateOn(SceneLoaderGlobals& globals);
    static float LoadPercentageOf(const SceneLoaderGlobals& globals);
    static void BeginLoadOf(SceneLoaderGlobals& globals);
};

class SceneLoader : public SceneLoaderBase {
public:
    // Resolves the name ("Field" to the round's stadium with the league word, "FieldPlayTest" and
    // "FieldExhibitionGame" with the league word) and asks for the change. The name given last
    // before the next scene starts is the one loaded.
    static void Activate(std::string_view scene);
    // Asks for the change to the name already set; a change under way makes this do nothing.
    static void Activate();
    // fieldName followed by the save game's league word.
    static std::string GetSceneName(std::string_view fieldName);
    // The scene a request for `scene` loads.
    static std::string Resolve(std::string_view scene);
    // The background load's progress over 0.9 (1: loaded, waiting to be activated); 0 without one.
    static float LoadPercentage();
    static void BeginLoad();
    static bool doneFading() { return SceneLoaderStatics().doneFading; }

protected:
    SceneLoaderGlobals& statics() const override { return SceneLoaderStatics(); }
    std::string ResolveOwnScene() const override { return Resolve(scene); }
    bool PreloadsAtStart() const override { return preload; }
    bool WaitsForCrowd() const override { return true; }
};

class SceneLoaderTitle : public SceneLoaderBase {
public:
    // Taken from the loader's own object when it starts.
    engine::Ref<engine::AudioSource> activateSound;

    // "Field" becomes the round's stadium without a league word; nothing in the game calls this.
    static void Activate(std::string_view scene);
    static void Activate();
    static float LoadPercentage();
    static void BeginLoad();

    void Start() override;

protected:
    SceneLoaderGlobals& statics() const override { return SceneLoaderTitleStatics(); }
    std::string ResolveOwnScene() const override { return scene; }
    bool PreloadsAtStart() const override { return false; }
    bool WaitsForCrowd() const override { return false; }
    void PlayActivateSound() override;
};

// The scene actually loaded for a resolved name: the name itself when it exists, else one log line
// and the locker room, so a missing scene never strands the player.
std::string ExistingSceneOrLockerRoom(const std::string& sceneName);

// Loads the first scene of a run at once (nothing is shown yet, so there is nothing to fade out),
// resolving the name as a request would. False when neither it nor the locker room exists.
bool LoadFirstScene(std::string_view scene);
