#pragma once
// The calls the hands make into the AI players' contact rules.

// Sets the hands' call for a defender who breaks the carrier's stiff arm.
void WireContactLinks();
