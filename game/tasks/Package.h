#pragma once
// Marks an object the player can carry (PlayerManager picks it up, drops it, throws it).
#include "engine/object.h"

class Package : public engine::Behaviour {};
