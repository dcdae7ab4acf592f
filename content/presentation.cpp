#include "content/presentation.h"

#include "content/ambient_props.h"
#include "content/crowd_sounds.h"
#include "content/meshes.h"
#include "content/music.h"
#include "content/sideline.h"
#include "content/voices.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/interaction/hand.h"
#include "game/presentation/announcer.h"
#include "game/presentation/music.h"
#include "game/presentation/mustache.h"
#include "game/presentation/reactions.h"
#include "game/scenes/scene_loader.h"

namespace content {
namespace {

engine::AudioSource& AddSource(engine::GameObject& object, engine::AudioClipPtr clip, float volume = 1,
                               bool loop = false) {
    auto& source = object.AddComponent<engine::AudioSource>();
    source.outputAudioMixerGroup = GameVolumeGroup();
    source.clip = std::move(clip);
    source.volume = volume;
    source.loop = loop;
    return source;
}

engine::AudioSource& AddSourceObject(engine::Transform* parent, const char* name, engine::AudioClipPtr clip,
                                     float volume = 1, bool loop = false) {
    return AddSource(*engine::GameObject::Create(name, parent), std::move(clip), volume, loop);
}

void BuildAnnouncer() {
    engine::GameObject& announcer = *engine::GameObject::Create("Announcer");
    announcer.transform().SetPosition({0, 20, 125});
    AddSource(announcer, nullptr);
    FillAnnouncer(announcer.AddComponent<Announcer>());
}

// The quarterback's own voice, at his head; both hands call the snap through it.
void BuildMouth() {
    engine::GameObject* head = engine::FindWithTag("Head");
    if (!head) return;
    engine::GameObject& mouth = *engine::GameObject::Create("Mouth", &head->transform());
    AddSource(mouth, nullptr);
    mouth.AddComponent<Mouth>().voices = QuarterbackVoices();
    for (engine::GameObject* hand : engine::FindObjectsWithTag("Hand")) {
        if (auto* h = hand->GetComponent<Hand>()) h->mouth = &mouth;
    }
}

// The bells are the first three sources of the crowd noise's own object; the rest sit below it.
void BuildCrowdNoise() {
    engine::GameObject& crowd = *engine::GameObject::Create("Crowd Noise");
    for (const engine::AudioClipPtr& bell : BellClips()) AddSource(crowd, bell, 0.8f);
    auto& noise = crowd.AddComponent<CrowdNoise>();
    noise.uproar = &AddSourceObject(&crowd.transform(), "Uproar", CrowdCheerClip(), 0);
    noise.boo = &AddSourceObject(&crowd.transform(), "Boo", CrowdBooClip(), 0);
    noise.whistle = &AddSourceObject(&crowd.transform(), "Whistle", WhistleClip(), 0.8f);
    AddSourceObject(&crowd.transform(), "Murmur", CrowdMurmurClip(), 0.5f, true).playOnAwake = true;
}

// The tutorial's coach speaks on the field through the sideline coach's own voice, which his grunts
// share; half spatial, so a line is still heard from the pocket thirty yards away.
void BuildFieldCoachVoice() {
    engine::GameObject* voice = engine::Find("Mustache");
    if (!voice) return;
    if (auto* source = voice->GetComponent<engine::AudioSource>()) source->spatialBlend = 0.5f;
    voice->AddComponent<engine::Animator>();
    voice->AddComponent<Mustache>().audioManager = GameAudio().mixer;
}

}  // namespace

void BuildMusicPlayer() {
    engine::GameObject& player = *engine::GameObject::Create("Music");
    auto& music = player.AddComponent<Music>();
    music.lockerSource = &AddSourceObject(&player.transform(), "Locker Music", nullptr, 0, true);
    music.fieldSource = &AddSourceObject(&player.transform(), "Field Music", nullptr, 0, true);
    music.fireSource = &AddSourceObject(&player.transform(), "Fire Music", nullptr, 0, true);
    music.tracks = MusicTracks();
    music.audioManager = GameAudio().mixer;
    for (auto* source : {music.lockerSource.get(), music.fieldSource.get(), music.fireSource.get()}) {
        source->outputAudioMixerGroup = GameAudio().mixer->FindGroup("Music");
    }
}

void BuildStadiumPresentation() {
    BuildAnnouncer();
    BuildMouth();
    BuildCrowdNoise();
    BuildMusicPlayer();
    BuildSideline();
    BuildFieldCoachVoice();
    BuildStadiumAmbience();
}

}  // namespace content

namespace content {

void BuildLockerRoomPresentation(engine::Transform* room, const engine::Vector3& boomboxAt) {
    BuildMusicPlayer();

    // The boombox: a click plays the next track; a light per track and a red one for music off.
    engine::GameObject& boombox =
        AddMeshPart(room, "Boombox", BoxMesh({0.5f, 0.28f, 0.18f}), SolidMaterial("Boombox", {0.1f, 0.1f, 0.12f, 1}),
                    {boomboxAt});
    // A still body, so the hand's touch finds it as it finds the room's buttons.
    auto& body = boombox.AddComponent<engine::Rigidbody>();
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    boombox.AddComponent<engine::BoxCollider>().SetSize({0.5f, 0.28f, 0.18f});
    auto& box = boombox.AddComponent<Boombox>();
    for (int i = 0; i <= kMusicTracks; ++i) {
        const bool off = i == kMusicTracks;
        engine::GameObject& light = AddMeshPart(
            &boombox.transform(), off ? "Music Off Light" : "Track Light " + std::to_string(i + 1),
            BoxMesh({0.03f, 0.03f, 0.01f}),
            SolidMaterial(off ? "Music Off Light" : "Track Light", off ? engine::Color{1, 0.1f, 0.1f, 1} : engine::Color{0.2f, 1, 0.3f, 1}),
            {{-0.2f + 0.04f * float(i), 0.09f, -0.095f}});
        light.SetActive(false);
        box.indicators.push_back(&light);
    }

    // The tutorial coach's voice.
    engine::GameObject& coach = *engine::GameObject::Create("Coach Voice", room);
    coach.transform().SetLocalPosition({0, 1.7f, 2.6f});
    AddSource(coach, nullptr);
    coach.AddComponent<engine::Animator>();
    coach.AddComponent<Mustache>().audioManager = GameAudio().mixer;

    // The announcer greets the player's team as he walks in.
    engine::GameObject& greeting = *engine::GameObject::Create("Team Call", room);
    AddSource(greeting, nullptr);
    greeting.AddComponent<TeamNameAudio>().teamNameClips = TeamNameClips();
}

void BuildRoundCall() {
    engine::GameObject& call = *engine::GameObject::Create("Round Call");
    AddSource(call, nullptr);
    call.AddComponent<RoundAudioClip>().roundNumberClips = RoundNumberClips();
}

}  // namespace content
