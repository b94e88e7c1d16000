/*
 * Defines the one g_WorldServices object, its entries empty until set.
 */
#include "World/WorldServices.h"

WorldServices g_WorldServices;
