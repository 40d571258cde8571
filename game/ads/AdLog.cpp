/*
 * Keeps one on-screen panel for ad messages, reached through static calls that look up the
 * registered object. ActivateAdList ties a line to a source, and ShowMedText later finds the line
 * by that source. DisplayToast writes the status line at once but only sets a flag; Update then
 * restarts the coroutine that hides it.
 */
#include "game/ads/AdLog.h"

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/ui/Text.h"
#include "game/core/ExtensionClass.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<AdLog>("AdLog")
      .Field("networkLine0", &AdLog::networkLine0)
      .Field("networkLine1", &AdLog::networkLine1)
      .Field("statusLine", &AdLog::statusLine)
      .Field("destroyOnCreate", &AdLog::destroyOnCreate);
});

engine::Ref<AdLog> registered;
engine::StateRegistrar reset(engine::StateScope::Run, "AdLog", [] { registered = nullptr; });

void Show(const engine::Ref<engine::Text>& line, const std::string& text) {
  if (!line) return;
  line->text = text;
  line->gameObject()->SetActive(true);
}

}  // namespace

AdLog* AdLog::Current() { return registered.Get(); }

void AdLog::Awake() {
  if (destroyOnCreate) engine::Object::Destroy(gameObject());
}

// The first panel enabled keeps the place; others are ignored until it is destroyed or the run's
// state is reset.
void AdLog::OnEnable() {
  if (registered) return;
  registered = this;
  engine::Log::Info("Init ADLog Done");
}

void AdLog::OnDestroy() {
  if (registered.Get() == this) registered = nullptr;
}

void AdLog::ActivateAdList(const std::string& source, int index) {
  AdLog* log = Current();
  if (!log || index < 0 || index > 1) return;
  log->_sources[index] = source;
  Show(index == 0 ? log->networkLine0 : log->networkLine1, source);
}

void AdLog::ShowMedText(const std::string& source, const std::string& message) {
  AdLog* log = Current();
  if (!log) return;
  // A line without a source holds an empty string, so an empty `source` must not match it. If both
  // lines have the same source, both get the message.
  for (int i = 0; i < 2; ++i)
    if (!log->_sources[i].empty() && log->_sources[i] == source)
      Show(i == 0 ? log->networkLine0 : log->networkLine1, message);
}

void AdLog::DisplayToast(const std::string& msg) {
  AdLog* log = Current();
  if (!log) return;
  Show(log->statusLine, msg);
  // Several messages in one frame cause a single restart of the wait.
  log->_posted = true;
}

void AdLog::Update() {
  if (!_posted) return;
  _posted = false;
  // A new message starts the wait over.
  StopCoroutine(_hide);
  _hide = StartCoroutine(HideStatus());
}

engine::Coroutine AdLog::HideStatus() {
  // Real time: a full-screen ad stops the game's time, and its messages must still go.
  co_await ExtensionClass::GetWaitForSecondsRealtime(kStatusSeconds);
  if (statusLine) statusLine->gameObject()->SetActive(false);
}
