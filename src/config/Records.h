#pragma once
// Every configuration record type, enumeration and document type in one include.

#include "config/ActionRecords.h"
#include "config/ConfigEnums.h"
#include "config/DocumentRecords.h"
#include "config/GameConstInfo.h"
#include "config/InfoData.h"
#include "config/RecordsCharacter.h"
#include "config/RecordsCombat.h"
#include "config/RecordsGun.h"
#include "config/RecordsMap.h"
#include "config/RecordsMeta.h"
#include "config/RecordsMonster.h"
