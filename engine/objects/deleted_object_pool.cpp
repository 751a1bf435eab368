#include "engine/objects/deleted_object_pool.h"

#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "foundation/memory.h"

constinit ZVDeletedObjectPool *g_zv_deleted_objects_current = nullptr;
static ZVDeletedObjectPool *&s_current = g_zv_deleted_objects_current;
static ZVDeletedObjectPool *s_base = nullptr;
// One freed record kept for the next wait, since waits enter and leave pools all the time.
static ZVDeletedObjectPool *s_spare = nullptr;
static int32_t s_suspension = 0;

static void ResetPool(ZVDeletedObjectPool *p_pool)
{
    p_pool->references = 0;
    p_pool->outer = nullptr;
    p_pool->objects = nullptr;
    p_pool->flags = 0;
}

bool ZVDeletedObjectsNewPool(ZVDeletedObjectPool *&r_pool)
{
    if (s_spare != nullptr)
    {
        r_pool = s_spare;
        s_spare = nullptr;
        ResetPool(r_pool);
        return true;
    }
    return ZVMemoryNew(r_pool);
}

ZVDeletedObjectPool *ZVDeletedObjectsPrunePools(ZVDeletedObjectPool *p_pool)
{
    while (p_pool != nullptr && (p_pool->flags & kZVDeletedObjectPoolLeft) != 0 && p_pool->references == 0)
    {
        ZVDeletedObjectPool *t_outer = p_pool->outer;
        if (t_outer != nullptr)
            t_outer->references -= 1;
        // Once the pools are finalised there is no next wait to reuse a spare.
        if (s_spare == nullptr && s_base != nullptr)
            s_spare = p_pool;
        else
            ZVMemoryDelete(p_pool);
        p_pool = t_outer;
    }
    return p_pool;
}

bool ZVDeletedObjectsInitialize()
{
    ZVDeletedObjectPool *t_base;
    if (!ZVDeletedObjectsNewPool(t_base))
        return false;
    ZVDeletedObjectPool *t_first;
    if (!ZVDeletedObjectsNewPool(t_first))
    {
        ZVMemoryDelete(t_base);
        return false;
    }
    // The base holds a reference of its own, so that it is never pruned, and the first pool's link.
    t_base->references = 2;
    t_first->outer = t_base;
    s_base = t_base;
    s_current = t_first;
    s_suspension = 0;
    return true;
}

static void LeaveCurrentPool()
{
    ZVDeletedObjectPool *t_old = s_current;
    s_current = t_old->outer;
    t_old->flags |= kZVDeletedObjectPoolLeft;
    ZVDeletedObjectsPrunePools(t_old);
}

void ZVDeletedObjectsFinalize()
{
    if (s_base == nullptr)
        return;
    while (s_current != s_base)
    {
        ZVDeletedObjectsDrain();
        LeaveCurrentPool();
    }
    ZVDeletedObjectsDrain();

    // The base is left and loses its own reference; objects that outlive the shutdown keep their pools
    // until they are destroyed, and pruning frees them then.
    ZVDeletedObjectPool *t_base = s_base;
    s_base = nullptr;
    s_current = nullptr;
    ZVMemoryDelete(s_spare);
    s_spare = nullptr;
    t_base->flags |= kZVDeletedObjectPoolLeft;
    t_base->references -= 1;
    ZVDeletedObjectsPrunePools(t_base);
}

void ZVDeletedObjectsSuspend()
{
    s_suspension += 1;
}

void ZVDeletedObjectsResume()
{
    s_suspension -= 1;
}

void ZVDeletedObjectsEnterPool(bool p_dispatching)
{
    if (s_current == nullptr || s_suspension > 0 || !p_dispatching)
        return;
    ZVDeletedObjectsDrain();
    ZVDeletedObjectPool *t_pool;
    if (!ZVDeletedObjectsNewPool(t_pool))
        return;
    t_pool->outer = s_current;
    s_current->references += 1;
    s_current = t_pool;
}

void ZVDeletedObjectsLeavePool(bool p_dispatching)
{
    if (s_current == nullptr || s_suspension > 0 || !p_dispatching)
        return;
    ZVDeletedObjectsDrain();
    // The base pool is never left; an unmatched leave must not take it away.
    if (s_current->outer == nullptr)
        return;
    LeaveCurrentPool();
    ZVDeletedObjectsDrain();
}

void ZVDeletedObjectsOnObjectCreated(ZVObject *p_object)
{
    p_object->m_pool = ZVDeletedObjectsReferenceCurrentPool();
    p_object->m_object_flags &= ~kZVObjectObjectFlagPoolMoved;
}

void ZVDeletedObjectsOnObjectDeleted(ZVObject *p_object)
{
    ZVDeletedObjectPool *t_pool = p_object->m_pool;
    if (t_pool == nullptr)
        return;
    p_object->m_pool = nullptr;
    t_pool->references -= 1;
    t_pool = ZVDeletedObjectsPrunePools(t_pool);
    while (t_pool != nullptr && (t_pool->flags & kZVDeletedObjectPoolLeft) != 0)
        t_pool = t_pool->outer;
    if (t_pool == nullptr)
        return;

    // The object should have left its owner's list already; were it still linked, appending would drag
    // the owner's whole ring into the pool, so it is cut out on its own.
    ZVListNode *t_none = nullptr;
    p_object->RemoveFrom(t_none);
    p_object->AppendTo(t_pool->objects);
    if (t_pool == s_current)
        ZVEngineAddPendingActions(kZVPendingActionDeletions);
}

void ZVDeletedObjectsOnObjectDestroyed(ZVObject *p_object)
{
    ZVDeletedObjectPool *t_pool = p_object->m_pool;
    if (t_pool == nullptr)
        return;
    p_object->m_pool = nullptr;
    t_pool->references -= 1;
    ZVDeletedObjectsPrunePools(t_pool);
}

ZVDeletedObjectPool *ZVDeletedObjectsMoveToOuterPool(ZVObject *p_object)
{
    if ((p_object->m_object_flags & kZVObjectObjectFlagPoolMoved) != 0)
        return nullptr;
    ZVDeletedObjectPool *t_pool = p_object->m_pool;
    // A deleted object, or one in the base pool, has nowhere further out to go.
    if (t_pool == nullptr || t_pool->outer == nullptr)
        return nullptr;
    t_pool->outer->references += 1;
    p_object->m_pool = t_pool->outer;
    p_object->m_object_flags |= kZVObjectObjectFlagPoolMoved;
    return t_pool;
}

void ZVDeletedObjectsRestorePool(ZVObject *p_object, ZVDeletedObjectPool *p_saved)
{
    if (p_saved == nullptr)
        return;
    ZVDeletedObjectPool *t_pool = p_object->m_pool;
    if (t_pool != nullptr)
    {
        t_pool->references -= 1;
        ZVDeletedObjectsPrunePools(t_pool);
        p_object->m_pool = p_saved;
    }
    else
    {
        p_saved->references -= 1;
        ZVDeletedObjectsPrunePools(p_saved);
    }
    p_object->m_object_flags &= ~kZVObjectObjectFlagPoolMoved;
}

void ZVDeletedObjectsDrain()
{
    if (s_current == nullptr)
        return;
    while (s_current->objects != nullptr)
    {
        ZVListNode *t_object = s_current->objects;
        t_object->RemoveFrom(s_current->objects);
        delete t_object;
    }
}

ZVDeletedObjectPool *ZVDeletedObjectsGetCurrentPool()
{
    return s_current;
}

ZVDeletedObjectPool *ZVDeletedObjectsGetBasePool()
{
    return s_base;
}
