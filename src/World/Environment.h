#pragma once
// The world container lives in its own folder.
#include "World/Environment/Environment.h"
