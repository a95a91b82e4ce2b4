// LoadingController: the loading screen's controller. On its first enable it fixes the frame rate,
// lays the screen out from the canvas width, sets the clouds drifting, reads the saved state, fills
// an empty map list and loads the current map in the background behind the progress slider (51 steps
// of 0.05 s, at least 2.55 s) while the welcome music plays; the map replaces the loading scene once
// the slider is full and the load reports 0.9.
#pragma once

#include <memory>
#include <string>

#include "platform/core/handle.h"
#include "platform/scene/component.h"

namespace plovane {

class AsyncSceneLoad;
class Slider;
class UiRect;

class LoadingController : public Component {
  public:
    void OnStart() override;

    // The layout, read by tests.
    float canvasWidth() const { return _canvasWidth; }

  private:
    void Layout();
    void StartClouds();
    void StartScene();
    Routine LoadScene(std::string sceneName);

    float _canvasWidth = 0;
    Handle<Slider> _progress;
    Handle<UiRect> _logo;
    Handle<UiRect> _contentBg;
    Handle<UiRect> _contentRotate;
    Handle<UiRect> _cloud1;
    Handle<UiRect> _cloud2;
};

}  // namespace plovane
