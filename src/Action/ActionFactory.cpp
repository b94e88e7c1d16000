#include "Action/ActionFactory.h"

#include <cctype>

#include "Action/Action.h"
#include "Base/ConsoleOut.h"
#include "Base/Log.h"

namespace {
constexpr const char* kSource = "src/Action/Actions";
constexpr int32_t kTickMs = 50;
// Counts without a stated range are held to this many entries.
constexpr int32_t kMaxListCount = 64;

// One row per action number. i int, b byte (passed as an int), d double, h handle,
// e handle that may be empty, t text, s spot; durations in ms: m to ticks, n to ticks
// with -1 kept, r kept in ms. c{lo,hi}(...) a count and that many groups, N(...) N
// groups, ?(...) a group present when the value before it is 0.
constexpr const char* kSignatures[kActionNumberCount] = {
    "",              // 0 Idle
    "ii",            // 1 TurnToPoint
    "h",             // 2 TurnToObject
    "ii",            // 3 Flee
    "m",             // 4 Wait
    "hiic{0,2}(ii)", // 5 EnterCar
    "",              // 6 DragWeapon
    "",              // 7 DropWeapon
    "",              // 8 Disappear
    "n",             // 9 OpenDoors
    "n",             // 10 OpenRearDoor
    "hiic{1,2}(ii)", // 11 GetAxeFromCar
    "hiic{1,2}(ii)", // 12 GetExtFromCar
    "hiic{1,2}(ii)", // 13 GetChainsawFromCar
    "hiic{1,2}(ii)", // 14 GetShearsFromCar
    "",              // 15 DropEquipment
    "ib",            // 16 CrewGetOut
    "hi",            // 17 Shoot
    "",              // 18 Explode
    "hiiiiii",       // 19 ParamedicPickupInjured
    "hnc(iii)",      // 20 UseShears
    "hn4(iii)",      // 21 CutTree
    "",              // 22 ReturnToBase
    "h4(iii)",       // 23 LoadUp
    "iiihii",        // 24 LoadUpBoat
    "",              // 25 Unload
    "iiiii",         // 26 UnloadBoat
    "hc(iii)",       // 27 HealInjured
    "i",             // 28 StandUp
    "iii",           // 29 ParamedicDropInjured
    "hb",            // 30 Extinguish
    "hiiin",         // 31 PsychologistSpeak
    "hn",            // 32 Threaten
    "em",            // 33 Smoke
    "",              // 34 DoNothing
    "iii",           // 35 HeliLanding
    "",              // 36 HeliTakeOff
    "h",             // 37 HeliObserve
    "ii",            // 38 F111Fly
    "mii",           // 39 F111Splash
    "hib",           // 40 LeadAway
    "hbii",          // 41 EnterHouse
    "ii",            // 42 LeaveHouse
    "hir",           // 43 StopTarget
    "hc{0,4}(i)",    // 44 GoToSide
    "iii",           // 45 ChangeExit
    "e",             // 46 Bleed
    "iiiitir",       // 47 MessageOnArrival
    "hi",            // 48 CheckPerson
    "hiiim",         // 49 BreakHouseWithAxe
    "hc{0,16}(iii)", // 50 UseObject
    "hc{0,16}(iii)", // 51 MB2_SetOnFire
    "hiic{1,2}(ii)", // 52 GetRoadblockFromCar
    "",              // 53 RollOutRoadblock
    "ei",            // 54 BelongToRoadblock
    "hiiihiii",      // 55 UnrollRoadblock
    "",              // 56 CarBrake
    "hiiiiiiii",     // 57 PullAwayInjured
    "iii",           // 58 PutDownInjured
    "hb",            // 59 SniperTarget
    "hiic{1,2}(ii)", // 60 GetFlashGrenadeFromCar
    "m",             // 61 Freeze
    "h",             // 62 ThrowFlashGrenade
    "h4(iii)",       // 63 SmallExtinguish
    "hnc(iii)",      // 64 UseItem
    "h",             // 65 Attack
    "hi",            // 66 AlienAttack
    "i",             // 67 FadeOut
    "hn",            // 68 SlayAlien
    "h",             // 69 DogJoinTrainer
    "h",             // 70 DogReport
    "hiii",          // 71 F203Pickup
    "",              // 72 F203Drop
    "h",             // 73 Unlink
    "hiiibb",        // 74 Evacuate
    "e",             // 75 FollowRescuer
    "",              // 76 M04_Redirect
    "",              // 77 DisappearSilently
    "hiiiiiiii",     // 78 PullAwayLog
    "iii",           // 79 PutDownLog
    "hiiiiii",       // 80 FeedF204
    "hiiiiii",       // 81 DischargeF204
    "hiiiiii",       // 82 Decontaminate
    "",              // 83 F109Release
    "",              // 84 BlockCivils
    "",              // 85 DisplaceCivils
    "iiiii",         // 86 M25_Slide
    "hiii",          // 87 F106Install
    "iii",           // 88 F120Light
    "",              // 89 F120LightOff
    "",              // 90 F106Deinstall
    "eiii",          // 91 F106LeaveUp
    "eiii",          // 92 F106LeaveDown
    "bhiii",         // 93 EnterF106Ladder
    "h4(iii)",       // 94 F112Drag
    "hi",            // 95 PickupDrowning
    "h",             // 96 PlugHose
    "hiic{1,2}(ii)", // 97 GetHoseFromCar
    "h4(iii)",       // 98 M21_LoadUpCage
    "h",             // 99 M21_CloseCage
    "h",             // 100 M21_OpenCage
    "",              // 101 M21_UnloadCage
    "h",             // 102 GetBanana
    "h",             // 103 M21_LooseLogs
    "h",             // 104 Eat
    "h",             // 105 M21_PutBananaIntoCage
    "hii",           // 106 M21_EnterCage
    "hii",           // 107 M21_LeaveCage
    "ii",            // 108 M21_Jump
    "h",             // 109 UseDoor
    "h4(iii)",       // 110 M15_LoadUpSand
    "h",             // 111 M15_DropSand
    "h",             // 112 M15_LoadUpBarrel
    "iii",           // 113 M07_EnterBridge
    "iii",           // 114 M07_LeaveBridge
    "iim",           // 115 M18_EnterTunnel
    "sc{1,4}(iii)",  // 116 InstallPontoon
    "iiiii",         // 117 M13_EnterBuilding
    "iii",           // 118 M13_EnterParliament
    "iii",           // 119 M13_LeaveParliament
    "",              // 120 StopCars
    "hsei",          // 121 BelongToBridge
    "",              // 122 DeinstallPontoon
    "hc{0,16}(iii)", // 123 UseBridge
    "h",             // 124 TraverseBridge
    "hiic{1,2}(ii)", // 125 GetRopeFromCar
    "hiii",          // 126 M14_UseCrane
    "iii",           // 127 M17_EnterHole
    "iii",           // 128 M17_LeaveHole
    "",              // 129 HoseConnected
    "",              // 130 M07_ThrowCover
    "iii",           // 131 M20_FixTransporter
    "",              // 132 F304_Light
    "",              // 133 F304_LightOff
    "h4(iii)",       // 134 M09_UnloadPoller
    "",              // 135 Redirect
    "iii",           // 136 BoatLanding
    "b?(ii)",        // 137 SeatInCar
    "hiii",          // 138 M11_OpenWindow
    "hiii",          // 139 M11_PullWagon
    "iii",           // 140 M11_EnterHole
    "h",             // 141 M03_UseRope
    "hiiii",         // 142 WaitForCar
    "ddiiiddieddi",  // 143 Go
    "ddii",          // 144 GoStraight
    "c{1,4}(ddi)i",  // 145 GoNearest
    "ddii",          // 146 GoSegment
    "ddiii",         // 147 Turn
    "ddiieddi",      // 148 SeekObject
    "ddii",          // 149 AdvancePath
    "h",             // 150 Follow
};

// Filled by the classes themselves at start-up (KV2_REGISTER_ACTION).
SActionClass* Classes() {
    static SActionClass classes[kActionNumberCount];
    return classes;
}

bool ValidNumber(int32_t number) { return number >= 0 && number < kActionNumberCount; }

// Walks a signature over the parameters.
class Matcher {
public:
    Matcher(const ActionArgs& in, ActionArgs* out) : m_In(in), m_Out(out) {}

    bool Run(const char* signature) {
        const char* p = signature;
        return Sequence(p, '\0') && m_Pos == m_In.Size();
    }

private:
    bool Sequence(const char*& p, char end) {
        while (*p && *p != end) {
            if (!Element(p))
                return false;
        }
        if (*p != end)
            return false;
        if (*p)
            ++p;
        return true;
    }

    // Skips a group "( ... )" without reading parameters.
    static bool SkipGroup(const char*& p) {
        if (*p != '(')
            return false;
        int depth = 0;
        do {
            if (*p == '(')
                ++depth;
            else if (*p == ')')
                --depth;
            else if (!*p)
                return false;
            ++p;
        } while (depth > 0);
        return true;
    }

    bool Repeat(const char*& p, int32_t times) {
        if (*p != '(')
            return false;
        const char* start = p + 1;
        if (times <= 0)
            return SkipGroup(p);
        for (int32_t k = 0; k < times; ++k) {
            const char* q = start;
            if (!Sequence(q, ')'))
                return false;
            p = q;
        }
        return true;
    }

    bool Element(const char*& p) {
        char c = *p++;
        if (c == 'c') {
            int32_t lo = 0, hi = kMaxListCount;
            if (*p == '{') {
                ++p;
                lo = ReadNumber(p);
                if (*p++ != ',')
                    return false;
                hi = ReadNumber(p);
                if (*p++ != '}')
                    return false;
            }
            if (!Take(ActionArgs::Kind::Int))
                return false;
            int32_t count = m_Last;
            if (count < lo || count > hi)
                return false;
            return Repeat(p, count);
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            --p;
            return Repeat(p, ReadNumber(p));
        }
        if (c == '?')
            return Repeat(p, m_Last == 0 ? 1 : 0);
        switch (c) {
        case 'i':
            return Take(ActionArgs::Kind::Int);
        case 'b':
            return Take(ActionArgs::Kind::Byte);
        case 'd':
            return Take(ActionArgs::Kind::Double);
        case 'h':
        case 'e':
            return Take(ActionArgs::Kind::Handle);
        case 't':
            return Take(ActionArgs::Kind::Text);
        case 's':
            return Take(ActionArgs::Kind::Spot);
        case 'm':
        case 'n':
        case 'r': {
            if (!Take(ActionArgs::Kind::Int))
                return false;
            if (m_Out) {
                int32_t& v = (*m_Out)[m_Pos - 1].i;
                if (c == 'm' || (c == 'n' && v != -1))
                    v /= kTickMs;
            }
            return true;
        }
        default:
            return false;
        }
    }

    static int32_t ReadNumber(const char*& p) {
        int32_t v = 0;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            v = v * 10 + (*p++ - '0');
        return v;
    }

    bool Take(ActionArgs::Kind kind) {
        if (m_Pos >= m_In.Size() || m_In[m_Pos].kind != kind)
            return false;
        m_Last = m_In[m_Pos].i;
        ++m_Pos;
        return true;
    }

    const ActionArgs& m_In;
    ActionArgs* m_Out;
    size_t m_Pos = 0;
    int32_t m_Last = 0;
};
} // namespace

const char* GetActionSignature(int32_t number) { return ValidNumber(number) ? kSignatures[number] : nullptr; }

bool MatchActionArgs(int32_t number, const ActionArgs& args, ActionArgs* converted) {
    if (!ValidNumber(number))
        return false;
    if (converted)
        *converted = args;
    return Matcher(args, converted).Run(kSignatures[number]);
}

CAction* CreateAction(int32_t number, CBaseObject** owner, const ActionArgs& args) {
    if (!ValidNumber(number)) {
        ReportError(kSource, 665, 0, "Unknown action number %d.", number);
        return nullptr;
    }
    ActionArgs converted;
    if (!MatchActionArgs(number, args, &converted)) {
        // A caller's fault, not the player's: logged, as other internal faults are.
        LogAt(0, kSource, __LINE__, "Wrong parameters for action number %d.", number);
        return nullptr;
    }
    const SActionClass& cls = Classes()[number];
    if (!cls.create) {
        ConsolePrint("Action %d has no class yet.", number);
        return nullptr;
    }
    ActionArgReader reader(converted);
    return cls.create(owner, reader);
}

CAction* CreateEmptyAction(int32_t number, CBaseObject** owner) {
    if (!ValidNumber(number))
        return nullptr;
    const SActionClass& cls = Classes()[number];
    return cls.createEmpty ? cls.createEmpty(owner) : nullptr;
}

SActionClass SetActionClass(int32_t number, SActionClass actionClass) {
    if (!ValidNumber(number))
        return {};
    SActionClass old = Classes()[number];
    Classes()[number] = std::move(actionClass);
    return old;
}

bool HasActionClass(int32_t number) { return ValidNumber(number) && Classes()[number].create != nullptr; }
