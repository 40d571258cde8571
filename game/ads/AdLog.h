#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Text;
}

// The debug ad log: an on-screen panel with two network lines and a status line that hides 1.5 s after
// the last message. Every operation is static and does nothing until a panel has registered (when it is
// first enabled) or once its object is gone. Set in the scene to destroy itself as it is created, it
// still registers in that frame and then goes, so a build without it behaves the same.
class AdLog : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> networkLine0;
  engine::Ref<engine::Text> networkLine1;
  engine::Ref<engine::Text> statusLine;
  // Ask for this object to be destroyed at the end of the frame it is created in.
  bool destroyOnCreate = false;

  static constexpr float kStatusSeconds = 1.5f;

  // Shows line `index` (0 or 1) with `source`, and remembers that the line is that source's; other
  // indexes are ignored.
  static void ActivateAdList(const std::string& source, int index);
  // Writes the source's remembered line.
  static void ShowMedText(const std::string& source, const std::string& message);
  // Writes the status line and shows it; it hides 1.5 s after the last message.
  static void DisplayToast(const std::string& msg);

  // The registered panel, or nullptr (before it registers, after it is gone).
  static AdLog* Current();
  const std::string& lineSource(int index) const { return _sources[index]; }

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Coroutine HideStatus();

  std::string _sources[2];
  bool _posted = false;
  engine::RoutineHandle _hide;
};
