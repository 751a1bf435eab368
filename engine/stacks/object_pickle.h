// Object pickles: the engine's private clipboard form of objects, a run of sections each holding one object
// (a card with the controls it places) as a small stack-file fragment.
//
// Section: header "SOVR8100" (or "SOVR2700" for the three-copy form), a big-endian u32 byte count, then the
// body: one object body at 8100, or three at 2700, 5500 and 7000 one after another (the reader keeps the
// newest it can read). Object body at version V: character-set byte 0, the object's own logical font table,
// its tag and record at V, for a card the records of the controls it places, the end byte 0.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "foundation/value.h"

class ZVObject;
struct ZVObjectPickle;

// A new pickle; with p_legacy_compatible objects whose content needs no more than 7000 get the three-copy
// form. Null when memory runs out.
ZVObjectPickle *ZVObjectPickleCreate(bool p_legacy_compatible);
// The form the selection's copy uses: legacy-compatible.
bool ZVObjectPickleCreate(ZVObjectPickle *&r_pickle);
// Appends one section for the object; p_part is the card whose per-card data (field text) goes with it. A
// null pickle does nothing. False when writing failed (the section is then truncated and will be refused).
bool ZVObjectPickleWrite(ZVObjectPickle *p_pickle, ZVObject *p_object, ZVObject *p_part);
// The bytes written so far; frees the pickle.
bool ZVObjectPickleFinish(ZVObjectPickle *p_pickle, ZVDataRef &r_data);
// Create (flag clear), write the object, finish.
bool ZVObjectPickleToData(ZVObject *p_object, ZVObject *p_part, ZVDataRef &r_data);

// The objects of a pickle, in order, owned by the caller (owners not set: the caller places them; a card
// holds the controls read with it, under their old ids, until its Paste gives them to a stack). The
// target (a stack or a card) gives the current card that loose field text is attached to. Any bad section
// yields nothing at all: false, with every object read so far deleted.
struct ZVObjectPickleResult
{
    ZVObject **objects = nullptr;
    uint32_t count = 0;
};
bool ZVObjectPickleRead(ZVDataRef p_data, ZVObject *p_target, ZVObjectPickleResult &r_result);
// Frees the array (not the objects).
void ZVObjectPickleResultFree(ZVObjectPickleResult &x_result);

// A control's tag and record at a version, as a stack file holds it: defined by the control classes
// (engine/controls/control.cpp). A control whose class is not built yet goes out as its tag and object part
// only, which no reader takes back.
ZVIOStatus ZVControlSaveRecord(ZVObject *p_control, ZVStreamRef p_stream, uint32_t p_part, uint32_t p_version);

// ---- For the other classes and the commands.

// The object pickle of the clipboard's object format: objects written one by one, then finished into a
// data value (which frees the pickle, whatever the answer).
bool ZVObjectPickleCreate(ZVObjectPickle *&r_pickle);
bool ZVObjectPickleFinish(ZVObjectPickle *p_pickle, ZVDataRef &r_data);
bool ZVObjectPickleWrite(ZVObjectPickle *p_pickle, ZVObject *p_object, ZVObject *p_stack);
