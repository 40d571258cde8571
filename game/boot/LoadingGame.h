#pragma once
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "game/boot/ProgressBar.h"

// The boot scene's loader: sets the frame rate, fills the bar and loads the main scene in the
// background, letting it replace the boot scene once the engine holds it nearly loaded.
class LoadingGame : public engine::Behaviour {
 public:
  // True while the loading routine runs; cleared 1 s after the main scene may activate.
  bool sceneLoading = false;
  engine::Ref<ProgressBar> slideBar;
  std::string sceneMain = "Drumlin";
  std::string sceneLoad = "Loading";

  void Awake() override;
  void OnEnable() override;

  // Starts the loading routine (also for a button). Ignored while a load is under way.
  void LoadScene();
  engine::Coroutine LoadAyncScene();
  // Fire-and-forget: clears sceneLoading after 1000 ms of real time without holding up the frame loop.
  void DelayLoadCanvas();

 private:
  void ShowProgress(float amount);

  bool _firstEnableDone = false;
  engine::RoutineHandle _routine;
  std::shared_ptr<engine::AsyncOperation> _asyncLoad;
};
