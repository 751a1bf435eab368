// Deferred destruction of deleted objects.
//
// An object deleted by script may still be in use by frames further up the machine stack: the handler that
// deleted it, the message that is being sent to it, the wait that is running nested in a handler. So a
// deleted object is not destroyed at once: it waits in a pool and dies when that pool is drained.
//
// Pools form a stack. Every wait that dispatches events enters a new pool when it begins and leaves it when
// it ends; each object remembers (with a reference) the pool that was current when it was created. A
// deleted object goes to its own pool if that pool is still entered, else to the nearest enclosing pool
// still entered; so an object made before a nested wait and deleted during it outlives the wait. A message
// moves its receiver's pool one level out for its duration, so that a handler that deletes its own
// receiver leaves it readable by the sender. Pools that were left stay in memory while anything refers to
// them and are freed by pruning.
//
// Main thread only; nothing here locks.
#pragma once

#include <cstdint>

class ZVObject;
class ZVListNode;

struct ZVDeletedObjectPool
{
    // Objects created while this pool was current, the next inner pool's outer link, saved references.
    uint32_t references;
    // The pool that was current when this one was entered; null for the base pool.
    ZVDeletedObjectPool *outer;
    // Deleted objects waiting for destruction, in order of deletion.
    ZVListNode *objects;
    uint32_t flags;
};

// The pool has been left.
constexpr uint32_t kZVDeletedObjectPoolLeft = 1u << 0;

// The bit of the engine's pending-actions word that asks the main loop to drain the current pool.
constexpr uint32_t kZVPendingActionDeletions = 4;

// The base pool and a first pool above it, which becomes current. False when memory runs out.
bool ZVDeletedObjectsInitialize();
// Drains and leaves every pool down to the base pool whatever the suspension, drains the base pool and
// frees every record.
void ZVDeletedObjectsFinalize();

// While suspended (counter above 0), entering and leaving pools change nothing.
void ZVDeletedObjectsSuspend();
void ZVDeletedObjectsResume();

// A wait that may not dispatch events passes false and changes nothing.
void ZVDeletedObjectsEnterPool(bool p_dispatching);
void ZVDeletedObjectsLeavePool(bool p_dispatching);

void ZVDeletedObjectsOnObjectCreated(ZVObject *p_object);
// The pool that is current (null before initialisation and after finalisation).
extern ZVDeletedObjectPool *g_zv_deleted_objects_current;
// The current pool with a reference to it counted, for a new object's constructor to remember: what
// ZVDeletedObjectsOnObjectCreated does for an object that has not been moved, made where it is called, as
// ten thousand cards of a load are made.
inline ZVDeletedObjectPool *ZVDeletedObjectsReferenceCurrentPool()
{
    ZVDeletedObjectPool *t_pool = g_zv_deleted_objects_current;
    if (t_pool != nullptr)
        t_pool->references += 1;
    return t_pool;
}
void ZVDeletedObjectsOnObjectDeleted(ZVObject *p_object);
void ZVDeletedObjectsOnObjectDestroyed(ZVObject *p_object);

// Moves the object's pool one level out; the returned pool keeps the object's old reference and must be
// handed back to ZVDeletedObjectsRestorePool. Null when already moved (only the outermost message moves).
ZVDeletedObjectPool *ZVDeletedObjectsMoveToOuterPool(ZVObject *p_object);
void ZVDeletedObjectsRestorePool(ZVObject *p_object, ZVDeletedObjectPool *p_saved);

// Destroys the objects waiting in the current pool, in order of deletion; objects deleted by their
// destructors die in the same pass.
void ZVDeletedObjectsDrain();
// Frees left pools that nothing references, walking outwards; returns the first pool that stays.
ZVDeletedObjectPool *ZVDeletedObjectsPrunePools(ZVDeletedObjectPool *p_pool);
// The spare record (reset) or a new one; false when memory runs out.
bool ZVDeletedObjectsNewPool(ZVDeletedObjectPool *&r_pool);

ZVDeletedObjectPool *ZVDeletedObjectsGetCurrentPool();
ZVDeletedObjectPool *ZVDeletedObjectsGetBasePool();
