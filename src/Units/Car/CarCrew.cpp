// CCar: the two seat arrays, getting in and getting out.
#include "Units/Car/Car.h"
#include "Units/Car/CarRules.h"

#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Base/Log.h"
#include "Units/Car/CarType.h"
#include "Units/Person/Person.h"
#include "Units/Person/PersonType.h"
#include "World/Spot.h"

namespace {
constexpr const char* kSource = "src/Game/Car";
// AllocCrew gives this many second seats to any car, whatever its type. The savegame reader
// compares the stored count with its own constant of the same value, so the two must change
// together.
constexpr int32_t kF204Seats = 10;
constexpr int32_t kSafetyNetTeam = 51;
constexpr int32_t kExitSpotKind = 1;
constexpr int32_t kF108 = 7;

// Returns the lowest free seat, or -1. An array of length zero also gives -1, so a car type
// without seats counts as full and, through AnyTaken, as empty at the same time.
int32_t FirstEmpty(const std::vector<SHeldHandle>& seats) {
    for (size_t i = 0; i < seats.size(); ++i)
        if (!seats[i].Get())
            return static_cast<int32_t>(i);
    return -1;
}

bool AnyTaken(const std::vector<SHeldHandle>& seats) {
    // An empty seat is answered without the call: every lit car asks this every tick.
    for (const SHeldHandle& seat : seats)
        if (seat.slot && seat.Get())
            return true;
    return false;
}

// Null when the object's type is not a person type; the object itself must not be null.
CPersonType* PersonTypeOf(const CBaseObject* person) { return dynamic_cast<CPersonType*>(person->m_pType); }
} // namespace

// Drops whatever both arrays held without detaching anyone, so it belongs before the first person
// is seated. m_iF204Seats is set even for a null type or one without seats, because SeatsMade
// tests that count.
void CCar::AllocCrew() {
    CCarType* type = GetCarType();
    m_iCrew = type && type->m_iCrew > 0 ? type->m_iCrew : 0;
    m_iF204Seats = kF204Seats;
    m_pF204Crew.assign(static_cast<size_t>(m_iF204Seats), SHeldHandle());
    m_pCrew.assign(static_cast<size_t>(m_iCrew), SHeldHandle());
}

// Null stands for an empty seat as well as for a bad call; only the bad call is reported.
CBaseObject** CCar::GetCrew(int32_t seat) const {
    if (!SeatsMade()) {
        ReportError(kSource, __LINE__, 3, "Call of GetCrew() with m_pCrew==NULL");
        return nullptr;
    }
    if (seat < 0 || seat >= m_iCrew) {
        ReportError(kSource, __LINE__, 3, "Call of GetCrew() with slot > ((CCarType *)m_pType)->m_iCrew");
        return nullptr;
    }
    return m_pCrew[static_cast<size_t>(seat)].Get();
}

// Changes the seat alone. Attaching and detaching the person is left to the caller, as EnterCar
// and CrewGetOut do it; null empties the seat.
void CCar::SetCrew(int32_t seat, CBaseObject** person) {
    if (!SeatsMade()) {
        ReportError(kSource, __LINE__, 3, "Call of SetCrew() with m_pCrew==NULL");
        return;
    }
    if (seat < 0 || seat >= m_iCrew) {
        ReportError(kSource, __LINE__, 3, "Call of SetCrew() with slot > ((CCarType *)m_pType)->m_iCrew");
        return;
    }
    m_pCrew[static_cast<size_t>(seat)] = person;
}

void CCar::SetF204Crew(int32_t seat, CBaseObject** person) {
    if (!SeatsMade()) {
        ReportError(kSource, __LINE__, 3, "Call of SetF204Crew() with m_pF204Crew==NULL");
        return;
    }
    // Unlike in SetCrew, a seat out of range is ignored without a report.
    if (seat < 0 || seat >= m_iF204Seats)
        return;
    m_pF204Crew[static_cast<size_t>(seat)] = person;
}

// Returns the seat taken, or -1 when the car is full or the handle is empty. There is no test for
// a person who already has a seat, so the caller must not enter the same one twice.
int32_t CCar::EnterCar(CBaseObject** person) {
    if (!SeatsMade()) {
        ReportError(kSource, __LINE__, 3, "Call of EnterCar() with m_pCrew==NULL");
        return -1;
    }
    int32_t seat = FirstEmpty(m_pCrew);
    if (seat < 0 || !person || !*person)
        return -1;
    m_pCrew[static_cast<size_t>(seat)] = person;
    CBaseObject* p = *person;
    const CPersonType* type = PersonTypeOf(p);
    CPerson* walker = dynamic_cast<CPerson*>(p);
    // This team rides in its standing animation, looped from frame 0; CrewGetOut switches it to
    // the other one.
    if (type && walker && type->m_iTypeNumber == kSafetyNetTeam) {
        walker->SetAnimation(type->m_pStand);
        walker->m_iPlayMode = 1;
        walker->m_iFrame = 0;
    }
    p->AttachTo(IsHandleValid(m_ppHandle, m_iId) ? m_ppHandle : nullptr, true);
    return seat;
}

// As EnterCar, but for the second array and without a change of animation.
int32_t CCar::EnterF204Car(CBaseObject** person) {
    if (!SeatsMade()) {
        ReportError(kSource, __LINE__, 3, "Call of EnterF204Car() with m_pF204Crew==NULL");
        return -1;
    }
    int32_t seat = FirstEmpty(m_pF204Crew);
    if (seat < 0 || !person || !*person)
        return -1;
    m_pF204Crew[static_cast<size_t>(seat)] = person;
    (*person)->AttachTo(IsHandleValid(m_ppHandle, m_iId) ? m_ppHandle : nullptr, true);
    return seat;
}

// Without seat arrays the answer is true, so nobody is sent to a car that cannot take them.
bool CCar::IsCarFull() const {
    if (!SeatsMade()) {
        ReportError(kSource, __LINE__, 3, "Call of IsCarFull() with m_pCrew==NULL");
        return true;
    }
    return FirstEmpty(m_pCrew) < 0;
}

bool CCar::IsCarEmpty() const {
    if (!SeatsMade()) {
        ReportError(kSource, __LINE__, 3, "Call of IsCarEmpty() with m_pCrew==NULL");
        return true;
    }
    return !AnyTaken(m_pCrew);
}

bool CCar::IsF204CarFull() const {
    if (!SeatsMade()) {
        ReportError(kSource, __LINE__, 3, "Call of IsCarFull() with m_pF204Crew==NULL");
        return true;
    }
    return FirstEmpty(m_pF204Crew) < 0;
}

bool CCar::IsF204CarEmpty() const {
    if (!SeatsMade()) {
        ReportError(kSource, __LINE__, 3, "Call of IsCarEmpty() with m_pF204Crew==NULL");
        return true;
    }
    return !AnyTaken(m_pF204Crew);
}

// Finds the exit point, detaches the person, then searches for a free place near it. The seat is
// emptied only after the person stands outside, so a false result leaves the crew as it was.
bool CCar::CrewGetOut(int32_t seat) {
    const CCarType* type = GetCarType();
    if (!type || seat < 0 || seat >= m_iCrew || seat >= static_cast<int32_t>(m_pCrew.size()))
        return false;
    CBaseObject** handle = m_pCrew[static_cast<size_t>(seat)].Get();
    CPerson* person = handle ? dynamic_cast<CPerson*>(*handle) : nullptr;
    if (!person)
        return false;

    // Where the person steps out and which way it faces.
    const int32_t r = TruncToInt(static_cast<float>(GetMaxLength()) * 0.6f + 1.0f);
    const int32_t d = m_cActDir & 15;
    int32_t sx = 0, sy = 0;
    GetStayOffset(&sx, &sy);
    const int32_t rx = TruncToInt(m_fDrawX + static_cast<float>(sx));
    const int32_t ry = TruncToInt(m_fDrawY + static_cast<float>(sy));
    int32_t x = 0, y = 0, e = d;
    // This type has no door to work out: the person leaves at a spot of the exit kind found at the
    // car's position, facing as the car does. Without such a spot nobody gets out.
    if (type->m_pName == "F116") {
        CEnvironment* world = GetCurrentWorld();
        const CSpot* spot =
            world ? world->FindSpotAt(kExitSpotKind, TruncToInt(m_fPosX), TruncToInt(m_fPosY)) : nullptr;
        if (!spot)
            return false;
        x = spot->m_iX;
        y = spot->m_iY;
    } else {
        const CCarExitSet& set = type->m_ExitSets[type->m_iTypeNumber == kF108 ? 2 : 0];
        if (!GetDoorSide(set, d, &e, nullptr))
            return false; // no exit point of that form
        const SDirectionRow& step = g_DirectionTable[e];
        // The exit point is pushed outward by r, so the person starts clear of the body: a car 50
        // long gives r = 50 * 0.6 + 1 = 31.
        x = TruncToInt(static_cast<float>(rx + set.Points[d].x) + static_cast<float>(r) * step.fDirX);
        y = TruncToInt(static_cast<float>(ry + set.Points[d].y) + static_cast<float>(r) * step.fDirY);
    }

    // From here on a failure has to leave through backInside, or the person would hold a seat
    // without being attached to the car.
    person->AttachTo(nullptr, false);
    auto backInside = [&] {
        person->AttachTo(IsHandleValid(m_ppHandle, m_iId) ? m_ppHandle : nullptr, true);
        return false;
    };
    const CPersonType* personType = PersonTypeOf(person);
    if (person->m_bInjured) {
        if (!person->FindLayPlace(&x, &y, &e, 23, 15))
            return backInside();
    } else {
        const float s = static_cast<float>(personType ? personType->m_iMaxLength : 0) * 1.2f + 1.0f;
        float px = static_cast<float>(x), py = static_cast<float>(y), walked = 0.0f;
        // Four of the sixteen directions are a quarter turn, so the search runs sideways to the
        // exit direction. A person 10 long gives steps of 13 and gives up after 20 of them, 260
        // away.
        const SDirectionRow& aside = g_DirectionTable[WrapDirection(static_cast<int8_t>(e + 4))];
        while (person->GetCollisionAt(px, py, e, -1)) {
            if (walked >= s * 20.0f)
                return backInside();
            px += s * aside.fDirX;
            py += s * aside.fDirY;
            walked += s;
        }
        x = TruncToInt(px);
        y = TruncToInt(py);
    }
    if (personType && personType->m_iTypeNumber == kSafetyNetTeam) {
        person->SetAnimation(personType->m_pUse);
        person->m_iPlayMode = 0;
        person->SetDirection(0);
        person->AddAction(2, kActSeatInCar, ActionArgs().Byte(1));
        // Keeps SetPositionFacing below from turning the team away from direction 0.
        e = 0;
    }
    person->SetPositionFacing(static_cast<float>(x), static_cast<float>(y), true, e);
    if (person->m_iRole == kRoleWalker || person->m_iRole == kRoleHostile)
        person->RestartPath();
    SetCrew(seat, nullptr);
    return true;
}
