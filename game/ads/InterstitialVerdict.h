#pragma once

// The answer of the interstitial rules for one position now: whether an interstitial may show, and if
// not, the rule that holds it back and how long that rule still holds (0 when waiting does not help,
// as for a position that is not enabled). The ads controller decides with it, and a developer overlay
// shows the same answer, so the rules exist once.
struct InterstitialVerdict {
  bool allowed = false;
  const char* rule = "";  // a fixed text ("allowed", "no internet", "first delay", ...)
  double secondsLeft = 0;
};
