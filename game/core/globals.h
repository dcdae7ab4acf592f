#pragma once
// Returns every process-wide game record to its first-touch state. Tests call it between cases;
// the game never does.
void ResetGlobalsForTesting();
