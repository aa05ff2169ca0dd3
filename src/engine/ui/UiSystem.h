#pragma once
// The per-engine state of the UI: the live rectangles, canvases and graphics, the
// immediate-mode GUI receivers, and the UI's places in the frame:
//
//   - Input phase: the layout pass (root canvases follow the screen and their cameras,
//     rectangles take in field writes), then the event system delivers the frame's
//     queued input (EventSystem.h).
//   - Render phase, before the cameras (order kBeforeCamerasOrder): the layout pass
//     again, then every dirty graphic on an active object rebuilds its mesh.
//   - Render phase, after the cameras (order kAfterCamerasOrder): one immediate-mode GUI
//     pass (ImmediateGui.h).
//
// Components register themselves when they are made; destroyed ones drop out.

#include <cstdint>
#include <vector>

#include "engine/core/Handle.h"

namespace engine {

class RectTransform;
class Canvas;
class Graphic;
class ImmediateGuiReceiver;

namespace detail {

class UiSystem {
public:
    static constexpr int kBeforeCamerasOrder = -1000;
    static constexpr int kAfterCamerasOrder = 1000;

    // The current engine's UI state (created and hooked into the frame on first use).
    static UiSystem& Current();
    static UiSystem* Find();

    void Register(RectTransform* rect);
    void Register(Canvas* canvas);
    void Register(Graphic* graphic);
    void AddGuiReceiver(ImmediateGuiReceiver* receiver);
    void RemoveGuiReceiver(ImmediateGuiReceiver* receiver);

    // Root canvases first, then every rectangle tree from its top.
    void SyncLayout();
    // Rebuilds the meshes of dirty graphics that are enabled on active objects.
    void RebuildGraphics();
    // One immediate-mode GUI pass over the enabled receivers on active objects.
    void RunGuiPass();

    // Live components in the order they were made.
    std::vector<RectTransform*> Rects();
    std::vector<Canvas*> Canvases();
    std::vector<Graphic*> Graphics();

    long long GuiPassCount() const { return guiPasses_; }

private:
    void Hook();

    std::vector<Handle<RectTransform>> rects_;
    std::vector<Handle<Canvas>> canvases_;
    std::vector<Handle<Graphic>> graphics_;
    // The live entries for the frame's passes (buffers kept from frame to frame).
    std::vector<Canvas*> canvasScratch_;
    std::vector<RectTransform*> rectScratch_;
    std::vector<Graphic*> graphicScratch_;
    std::vector<ImmediateGuiReceiver*> gui_;
    long long guiPasses_ = 0;
    bool hooked_ = false;
    bool inGuiPass_ = false;
};

}  // namespace detail
}  // namespace engine
