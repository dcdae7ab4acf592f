/*
 * Picks and plays spoken clips in answer to match events. The announcer's handlers choose a list
 * from the score, the field position and the position before the play, then pass it to
 * PlayClipFrom, which draws an entry and hands it to PlayEntry. PlayEntry is the common last step
 * for the other players too, and it absorbs missing sources, bad indices and empty slots. The
 * quarterback's calls arrive separately, through the playbook's change event and a hook in the
 * interaction links.
 */
#include "game/presentation/announcer.h"

#include "engine/core/random.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/tutorial.h"
#include "game/interaction/interaction_links.h"
#include "game/modes/conference.h"
#include "game/plays/playbook.h"

namespace {

constexpr int TUTORIAL_QUIET_STAGE = 8;
constexpr float BIG_GAIN = 30;
constexpr float RED_ZONE = 80;
constexpr float BIG_TOUCHDOWN_START = 70;

// Teams whose announcer has a few more calls of their own.
bool HasSpecialCalls(int team) { return team == 1 || team == 5; }

void PlayFrom(engine::AudioSource* source, const ClipList& clips) { PlayClipFrom(source, clips, -1); }

// Callers may pass a raw team or round number: an index outside the list, a null clip or a missing
// source plays nothing and leaves the source as it was.
void PlayEntry(engine::AudioSource* source, const ClipList& clips, int index) {
    if (!source || index < 0 || index >= int(clips.size()) || !clips[std::size_t(index)]) return;
    source->clip = clips[std::size_t(index)];
    source->Play();
}

// True on the play that crosses the line, not while already past it: from 75 to 82 counts, from 82
// to 90 does not.
bool EntersRedZone() { return Events().prevFieldPos < RED_ZONE && FieldPosition().z >= RED_ZONE; }
float Gain() { return FieldPosition().z - Events().prevFieldPos; }

}  // namespace

void PlayClipFrom(engine::AudioSource* source, const ClipList& clips, int max) {
    if (max == -1) max = int(clips.size());
    if (!source || clips.empty()) return;
    // This draws from the general random stream, unlike the props' noises, so adding or dropping a
    // call here can shift later draws from that stream.
    PlayEntry(source, clips, engine::Random::Range(0, max));
}

// ---- Announcer ----

void Announcer::PlayClip(const ClipList& clips, int max) { PlayClipFrom(GetComponent<engine::AudioSource>(), clips, max); }

void Announcer::OnStart() {
    const GameManagerRecord& game = GameManager();
    if (game.state == PlayState::Award) {
        const int team = game.saveGame.team;
        // The award list depends on the saved team: the special-call teams come first, then team
        // 6, and the rest share `awardClips`.
        PlayClip(HasSpecialCalls(team) ? yasQueenClips : team == 6 ? reganomicsClips : awardClips, -1);
    } else if (Tutorial().stage() != TUTORIAL_QUIET_STAGE) {
        PlayClip(gameStartClips, -1);
    }
}

const ClipList& Announcer::TouchdownList(int& max) const {
    const GameManagerRecord& game = GameManager();
    max = -1;
    // Leading outside exhibition mode outranks the length of the play, so a long touchdown that
    // leaves the user ahead still gets a winning call.
    if (game.score() > game.opponentScore && !game.exhibitionMode) return winClips;
    if (Events().prevFieldPos < BIG_TOUCHDOWN_START) {
        // The last two entries are kept for the teams with special calls. With five clips, other
        // teams draw from the first three.
        if (!HasSpecialCalls(game.saveGame.team)) max = int(bigTouchdownClips.size()) - 2;
        return bigTouchdownClips;
    }
    return touchdownClips;
}

void Announcer::OnTouchdown() {
    int max = -1;
    const ClipList& clips = TouchdownList(max);
    PlayClip(clips, max);
}

void Announcer::OnFourthDown() { PlayClip(YardSticks().goalToGo() ? fourthAndGoalClips : fourthDownClips, -1); }

const ClipList& Announcer::FirstDownList() const {
    // The order sets the priority. A move from 45 to 82 gains 37 and also crosses into the red
    // zone, but is called as a big completion.
    if (Gain() > BIG_GAIN) return bigCompletionClips;
    if (EntersRedZone()) return redzoneClips;
    if (YardSticks().goalToGo()) return firstAndGoalClips;
    return firstDownClips;
}

void Announcer::OnFirstDown() { PlayClip(FirstDownList(), -1); }

const ClipList& Announcer::CompletionList() const {
    // Lost yards are tested first; equal positions count as a gain of zero and fall through to the
    // later lists.
    if (FieldPosition().z < Events().prevFieldPos) return lostYardsClips;
    if (Gain() > BIG_GAIN) return bigCompletionClips;
    if (EntersRedZone()) return redzoneClips;
    return completionClips;
}

void Announcer::OnCompletion() { PlayClip(CompletionList(), -1); }

// ---- Mouth ----

const Voice* Mouth::CurrentVoice() const {
    const int voice = GameManager().saveGame.voice;
    // A saved voice outside the list gives null, which callers treat as having nothing to say.
    return voice >= 0 && voice < int(voices.size()) ? &voices[std::size_t(voice)] : nullptr;
}

void Mouth::Snap() {
    const Voice* voice = CurrentVoice();
    // The roll is a percentage, so the default `silentSnapFreq` leaves about one snap in three
    // silent.
    if (!voice || engine::Random::Range(0.0f, 100.0f) <= silentSnapFreq) return;
    PlayFrom(GetComponent<engine::AudioSource>(), voice->snapSounds);
}

void Mouth::Audible() {
    const Voice* voice = CurrentVoice();
    if (!playsAudibles || !voice) return;
    const ClipList* lists[] = {&voice->audible0Sounds, &voice->audible1Sounds, &voice->audible2Sounds,
                               &voice->audible3Sounds};
    // The remainder of a negative index is zero or negative in C++, so it is mapped to the first
    // list: index 6 uses list 2, index -1 uses list 0.
    const int remainder = Playbook().index % 4;
    PlayFrom(GetComponent<engine::AudioSource>(), *lists[remainder > 0 ? remainder : 0]);
}

void Mouth::PlaySample() {
    auto* source = GetComponent<engine::AudioSource>();
    // Stopping comes before the voice check, so choosing a voice without clips also silences the
    // previous sample.
    if (source && source->isPlaying()) source->Stop();
    const Voice* voice = CurrentVoice();
    if (!voice) return;
    const ClipList* lists[] = {&voice->snapSounds, &voice->audible0Sounds, &voice->audible1Sounds,
                               &voice->audible2Sounds, &voice->audible3Sounds};
    PlayFrom(source, *lists[engine::Random::Range(0, 5)]);
}

void Mouth::Awake() { WireMouthLinks(); }

void Mouth::OnEnable() {
    // Subscribing here and removing in OnDisable, with the same owner and name, keeps a disabled
    // mouth from answering play changes.
    Playbook().playChanged.Add(this, "Audible", [this] { Audible(); });
}

void Mouth::OnDisable() { Playbook().playChanged.Remove(this, "Audible"); }

void WireMouthLinks() {
    // The hook captures nothing and looks up the Mouth on the object it is given, so several
    // mouths may set it again on waking without harm.
    InteractionLinkage().saySnap = [](engine::GameObject& mouth) {
        if (auto* voice = mouth.GetComponent<Mouth>()) voice->Snap();
    };
}

// ---- Small players ----

void TeamNameAudio::Start() {
    const int team = offense ? GameManager().saveGame.team : Conference().oppIndex();
    PlayEntry(GetComponent<engine::AudioSource>(), teamNameClips, team);
}

void RoundAudioClip::Start() { PlayEntry(GetComponent<engine::AudioSource>(), roundNumberClips, Conference().round); }

// A prop's noise: drawn from the decorations' stream, so a squeak changes no seeded match.
void RandomAudioSource::Play() {
    // An empty list needs no check here, because PlayEntry rejects any index into it.
    PlayEntry(GetComponent<engine::AudioSource>(), clips, engine::Random::Decor().Range(0, int(clips.size())));
}
