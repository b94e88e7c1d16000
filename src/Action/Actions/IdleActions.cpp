/*
 * Ties the two idle actions to their numbers in the factory.
 */
#include "Action/Actions/IdleActions.h"
#include "Action/ActionFactory.h"

KV2_REGISTER_ACTION(kActIdle, CAction_Idle);
KV2_REGISTER_ACTION(kActDoNothing, CAction_DoNothing);
