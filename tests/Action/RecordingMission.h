/*
 * Feeds the hook calls it overrides into the base class's counting, so that a test can ask
 * afterwards which hooks ran and with whom. A later call replaces the values of an earlier one, so
 * a test has to look in between. The point and text fields change only in hooks that carry such
 * data and otherwise keep older values.
 */
#pragma once
// A mission that records the hooks of the creature, cage, passage and load actions: by
// name, with the last unit, target, point and text.
#include "Action/RescueFixture.h"

#include <string>

namespace kv2test {

class RecordingMission : public CountingMission {
public:
    void OnAction65(CBaseObject** u, CBaseObject** t) override { Count("OnAction65", u, t); }
    void OnAction66(CBaseObject** u, CBaseObject** t) override { Count("OnAction66", u, t); }
    void OnAction68(CBaseObject** u, CBaseObject** t) override { Count("OnAction68", u, t); }
    void OnTalk(CBaseObject** u, CBaseObject** t) override { Count("OnTalk", u, t); }
    void OnSpeak(CBaseObject** u, int32_t x, int32_t y, const char* text, int32_t priority, int32_t duration) override {
        Count("OnSpeak", u, nullptr);
        lastX = x;
        lastY = y;
        // A null text gets a word of its own, since a std::string can't be set from a null pointer
        // and an empty text must stay distinct.
        lastText = text ? text : "(null)";
        // Both numbers go into one value: priority 2 with duration 3000 gives 203000. They can be
        // told apart as long as the duration stays from 0 to 99999.
        lastValue = priority * 100000 + duration;
    }
    void OnAction86(CBaseObject** u) override { Count("OnAction86", u, nullptr); }
    void OnAction98(CBaseObject** u, CBaseObject** t) override { Count("OnAction98", u, t); }
    void OnAction99(CBaseObject** u, CBaseObject** t) override { Count("OnAction99", u, t); }
    void OnAction100(CBaseObject** u, CBaseObject** t) override { Count("OnAction100", u, t); }
    void OnAction101(CBaseObject** u, CBaseObject** t) override { Count("OnAction101", u, t); }
    void OnAction103(CBaseObject** u, CBaseObject** t) override { Count("OnAction103", u, t); }
    void OnAction105(CBaseObject** u, CBaseObject** t) override { Count("OnAction105", u, t); }
    void OnAction106(CBaseObject** u, CBaseObject** t, int32_t x, int32_t y) override {
        Point("OnAction106", u, t, x, y);
    }
    void OnAction107(CBaseObject** u, CBaseObject** t, int32_t x, int32_t y) override {
        Point("OnAction107", u, t, x, y);
    }
    void OnAction109(CBaseObject** u, CBaseObject** t) override { Count("OnAction109", u, t); }
    void OnAction110(CBaseObject** u, CBaseObject** t) override { Count("OnAction110", u, t); }
    void OnAction111(CBaseObject** u, CBaseObject** t) override { Count("OnAction111", u, t); }
    void OnAction115(CBaseObject** u, CBaseObject** t) override { Count("OnAction115", u, t); }
    void OnAction141(CBaseObject** u, CBaseObject** t) override { Count("OnAction141", u, t); }
    void OnAction76(CBaseObject** u, CBaseObject** t) override { Count("OnAction76", u, t); }

    // The call goes through Count under the hook's own name, so hooks with a point are counted
    // like the others.
    void Point(const char* name, CBaseObject** u, CBaseObject** t, int32_t x, int32_t y) {
        Count(name, u, t);
        lastX = x;
        lastY = y;
    }
    int32_t lastX = 0, lastY = 0, lastValue = 0;
    std::string lastText;
};

} // namespace kv2test
