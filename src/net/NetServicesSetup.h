#pragma once
// Hooks of the accounts, analytics, HTTP and plug-in services into the rest of the
// program:
// - RegisterNetServicesComponents: LoginPlatform as a component type by name, so that
//   the application scene's template can hold it;
// - RegisterNetServicesExports: the Lua export area "net.services" (LuaExports.h),
//   after the area "net.connection" (which it registers first, for IMessageResponse):
//     FacebookManager (singleton): Init, UnInit, Bind, RequestBind,
//       FacebookAuthentication, RequestLoginAuthData, SignOut, OnBindFacebook(resp),
//       IsFacebookBinded (rw);
//     LuaCallHoskManager (singleton): Init, UnInit, RequestQuest(json),
//       CheakResponse(resp|nil);
//     HTTPResponse: StatusCode (R), Error (R, string|nil), GetResponseText() -> string|nil;
//     SdkManager (static): Event(code, name, payload), GetChannel(), GetDeviceInfo(),
//       Guest(), Facebook(), IsEmulator(), LoadAd(p), PollAd(p), Callback(msg),
//       listener (rw, fn(string)|nil; dropped when its VM closes).
// Both are idempotent; call them before the scene and the script service start.

namespace ZanGame {

bool RegisterNetServicesComponents();
void RegisterNetServicesExports();

}  // namespace ZanGame
