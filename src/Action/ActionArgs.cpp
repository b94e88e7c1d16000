/*
 * Builds a typed parameter list by chained calls and reads it back in the same order. Each builder
 * call appends one value with its kind, and each reader call goes through Next, which checks the
 * kind and moves one shared position forward.
 */
#include "Action/ActionArgs.h"

#include "World/BaseObject.h"

namespace {
ActionArgs::Value Make(ActionArgs::Kind kind) {
    ActionArgs::Value v;
    v.kind = kind;
    return v;
}
} // namespace

ActionArgs& ActionArgs::Int(int32_t v) {
    m_Values.push_back(Make(Kind::Int));
    m_Values.back().i = v;
    return *this;
}

ActionArgs& ActionArgs::Byte(int32_t v) {
    m_Values.push_back(Make(Kind::Byte));
    m_Values.back().i = v;
    return *this;
}

ActionArgs& ActionArgs::Double(double v) {
    m_Values.push_back(Make(Kind::Double));
    m_Values.back().d = v;
    return *this;
}

ActionArgs& ActionArgs::Handle(CBaseObject** v) {
    m_Values.push_back(Make(Kind::Handle));
    m_Values.back().handle = v;
    return *this;
}

ActionArgs& ActionArgs::Text(const char* v) {
    m_Values.push_back(Make(Kind::Text));
    // Only the pointer is kept, so the text must outlive this list and its copies.
    m_Values.back().text = v;
    return *this;
}

ActionArgs& ActionArgs::Spot(CSpot* v) {
    m_Values.push_back(Make(Kind::Spot));
    m_Values.back().spot = v;
    return *this;
}

const ActionArgs::Value* ActionArgReader::Next(ActionArgs::Kind kind) {
    if (m_Next >= m_Args.Size())
        return nullptr;
    // The position advances even when the kind differs, so one wrong read does not shift the later
    // ones. With Int 7 then Double 2.5, a first Double() gives 0.0 and a second gives 2.5.
    const ActionArgs::Value& v = m_Args[m_Next++];
    return v.kind == kind ? &v : nullptr;
}

int32_t ActionArgReader::Int() {
    const ActionArgs::Value* v = Next(ActionArgs::Kind::Int);
    return v ? v->i : 0;
}

uint8_t ActionArgReader::Byte() {
    const ActionArgs::Value* v = Next(ActionArgs::Kind::Byte);
    // Only the low eight bits survive: 300 becomes 44 and -1 becomes 255.
    return v ? static_cast<uint8_t>(v->i & 0xff) : 0;
}

double ActionArgReader::Double() {
    const ActionArgs::Value* v = Next(ActionArgs::Kind::Double);
    return v ? v->d : 0.0;
}

CBaseObject** ActionArgReader::Handle(int32_t* id) {
    const ActionArgs::Value* v = Next(ActionArgs::Kind::Handle);
    CBaseObject** h = v ? v->handle : nullptr;
    // An empty slot is never read through: its id is -1.
    if (id)
        *id = h && *h ? (*h)->m_iId : -1;
    return h;
}

const char* ActionArgReader::Text() {
    const ActionArgs::Value* v = Next(ActionArgs::Kind::Text);
    return v ? v->text : nullptr;
}

CSpot* ActionArgReader::Spot() {
    const ActionArgs::Value* v = Next(ActionArgs::Kind::Spot);
    return v ? v->spot : nullptr;
}
