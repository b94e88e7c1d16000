/*
 * Holds the single global table of service callbacks, empty until subsystems set them.
 */
#include "Game/WorldServices.h"

WorldServices g_WorldServices;
