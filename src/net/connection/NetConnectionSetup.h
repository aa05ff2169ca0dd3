#pragma once
// Hooks of the game-server connection into the rest of the program:
// - RegisterNetConnectionComponents: SocketHelper as a component type by name, so that
//   the application scene's template can hold it;
// - RegisterNetConnectionExports: the Lua export area "net.connection" (LuaExports.h):
//     NetManager (singleton): Init, UnInit, Connect, Update, StartPing, StopPing,
//       ClearGateWaySession, GatewaySession (R), serverIpOrHostName (R),
//       serverGamePort (rw), AddRespDelegate(EMsgId, fn(resp)), DelRespDelegate(EMsgId,
//       fn), TryDeserialize(bytes) -> msg|nil, OnNetDisconnected(info|nil),
//       OnLogicPing(resp), OnGameConnected, OnGameConnectFailed,
//       CheckServerResponseTimeOut(id);
//     IMessageResponse: header (R: a MessageHeader with msg_id, errcode and
//       gateway_session, all R) and result (R: an opaque NetMessage whose tostring is
//       the message's diagnostic text, secrets hidden);
//     NetWorkDataManager (singleton): IsNewBie, Gold, Power, HistoryPower, MaxChapter;
//     the integer table EMsgId.
//   A Lua reply handler runs with the IMessageResponse; an error it raises is reported
//   as the bridge reports handler errors. Handlers of a VM are taken off when it closes.
// Both are idempotent; call them before the scene and the script service start.

namespace ZanGame {

bool RegisterNetConnectionComponents();
void RegisterNetConnectionExports();

}  // namespace ZanGame
