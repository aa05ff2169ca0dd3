#pragma once
// The widgets of the presentation layer:
// - RegisterWidgetComponents: the sorting-order receivers, UIDepth, ButtonClick,
//   TextureFrameAnimator, InputFieldEx, SafeArea, TextSpacing, ScreenClickFx,
//   GameDebugger, FPSCounter, UIBezierFlyImgs and TollvanGridView by class name in the
//   component registry, and gives ButtonClick the sound player's voice channels
//   (InstallButtonClickSound);
// - RegisterWidgetExports: the export area "presentation.widgets" (LuaExports.h), after
//   "presentation.lua":
//
//   CanvasOrder, SpriteRendererOrder, ParticleSystemOrder   OnOrderChanged(order), orderOffset
//   SafeArea          UpdateSafeArea(), ignoreX, ignoreY, the static Sim (SimDevice value)
//   UIBezierFlyImgs   DoAnimation(...), GenControlPoints(i), the statics GenRandomPos,
//                     Bezier3P, Bezier4P, time_perDelay, flyMoveSpeed, radius, time_stop1,
//                     the events startAction, stepEndAction, endAction (UAFlyData: frame,
//                     idx, go; endAction gives nil)
//   TollvanGridView   its fields, ResetCount(total), SceneObjectInitByLua(cell),
//                     InitRowGOByLua(row), OnClickItem(cell)
//   RecyclingListView opaque (the grid's list view)
//
// Both are idempotent. Main thread only.

namespace ZanGame {

bool RegisterWidgetComponents();
// ButtonClick plays its clicks through SoundManager::PlayVoiceSound.
void InstallButtonClickSound();
void RegisterWidgetExports();

}  // namespace ZanGame
