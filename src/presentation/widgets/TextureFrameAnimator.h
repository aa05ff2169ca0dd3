#pragma once
// An indicator image that starts turning after a delay: once started (at creation with
// `playOnAwake`, or by Play), and once `duration` seconds of real time have passed since
// the start, the raw image's rectangle turns about its own z axis by 300 degrees per
// second of physics steps, for as long as the component lives; while no physics step
// runs (time scale 0) it stands still. UpdateSpriteFrame shows one cell of a sprite
// sheet of numCols x numRows cells, row by row from the top left. Main thread only.

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/ui/Image.h"

namespace ZanGame {

class TextureFrameAnimator : public engine::ScriptComponent {
public:
    static constexpr float kDegreesPerSecond = 300.0f;

    bool playOnAwake = true;
    float duration = 0.3f;
    int numRows = 1;
    int numCols = 1;

    // Starts the indicator unless it has started.
    void Play();
    bool Started() const { return _started; }
    // Sets the image's texture rectangle to the frame's cell; refused (logged) for a
    // sheet with fewer than one row or column.
    void UpdateSpriteFrame(int frame);

    void Awake() override;
    void FixedUpdate() override;

private:
    bool _started = false;
    float _frameStartTime = 0.0f;
    engine::Handle<engine::RawImage> _image;
};
ZAN_COMPONENT(TextureFrameAnimator, engine::ScriptComponent, playOnAwake, duration, numRows, numCols)

}  // namespace ZanGame
