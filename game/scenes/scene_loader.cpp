/*
 * Runs scene changes through a shared record of flags, one for the ordinary loaders and one for
 * the title's. A loader's Start clears the record and fades in; a static Activate from anywhere
 * only raises a flag, which the loader's Update turns into a LoadLevel routine. That routine fades
 * out, then releases a held background load or starts a new one. Start in the next scene clears
 * the flags again, and until then further requests start no second change.
 */
#include "game/scenes/scene_loader.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/xr/xr_device.h"
#include "game/core/game_manager.h"
#include "game/core/records.h"
#include "game/core/scene_requests.h"
#include "game/modes/conference.h"
#include "game/presentation/crowd.h"
#include "game/presentation/mustache.h"

namespace {

constexpr const char* LOCKER_ROOM = "LockerRoom";

// A type of its own gives the title a separate record with the same fields.
struct TitleLoaderGlobals : SceneLoaderGlobals {};

// Goes by the name alone, so the play test and exhibition fields count as well.
bool InFieldScene() {
    return engine::Engine::Get().scenes().activeSceneName().find("Field") != std::string::npos;
}

engine::xr::ScreenFade& ScreenFade() { return engine::xr::XrDevice::Get().fade(); }

float GameVolume(const engine::AudioMixerPtr& mixer) {
    // This value stands when there is no mixer to ask.
    float decibels = SceneLoaderBase::FULL_VOLUME_DB;
    if (mixer) mixer->GetFloat("GameVolume", decibels);
    return decibels;
}

// One frame's step of a volume fade: the linear blend towards `target` by frame time x 15.
void StepGameVolume(const engine::AudioMixerPtr& mixer, float target) {
    const float current = GameVolume(mixer);
    // At 60 frames a second t is 0.25, so a step from -80 towards 0 lands on -60. The cap at 1
    // keeps a frame longer than 1/15 s from overshooting. Callers check the mixer first, as it is
    // used here without a test.
    const float t = std::min(engine::Time::deltaTime * SceneLoaderBase::VOLUME_FADE_RATE, 1.0f);
    mixer->SetFloat("GameVolume", current + (target - current) * t);
}

}  // namespace

SceneLoaderGlobals& SceneLoaderStatics() { return Record<SceneLoaderGlobals>(); }
SceneLoaderGlobals& SceneLoaderTitleStatics() { return Record<TitleLoaderGlobals>(); }

engine::AudioMixerPtr GameAudioRecord::MakeGameMixer() {
    auto mixer = std::make_shared<engine::AudioMixer>("Game");
    // The coach's voice turns everything down through a level of its own, above the one the
    // loaders fade, so neither undoes the other.
    const engine::AudioMixerGroupPtr duck = mixer->AddGroup("Duck");
    const engine::AudioMixerGroupPtr game = mixer->AddGroup("Game", duck);
    // Music hangs under the game group, so the loaders' fade takes it down too while its own level
    // stays untouched.
    const engine::AudioMixerGroupPtr music = mixer->AddGroup("Music", game);
    mixer->ExposeParameter(Mustache::DUCK_PARAMETER, duck);
    mixer->ExposeParameter("GameVolume", game);
    mixer->ExposeParameter("MusicVolume", music);
    return mixer;
}

GameAudioRecord& GameAudio() { return Record<GameAudioRecord>(); }

engine::AudioMixerGroupPtr GameVolumeGroup() { return GameAudio().mixer->FindGroup("Game"); }

bool CrowdSectionsMerged() { return CrowdCombiner::MergedCrowds() >= FIELD_CROWD_SECTIONS; }

// --- the loaders' shared life --------------------------------------------------------------------

void SceneLoaderBase::Start() {
    SceneLoaderGlobals& globals = statics();
    globals.doneFading = false;
    // Left set, the request that led here would make this loader leave again in its first Update.
    globals.activating = false;
    globals.sceneName = ResolveOwnScene();
    // A background load begun in an earlier scene is over: this scene is what it led to, or it
    // was left behind.
    globals.loader.reset();
    StartRoutine(FadeIn());
    if (PreloadsAtStart()) {
        globals.loader = engine::Engine::Get().scenes().LoadSceneAsync(ExistingSceneOrLockerRoom(globals.sceneName));
        // Held back, so the scene loads behind the current one and appears only when LoadLevel
        // lets it.
        globals.loader->allowSceneActivation = false;
    }
    // Without a positive time activateAt stays 0, so a loader with autoActivate on asks for its
    // change in its first Update.
    if (autoActivate && autoActivateTime > 0) activateAt = engine::Time::time + autoActivateTime;
}

void SceneLoaderBase::Update() {
    // Releases FadeIn, which keeps the view dark until the loader has had one Update.
    initComplete = true;
    SceneLoaderGlobals& globals = statics();
    if (autoActivate && engine::Time::time >= activateAt) ActivateOn(globals);
    // The shared flag says a change is wanted; the loader's own flag makes it start LoadLevel
    // once, though the shared one stays set during the whole fade.
    if (globals.activating && !activated) {
        activated = true;
        PlayActivateSound();
        StartRoutine(LoadLevel());
    }
}

void SceneLoaderBase::PlayActivateSound() {
    if (auto* source = GetComponent<engine::AudioSource>()) source->Play();
}

engine::Routine SceneLoaderBase::FadeIn() {
    while (!initComplete) {
        ScreenFade().SetLevel(1);
        co_await engine::NextFrame{};
    }
    // Runs alongside, so the sound comes up even while the view still waits for the crowd.
    StartRoutine(FadeVolumeIn());
    while (WaitsForCrowd() && InFieldScene() && !CrowdSectionsMerged()) {
        // Sets full darkness again each frame until the crowd is merged; scenes without "Field" in
        // their name skip this wait.
        ScreenFade().SetLevel(1);
        co_await engine::NextFrame{};
    }
    ScreenFade().FadeIn(FADE_SECONDS);
    co_await engine::WaitForSeconds{FADE_SECONDS};
    statics().doneFading = true;
}

engine::Routine SceneLoaderBase::LoadLevel() {
    // The volume fades beside the view; only the view's second is waited for before loading.
    StartRoutine(FadeVolumeOut());
    ScreenFade().FadeOut(FADE_SECONDS);
    co_await engine::WaitForSeconds{FADE_SECONDS};
    SceneLoaderGlobals& globals = statics();
    engine::SceneManager& scenes = engine::Engine::Get().scenes();
    // A preloading loader releases what it holds without comparing names, so the scene preloaded
    // is the one that appears.
    if (preload && globals.loader) {
        globals.loader->allowSceneActivation = true;
        co_return;
    }
    // Read after the fade, so a name requested during that second still counts when there is no
    // preload.
    const std::string target = ExistingSceneOrLockerRoom(globals.sceneName);
    // A background load begun for this very scene is let through rather than loaded twice.
    if (globals.loader && !globals.loader->isDone && globals.loader->sceneName == target) {
        globals.loader->allowSceneActivation = true;
        co_return;
    }
    globals.loader = scenes.LoadSceneAsync(target);
}

// The blend only nears its end, so a fade that ran sets the end itself: full volume after a
// fade-in, silence after a fade-out. A level already near full is left as it is.
engine::Routine SceneLoaderBase::FadeVolumeIn() {
    if (!audioManager) co_return;
    bool faded = false;
    // From -80 dB at 60 frames a second each step keeps three quarters of the distance: -60, -45,
    // and so on, passing -1 after 16 frames.
    while (GameVolume(audioManager) <= VOLUME_FADE_IN_DONE_DB) {
        StepGameVolume(audioManager, FULL_VOLUME_DB);
        faded = true;
        co_await engine::NextFrame{};
    }
    if (faded) audioManager->SetFloat("GameVolume", FULL_VOLUME_DB);
}

engine::Routine SceneLoaderBase::FadeVolumeOut() {
    if (!audioManager) co_return;
    // Already silent game volume skips the loop and is simply set to its end.
    while (GameVolume(audioManager) >= VOLUME_FADE_OUT_DONE_DB) {
        StepGameVolume(audioManager, SILENT_VOLUME_DB);
        co_await engine::NextFrame{};
    }
    audioManager->SetFloat("GameVolume", SILENT_VOLUME_DB);
}

void SceneLoaderBase::ActivateOn(SceneLoaderGlobals& globals) {
    // A repeated request changes nothing, so callers may ask every frame.
    if (globals.activating) return;
    globals.activating = true;
    // From here the scene counts as leaving, and code that waits for the finished fade sees false
    // again.
    globals.doneFading = false;
}

float SceneLoaderBase::LoadPercentageOf(const SceneLoaderGlobals& globals) {
    if (!globals.loader || globals.loader->failed) return 0.0f;
    // Progress of 0.45 reads as 0.5 and 0.9 as 1, the value TitleSkip waits for. A failed load
    // reads 0, so it never looks ready.
    return globals.loader->progress / 0.9f;
}

// Needs the scene name in the record beforehand, which a loader's Start or a named request puts
// there. The load stays held until LoadLevel releases it.
void SceneLoaderBase::BeginLoadOf(SceneLoaderGlobals& globals) {
    globals.loader = engine::Engine::Get().scenes().LoadSceneAsync(ExistingSceneOrLockerRoom(globals.sceneName));
    globals.loader->allowSceneActivation = false;
}

// --- SceneLoader -----------------------------------------------------------------------------------

std::string SceneLoader::GetSceneName(std::string_view fieldName) {
    return std::string(fieldName) +
           std::string(LeagueSceneWord(static_cast<LeagueType>(GameManager().saveGame.leagueType)));
}

std::string SceneLoader::Resolve(std::string_view scene) {
    if (scene == "Field") return GetSceneName(Conference().fieldName());
    if (scene == "FieldPlayTest" || scene == "FieldExhibitionGame") return GetSceneName(scene);
    return std::string(scene);
}

void SceneLoader::Activate(std::string_view scene) {
    // Written even when a change is under way, which is how a later request can replace the name
    // while the flag stays as it is.
    SceneLoaderStatics().sceneName = Resolve(scene);
    Activate();
}

void SceneLoader::Activate() { ActivateOn(SceneLoaderStatics()); }
float SceneLoader::LoadPercentage() { return LoadPercentageOf(SceneLoaderStatics()); }
void SceneLoader::BeginLoad() { BeginLoadOf(SceneLoaderStatics()); }

// --- SceneLoaderTitle ------------------------------------------------------------------------------

void SceneLoaderTitle::Start() {
    // Fetched before the base Start, so the sound is at hand by the time an Update can activate
    // the loader.
    activateSound = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
    SceneLoaderBase::Start();
}

void SceneLoaderTitle::PlayActivateSound() {
    if (activateSound) activateSound->Play();
}

void SceneLoaderTitle::Activate(std::string_view scene) {
    SceneLoaderTitleStatics().sceneName = scene == "Field" ? Conference().fieldName() : std::string(scene);
    Activate();
}

void SceneLoaderTitle::Activate() { ActivateOn(SceneLoaderTitleStatics()); }
float SceneLoaderTitle::LoadPercentage() { return LoadPercentageOf(SceneLoaderTitleStatics()); }
void SceneLoaderTitle::BeginLoad() { BeginLoadOf(SceneLoaderTitleStatics()); }

// --- names and the first scene ---------------------------------------------------------------------

std::string ExistingSceneOrLockerRoom(const std::string& sceneName) {
    // Names are checked just before loading, so both preloads and direct loads get the same
    // fallback.
    if (engine::Engine::Get().scenes().Has(sceneName)) return sceneName;
    engine::Log::Error("Unknown scene '" + sceneName + "'; going to the locker room");
    return LOCKER_ROOM;
}

bool LoadFirstScene(std::string_view scene) {
    // A run that starts again in the same process (the sim's next match) begins with no change
    // under way.
    SceneLoaderStatics().activating = false;
    SceneLoaderStatics().doneFading = false;
    // Resolving reads the save game and conference records, so these must hold the run's values
    // before this call.
    const std::string target = ExistingSceneOrLockerRoom(SceneLoader::Resolve(scene));
    return engine::Engine::Get().scenes().LoadScene(target);
}

// --- what the subsystems below the loaders call ----------------------------------------------------

void ActivateScene(std::string_view sceneName) { SceneLoader::Activate(sceneName); }
// Answers for the ordinary loaders' record only; the title's fade doesn't show here.
bool SceneFadeDone() { return SceneLoader::doneFading(); }
float TitleLoadPercentage() { return SceneLoaderTitle::LoadPercentage(); }
void ActivateTitleScene() { SceneLoaderTitle::Activate(); }
