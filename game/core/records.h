#pragma once
// Process-wide game state lives in plain records: a struct with public fields, one instance,
// reached through its function. The function joins the record to the reset list the first time it
// is reached, so ResetGlobalsForTesting() returns every record that was ever touched to its
// first-touch state and cannot miss one:
//
//   FootballGlobals& FootballStatics() { return Record<FootballGlobals>(); }
//
// A record whose first touch does more than default construction (loading a file, say) keeps its
// own function, joins the list itself and puts that work behind a flag its reset clears.

// Adds a reset to the list; returns true so a function-local static can hold the call.
bool JoinResetList(void (*reset)());

// Runs every reset on the list, in the order the records joined.
void ResetAllRecords();

namespace records_detail {

// Set at a record's first touch. Records are reached thousands of times a frame: once set, a
// reach is one test inlined into the caller, and the first touch stays out of its way.
template <class T>
inline T* instance = nullptr;

template <class T>
[[gnu::cold, gnu::noinline]] T& FirstTouch() {
    static T record;
    static const bool joined = JoinResetList([] { record = {}; });
    (void)joined;
    instance<T> = &record;
    return record;
}

}  // namespace records_detail

// The one instance of record type T, joined to the reset list when first reached.
template <class T>
inline T& Record() {
    if (T* record = records_detail::instance<T>) [[likely]]
        return *record;
    return records_detail::FirstTouch<T>();
}
