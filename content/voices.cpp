/*
 * Holds the text of the spoken lines and turns it into clips, sliced into the lists the game plays
 * from. The announcer's calls, the team names and the round lines are spoken as one flat list in
 * that order, and each reader cuts its part out by position, so the order in AllAnnouncerLines and
 * the slicing functions must change together. The quarterback's calls work the same way, once per
 * voice. The slicing counts on SpokenLines giving one clip per line, in the order asked.
 */
#include "content/voices.h"

#include <array>
#include <string>

#include "game/modes/conference.h"

namespace content {
namespace {

using Lines = std::vector<std::string>;

// The announcer's lines, one list per call, in the order FillAnnouncer hands them out.
const std::vector<Lines>& AnnouncerLines() {
    // Besides the text, the length of each inner list matters: FillAnnouncer uses it as the size
    // of the slice it cuts.
    static const std::vector<Lines> lines{
        {"Welcome to the game! Let's play some football!", "Ladies and gentlemen, it's game time!",
         "The stadium is packed tonight!"},
        {"Touchdown!", "He takes it in for six!", "Touchdown! What a play!"},
        // The last two are the calls of the two teams with calls of their own.
        {"A long touchdown!", "All the way to the house!", "Nobody is catching him! Touchdown!", "Yas queen! Six!",
         "Slay! All the way!"},
        {"Safety! Two points for the defense.", "Caught in the end zone. That's a safety."},
        {"Intercepted!", "Picked off!", "The defense takes it away!"},
        {"Turnover on downs.", "They give the ball away."},
        {"Fourth down. This is it.", "Fourth down, big play coming."},
        {"Fourth and goal!", "Fourth and goal, everything on the line."},
        {"Sacked!", "He's down behind the line!", "The quarterback is sacked!"},
        {"Incomplete.", "The pass falls incomplete.", "No good. Incomplete."},
        {"He's on fire!", "The ball is on fire!", "Nobody can stop him now!"},
        {"First down!", "Moving the chains!", "That's a first down."},
        {"First and goal!", "First and goal from close in."},
        {"Complete!", "Nice catch.", "Pass complete."},
        {"What a catch!", "A huge gain!", "Big play down the field!"},
        {"Lost yards on the play.", "Going backwards."},
        {"Into the red zone!", "They're knocking on the door!"},
        {"That's the game! What a win!", "Victory!", "And that will do it! They win!"},
        {"That's the game. A tough loss.", "Time runs out. They fall short."},
        {"Congratulations, champions!", "What a season!"},
        {"Yas queen! What a season!", "Slay! Champions!"},
        {"Trickle down touchdowns! What a season!", "Morning in the stadium! Champions!"},
        {"The kick is good!", "It's up, and it's good!"},
    };
    return lines;
}

// Pointers to members, matched by index with AnnouncerLines. A new call needs an entry at the same
// position in both and a larger array size here; an entry without its lines would make
// FillAnnouncer index past the end of AnnouncerLines.
std::array<ClipList Announcer::*, 23> AnnouncerLists() {
    return {&Announcer::gameStartClips,     &Announcer::touchdownClips,    &Announcer::bigTouchdownClips,
            &Announcer::safetyClips,        &Announcer::interceptionClips, &Announcer::turnOverClips,
            &Announcer::fourthDownClips,    &Announcer::fourthAndGoalClips, &Announcer::sackClips,
            &Announcer::incompleteClips,    &Announcer::hotStreakClips,    &Announcer::firstDownClips,
            &Announcer::firstAndGoalClips,  &Announcer::completionClips,   &Announcer::bigCompletionClips,
            &Announcer::lostYardsClips,     &Announcer::redzoneClips,      &Announcer::winClips,
            &Announcer::lossClips,          &Announcer::awardClips,        &Announcer::yasQueenClips,
            &Announcer::reganomicsClips,    &Announcer::fieldGoalClips};
}

// Indexed by round from 0, so "Round six!" is 5, the championship 6 and the champions 7.
const Lines& RoundLines() {
    static const Lines lines{"Round one!", "Round two!",  "Round three!", "Round four!",
                             "Round five!", "Round six!", "The championship!", "The champions!"};
    return lines;
}

// The quarterback's calls: snaps, then the audibles of the plays 0, 1, 2 and 3 (modulo four).
const std::array<Lines, 5>& QuarterbackLines() {
    // The order matches the `lists` array in QuarterbackVoices, which pairs the two by index.
    static const std::array<Lines, 5> lines{Lines{"Hut!", "Hut, hut!", "Blue forty two, hut!", "Set, hike!"},
                                            Lines{"Omaha!", "Kill, kill!"}, Lines{"Red eighty!", "Ninety ninety!"},
                                            Lines{"Alert, alert!", "Check, check!"}, Lines{"Green nineteen!", "Lucky seven!"}};
    return lines;
}

// Every announcer line in one list, so the announcer's voice is one file of the cache.
Lines AllAnnouncerLines() {
    Lines all;
    for (const Lines& list : AnnouncerLines()) all.insert(all.end(), list.begin(), list.end());
    // Names go in by team index, between the calls and the round lines; TeamNameClips finds them
    // by counting back from the end.
    for (const Team& team : Conference().teams) all.push_back(team.name);
    all.insert(all.end(), RoundLines().begin(), RoundLines().end());
    return all;
}

// Callers ask for the complete list even when they need only a slice, so that the request is the
// same for all of them.
std::vector<engine::AudioClipPtr> AnnouncerClips() { return SpokenLines(AnnouncerVoice(), AllAnnouncerLines()); }

}  // namespace

const SpeechVoice& AnnouncerVoice() {
    static const SpeechVoice voice{"en+announcer", 165, 40};
    return voice;
}

// at() throws std::out_of_range for a number outside 0 to 7; a negative one turns into a huge
// index and throws too.
const SpeechVoice& QuarterbackVoice(int voice) {
    static const std::array<SpeechVoice, kQuarterbackVoices> voices{
        SpeechVoice{"en+m1", 180, 45},    SpeechVoice{"en+m3", 175, 50},     SpeechVoice{"en+m7", 170, 35},
        SpeechVoice{"en-us+m2", 185, 55}, SpeechVoice{"en+f2", 180, 60},     SpeechVoice{"en+f4", 175, 65},
        SpeechVoice{"en+croak", 165, 40}, SpeechVoice{"en-us+klatt", 180, 50}};
    return voices.at(std::size_t(voice));
}

// Walks the flat clip list with a running offset. The first call has three lines and takes clips 0
// to 2, the touchdowns take 3 to 5 and the five long touchdowns 6 to 10. The names and round lines
// left at the end are not touched.
void FillAnnouncer(Announcer& announcer) {
    const std::vector<engine::AudioClipPtr> clips = AnnouncerClips();
    std::size_t next = 0;
    const auto lists = AnnouncerLists();
    for (std::size_t i = 0; i < lists.size(); ++i) {
        ClipList& list = announcer.*lists[i];
        const std::size_t count = AnnouncerLines()[i].size();
        list.assign(clips.begin() + std::ptrdiff_t(next), clips.begin() + std::ptrdiff_t(next + count));
        next += count;
    }
}

// Counts back over the round lines and then the teams, so adding announcer calls does not move the
// result. With 100 clips, 8 round lines and 12 teams, the slice would be clips 80 to 91.
ClipList TeamNameClips() {
    const std::vector<engine::AudioClipPtr> clips = AnnouncerClips();
    const std::size_t first = clips.size() - RoundLines().size() - Conference().teams.size();
    return {clips.begin() + std::ptrdiff_t(first), clips.begin() + std::ptrdiff_t(first + Conference().teams.size())};
}

// The round lines are the last ones spoken, so the tail of the list is all that is needed.
ClipList RoundNumberClips() {
    const std::vector<engine::AudioClipPtr> clips = AnnouncerClips();
    return {clips.end() - std::ptrdiff_t(RoundLines().size()), clips.end()};
}

// Speaks the same twelve lines in each voice and cuts them up: clips 0 to 3 are the snaps, then
// two clips for each audible, ending with 10 and 11.
std::vector<Voice> QuarterbackVoices() {
    Lines all;
    for (const Lines& list : QuarterbackLines()) all.insert(all.end(), list.begin(), list.end());
    std::vector<Voice> voices;
    for (int v = 0; v < kQuarterbackVoices; ++v) {
        const std::vector<engine::AudioClipPtr> clips = SpokenLines(QuarterbackVoice(v), all);
        Voice voice;
        // These point into the local `voice`, so the lists must be filled before it is moved into
        // the result.
        ClipList* lists[] = {&voice.snapSounds, &voice.audible0Sounds, &voice.audible1Sounds, &voice.audible2Sounds,
                             &voice.audible3Sounds};
        std::size_t next = 0;
        for (std::size_t i = 0; i < 5; ++i) {
            const std::size_t count = QuarterbackLines()[i].size();
            lists[i]->assign(clips.begin() + std::ptrdiff_t(next), clips.begin() + std::ptrdiff_t(next + count));
            next += count;
        }
        voices.push_back(std::move(voice));
    }
    return voices;
}

// The announcer's count already includes the team names and round lines; the quarterback adds
// twelve lines for each of eight voices, 96 in all.
int SpeakEveryLine() {
    int lines = int(AnnouncerClips().size());
    for (const Voice& voice : QuarterbackVoices()) {
        for (const ClipList* list : {&voice.snapSounds, &voice.audible0Sounds, &voice.audible1Sounds,
                                     &voice.audible2Sounds, &voice.audible3Sounds}) {
            lines += int(list->size());
        }
    }
    return lines;
}

}  // namespace content
