/*
 * Measures a start delay in real time, then adds a small turn to the image in each physics step.
 * Play only records the start moment; FixedUpdate compares against it and does nothing before the
 * delay is over or when Awake found no image.
 */
#include "presentation/widgets/TextureFrameAnimator.h"

#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Rect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace ZanGame {

void TextureFrameAnimator::Awake() {
    _image = GetComponent<engine::RawImage>();
    if (playOnAwake) Play();
}

void TextureFrameAnimator::Play() {
    // A second call keeps the first start moment, so it can't lengthen the delay.
    if (_started) return;
    _started = true;
    _frameStartTime = static_cast<float>(engine::Time::RealtimeSinceStartup());
}

void TextureFrameAnimator::FixedUpdate() {
    if (!_started || !_image) return;
    if (static_cast<float>(engine::Time::RealtimeSinceStartup()) - _frameStartTime < duration) return;
    engine::Transform* rect = _image->GetTransform();
    if (rect == nullptr) return;
    // A physics step of 0.02 s gives 300 × 0.02 = 6 degrees.
    const float degrees = kDegreesPerSecond * engine::Time::FixedDeltaTime();
    rect->SetLocalRotation(rect->LocalRotation() * engine::Quaternion::Euler(0.0f, 0.0f, degrees));
}

void TextureFrameAnimator::UpdateSpriteFrame(int frame) {
    if (!_image) return;
    if (numCols < 1 || numRows < 1) {
        engine::Log::Error("TextureFrameAnimator: a sprite sheet of {0} x {1} cells has no frame {2}", numCols, numRows,
                           frame);
        return;
    }
    const float cols = static_cast<float>(numCols);
    const float rows = static_cast<float>(numRows);
    const float x = static_cast<float>(frame % numCols) / cols;
    // Rows are flipped because frame 0 is the top row: with 4 columns and 2 rows, frame 5 gives x
    // = 1/4 and y = (2 − 1 − 1)/2 = 0.
    const float y = static_cast<float>(numRows - 1 - frame / numCols) / rows;
    _image->SetUvRect(engine::Rect(x, y, 1.0f / cols, 1.0f / rows));
}

}  // namespace ZanGame
