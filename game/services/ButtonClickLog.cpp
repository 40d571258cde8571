/*
 * Registers the component with its two authored names and its click action, so that a press bound
 * to the action's name reaches GameAnalytics::LogEventButton with those names.
 */
#include "game/services/ButtonClickLog.h"

#include "engine/content/Registry.h"
#include "engine/ui/UIAction.h"
#include "game/services/GameAnalytics.h"

// A member, so the registration reaches the private authored fields.
engine::Registrar ButtonClickLog::_content([] {
  engine::RegisterComponent<ButtonClickLog>("ButtonClickLog")
      .Field("nameScreen", &ButtonClickLog::_nameScreen)
      .Field("nameButton", &ButtonClickLog::_nameButton);
  // Scenes bind to this text, so it must stay as it is.
  engine::RegisterUIAction("ButtonClickLog.LogEventButtonClick", &ButtonClickLog::LogEventButtonClick);
});

void ButtonClickLog::LogEventButtonClick() { GameAnalytics::LogEventButton(_nameScreen, _nameButton); }
