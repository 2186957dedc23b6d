#include "map/Door.h"

#include "core/GameManager.h"

ENGINE_REGISTER_COMPONENT(Door, "Door");

void Door::OnInteractive() { GameManager::Instance()->ToNextDoor(); }
