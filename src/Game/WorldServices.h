#pragma once
#include <cstdint>
#include <functional>
#include <string>

class CBankSprite;
class CBaseObject;
class CBaseType;
class CLocation;
class CSample;

// What world objects and actions call in subsystems that are built beside them (sound
// manager, type holder, bank sprites, the current mission, the world views). Each entry
// is set by the subsystem that owns the service and may be empty while it does not
// exist; the wrappers below then do nothing and answer the neutral value.
struct WorldServices {
    // Sound manager: plays sound-table entry index in a sound zone with a voice variant,
    // owned by the object; stops every sample an object owns.
    std::function<void(int32_t index, int32_t zone, int32_t variant, CBaseObject* owner)> playSound;
    std::function<void(const CBaseObject* owner)> stopOwnerSamples;
    // An attached sample: whether it plays, stopping it (rewound, playing flag cleared)
    // and its sound-table index.
    std::function<bool(const CSample* sample)> isSamplePlaying;
    std::function<void(CSample* sample)> stopSample;
    std::function<int32_t(const CSample* sample)> sampleIndex;

    // Type holder: the type of an object kind (1 object, 2 person, 3 car, 4 house) by
    // name (and category for objects), loaded on demand; null when it cannot be had.
    std::function<CBaseType*(int32_t kind, const std::string& name, const std::string& category)> findType;
    // The category of an object type (kind 1).
    std::function<std::string(const CBaseType* type)> objectTypeCategory;

    // Bank sprites: a graphic's frame count, the offsets of one frame, freeing a graphic.
    std::function<int32_t(const CBankSprite* graphic)> graphicFrameCount;
    std::function<bool(const CBankSprite* graphic, int32_t frame, int32_t* x, int32_t* y)> graphicFrameOffset;
    std::function<void(CBankSprite* graphic)> freeGraphic;

    // Hooks of the current mission (only called while one is current).
    std::function<void(CBaseObject** owner)> onWaitDone;
    std::function<void(CBaseObject** owner, int32_t value)> onAction8;
    // The current mission's number (0: none) and its OnMoverBlocked hook.
    std::function<int32_t()> currentMissionNumber;
    std::function<bool(CBaseObject* mover, CBaseObject* blocker, int32_t index)> onMoverBlocked;

    // The screen operations of the world views: message and hint shown, message hidden.
    std::function<void(CLocation* screen)> onMessageShown;
    std::function<void(CLocation* screen)> onMessageHidden;
    std::function<void(CLocation* screen)> onHintShown;
};
extern WorldServices g_WorldServices;

// The frame count of a graphic: 0 for none, 1 while the bank sprites give no count.
int32_t GetGraphicFrameCount(const CBankSprite* graphic);
bool GetGraphicFrameOffset(const CBankSprite* graphic, int32_t frame, int32_t* x, int32_t* y);
