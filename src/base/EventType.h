#pragma once
// The application events of the event bus (network, login, advertising, Facebook,
// analytics). The numbers are fixed: kinds without sender or handler keep theirs.

#include "engine/core/Reflection.h"

namespace ZanGame {

enum class EventType : int {
    Net_Closed = 0,
    Net_Disconnected = 1,
    NetData_All_Recieved = 2,
    LoginAuth = 3,
    ShowDisconnectUI = 4,
    QueueUp = 5,
    LoginSuc = 6,
    FBTips = 7,
    FBReturn2Login = 8,
    Ad_UpdateItems = 9,
    Home_Update_Adver = 10,
    Velnor_AdLoaded = 11,
    Velnor_AdFailedToLoad = 12,
    Velnor_AdOpening = 13,
    Velnor_AdFailedToShow = 14,
    Velnor_AdClosed = 15,
    Velnor_AdUserEarnedReward = 16,
    Local_Auth = 17,
    Facebook_Auth = 18,
    Facebook_LoginError = 19,
    Facebook_Binded = 20,
    Google_Auth = 21,
    // Payload: value 0 the event name (string), optionally value 1 a map from
    // property name to value.
    Analytics_Node = 22,
    Analytics_UserSet = 23,
    // A string event.
    Analytics_LuaNode = 24,
    Analytics_TormickNode = 25,
};

ZAN_ENUM(EventType, Net_Closed, Net_Disconnected, NetData_All_Recieved, LoginAuth, ShowDisconnectUI, QueueUp, LoginSuc,
         FBTips, FBReturn2Login, Ad_UpdateItems, Home_Update_Adver, Velnor_AdLoaded, Velnor_AdFailedToLoad,
         Velnor_AdOpening, Velnor_AdFailedToShow, Velnor_AdClosed, Velnor_AdUserEarnedReward, Local_Auth,
         Facebook_Auth, Facebook_LoginError, Facebook_Binded, Google_Auth, Analytics_Node, Analytics_UserSet,
         Analytics_LuaNode, Analytics_TormickNode)

}  // namespace ZanGame
