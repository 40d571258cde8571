#pragma once

// The developer overlay's "ads" tab: the ads controller as it stands (rule set, networks in waterfall
// order with each adapter's flags, pending callbacks, the run's ad counts) and, for every interstitial
// position, whether an interstitial may show now and, if not, which rule holds it back and for how
// many seconds more. The verdicts come from the rules' own preview functions (the controller's and
// the server rules' store), so the overlay never runs a copy of the rules, and previewing changes
// nothing.
class AdsSection {
 public:
  void Draw();

 private:
  void DrawNetworks();
  void DrawVerdicts();
};
