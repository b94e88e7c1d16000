#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CBaseObject;
class CSpot;

// The parameters of one action order, each tagged with its kind, in the order of the
// action's row of the factory table. The factory checks them against that row before
// the action is built.
class ActionArgs {
public:
    enum class Kind : uint8_t { Int, Byte, Double, Handle, Text, Spot };
    struct Value {
        Kind kind = Kind::Int;
        int32_t i = 0;
        double d = 0.0;
        CBaseObject** handle = nullptr;
        const char* text = nullptr; // copied by the action
        CSpot* spot = nullptr;
    };

    ActionArgs() = default;
    ActionArgs& Int(int32_t v);
    // Passed as an integer; the action keeps the low byte.
    ActionArgs& Byte(int32_t v);
    ActionArgs& Double(double v);
    ActionArgs& Handle(CBaseObject** v);
    ActionArgs& Text(const char* v);
    ActionArgs& Spot(CSpot* v);

    size_t Size() const { return m_Values.size(); }
    const Value& operator[](size_t i) const { return m_Values[i]; }
    Value& operator[](size_t i) { return m_Values[i]; }

private:
    std::vector<Value> m_Values;
};

// Reads the checked parameters in order; a read past the end or of another kind
// gives the neutral value.
class ActionArgReader {
public:
    explicit ActionArgReader(const ActionArgs& args) : m_Args(args) {}
    int32_t Int();
    uint8_t Byte();
    double Double();
    // The handle, and the id of the object in its slot (-1 when the slot is empty).
    CBaseObject** Handle(int32_t* id = nullptr);
    const char* Text();
    CSpot* Spot();
    bool AtEnd() const { return m_Next >= m_Args.Size(); }
    // The checked parameters as a whole.
    const ActionArgs& All() const { return m_Args; }

private:
    const ActionArgs::Value* Next(ActionArgs::Kind kind);
    const ActionArgs& m_Args;
    size_t m_Next = 0;
};
