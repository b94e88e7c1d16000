#pragma once
#include <cstdint>
#include <functional>
#include <new>

#include "Action/ActionArgs.h"

class CAction;
class CBaseObject;

// Builds the action of a number 0 to 150 from its parameters, which must match the
// number's row of the factory table (kinds, counts; durations in ms arrive in the
// action as ticks). A number outside 0 to 150 is reported ("Unknown action number
// %d."), parameters that do not match the row are reported, and a number whose class
// does not exist yet is named on the console; each answers null. The result has its
// start-pending flag set and number -1.
CAction* CreateAction(int32_t number, CBaseObject** owner, const ActionArgs& args);
// The action of a number with default members, for loading; null without a report for
// a number outside 0 to 150 or without a class.
CAction* CreateEmptyAction(int32_t number, CBaseObject** owner);

// The parameter row of a number as a signature (see ActionFactory.cpp); null outside 0..150.
const char* GetActionSignature(int32_t number);
// Checks parameters against a number's row and gives them with their durations in ticks.
bool MatchActionArgs(int32_t number, const ActionArgs& args, ActionArgs* converted);

// The classes of the numbers: a creator from checked parameters and one for loading.
struct SActionClass {
    std::function<CAction*(CBaseObject** owner, ActionArgReader& args)> create;
    std::function<CAction*(CBaseObject** owner)> createEmpty;
};
// Replaces the classes of a number (tests script actions this way); answers the old ones.
SActionClass SetActionClass(int32_t number, SActionClass actionClass);
bool HasActionClass(int32_t number);

// The classes of an action type T that takes (owner, args) and (owner).
template <typename T> SActionClass ActionClassOf() {
    return SActionClass{
        [](CBaseObject** owner, ActionArgReader& args) -> CAction* { return new (std::nothrow) T(owner, args); },
        [](CBaseObject** owner) -> CAction* { return new (std::nothrow) T(owner); }};
}

// Enters an action class into the factory when the program starts; each class has
// one line beside it: KV2_REGISTER_ACTION(kActGo, CAction_Go);
template <typename T> struct SActionRegistrar {
    explicit SActionRegistrar(int32_t number) { SetActionClass(number, ActionClassOf<T>()); }
};
#define KV2_REGISTER_ACTION(number, Class)                                                                             \
    [[maybe_unused]] static const SActionRegistrar<Class> g_Registrar_##Class(number)
