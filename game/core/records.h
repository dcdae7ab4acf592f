#pragma once
// Process-wide game state lives in plain records: a struct with public fields, one instance,
// reached through its function. The function joins the record to the reset list the first time it
// is reached, so ResetGlobalsForTesting() returns every record that was ever touched to its
// first-touch state and cannot miss one:
//
//   FootballGlobals& FootballStatics() {
//       static FootballGlobals record;
//       static const bool joined = JoinResetList([] { record = {}; });
//       (void)joined;
//       return record;
//   }
//
// A record whose first touch does more than default construction (loading a file, say) puts that
// work in its function behind a flag the reset clears.

// Adds a reset to the list; returns true so a function-local static can hold the call.
bool JoinResetList(void (*reset)());

// Runs every reset on the list, in the order the records joined.
void ResetAllRecords();
