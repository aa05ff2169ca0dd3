#pragma once
// Player summary values for the analytics super properties. Nothing in
// the program writes them; the scripts may (the fields are exported writable).

#include "base/Singleton.h"

namespace ZanGame {

class NetWorkDataManager : public Singleton<NetWorkDataManager> {
public:
    bool IsNewBie = false;
    int Gold = 0;
    int Power = 0;
    int HistoryPower = 0;
    int MaxChapter = 0;
};

}  // namespace ZanGame
