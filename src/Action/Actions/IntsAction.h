#pragma once
// The base of the actions whose parameters are N ints, kept and saved as they came
// (the int, two-int and three-int records).
#include "Action/Action.h"
#include "Action/ActionArgs.h"
#include "Platform/Stream.h"

template <int N> class CIntsAction : public CAction {
public:
    explicit CIntsAction(CBaseObject** owner) : CAction(owner) {}
    CIntsAction(CBaseObject** owner, ActionArgReader& args) : CAction(owner) {
        for (int32_t& v : m_aiValues)
            v = args.Int();
    }
    bool CanSave() override { return true; }
    bool Save(Platform::BinaryWriter& out) override {
        if (!CAction::Save(out))
            return false;
        SaveInts(out, m_aiValues, N);
        return true;
    }
    bool Load(Platform::BinaryReader& in) override {
        if (!CAction::Load(in))
            return false;
        LoadInts(in, m_aiValues, N);
        return in.Ok();
    }

    // In the order of the parameters (for example x, y, heading).
    int32_t m_aiValues[N] = {};
};
