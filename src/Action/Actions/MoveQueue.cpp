/*
 * Packs the parameters of the movement actions into an argument list and hands it to the owner's
 * queue under the matching action number. The pushes are positional, so their order has to agree
 * with the order in which the action's constructor reads them. The mode is passed through to
 * AddAction untouched, and the result of the queue call goes straight back to the caller.
 */
#include "Action/Actions/MoveQueue.h"

#include "Action/ActionArgs.h"
#include "World/BaseObject.h"

namespace {
// Appends the followed target as the last four arguments: handle, x and y offset, range. It
// returns the list it was given, so the call can stand directly inside AddAction.
ActionArgs& Follow(ActionArgs& a, const SMoveTarget& f) {
    return a.Handle(f.target).Double(f.followX).Double(f.followY).Int(f.range);
}
} // namespace

bool QueueGoAction(CBaseObject* owner, int32_t mode, double x, double y, int32_t heading, int32_t reverse,
                   int32_t flags, double x2, double y2, const SMoveTarget& follow, int32_t faceHeading) {
    ActionArgs a;
    // faceHeading goes in before the follow target although it is the last parameter of the
    // function.
    a.Double(x).Double(y).Int(heading).Int(reverse).Int(flags).Double(x2).Double(y2).Int(faceHeading);
    return owner->AddAction(mode, kActGo, Follow(a, follow));
}

bool QueueSeekAction(CBaseObject* owner, int32_t mode, double x, double y, int32_t heading, int32_t flags,
                     const SMoveTarget& follow) {
    ActionArgs a;
    a.Double(x).Double(y).Int(heading).Int(flags);
    return owner->AddAction(mode, kActSeekObject, Follow(a, follow));
}

bool QueueTurnAction(CBaseObject* owner, int32_t mode, double x, double y, int32_t heading, int32_t turnMode,
                     int32_t flags) {
    return owner->AddAction(mode, kActTurn, ActionArgs().Double(x).Double(y).Int(heading).Int(turnMode).Int(flags));
}

bool QueueSegmentAction(CBaseObject* owner, int32_t mode, double x, double y, int32_t heading, int32_t flags) {
    return owner->AddAction(mode, kActGoSegment, ActionArgs().Double(x).Double(y).Int(heading).Int(flags));
}

bool QueueAdvanceAction(CBaseObject* owner, int32_t mode, double x, double y, int32_t heading, int32_t flags) {
    return owner->AddAction(mode, kActAdvancePath, ActionArgs().Double(x).Double(y).Int(heading).Int(flags));
}

CAction* InsertSeekAfter(CBaseObject* owner, CAction* after, double x, double y, int32_t heading, int32_t flags,
                         const SMoveTarget& follow) {
    ActionArgs a;
    a.Double(x).Double(y).Int(heading).Int(flags);
    // The argument order is the same as in QueueSeekAction, as both build the same action; only
    // the place in the queue differs.
    return owner->InsertActionAfter(after, kActSeekObject, Follow(a, follow));
}
