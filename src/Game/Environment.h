#pragma once
// The world container lives in its own folder.
#include "Game/Environment/Environment.h"
