#pragma once
// Light: a light source's settings. Lighting is not computed; the state is kept for
// the game and the templates (its enabled flag is the component's own).

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };
ZAN_ENUM(LightType, Spot, Directional, Point)

enum class LightShadows { None = 0, Hard = 1, Soft = 2 };
ZAN_ENUM(LightShadows, None, Hard, Soft)

class Light final : public Component {
public:
    LightType Type() const { return type_; }
    void SetType(LightType type) { type_ = type; }
    Color GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    float Intensity() const { return intensity_; }
    void SetIntensity(float intensity) { intensity_ = intensity; }
    float Range() const { return range_; }
    void SetRange(float range) { range_ = range; }
    // Full cone angle in degrees (spot lights).
    float SpotAngle() const { return spotAngle_; }
    void SetSpotAngle(float degrees) { spotAngle_ = degrees; }
    LightShadows Shadows() const { return shadows_; }
    void SetShadows(LightShadows shadows) { shadows_ = shadows; }
    LayerMask CullingMask() const { return cullingMask_.value; }
    void SetCullingMask(LayerMask mask) { cullingMask_ = mask; }

private:
    friend auto ZanRecordDecl(TypeTag<Light>);

    LightType type_ = LightType::Point;
    Color color_ = Color::White();
    float intensity_ = 1.0f;
    float range_ = 10.0f;
    float spotAngle_ = 30.0f;
    LightShadows shadows_ = LightShadows::None;
    LayerMaskField cullingMask_{Layers::AllLayers};
};

ZAN_COMPONENT(Light, Component, (type_, "type"), (color_, "color"), (intensity_, "intensity"), (range_, "range"),
              (spotAngle_, "spotAngle"), (shadows_, "shadows"), (cullingMask_, "cullingMask"))

}  // namespace engine
