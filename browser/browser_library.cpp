// The browser library's state: its factories, the host's wait functions, the run-loop actions and the
// memory hooks; and the engine's side of its run loop.
#include <cstdlib>
#include <new>

#include "browser/browser.h"
#include "browser/webkit_browser.h"
#include "engine/objects/legacy_helpers.h"
#include "engine/runtime/main_loop.h"

namespace
{

// Keeps the browser library's global state and runs the work attached to it. ZVBrowserFactoryGet
// starts factories on demand and caches them in a table until ZVBrowserLibraryFinalize. Run-loop
// actions sit in a linked list that RunloopCallback walks each time the host calls it. The
// engine's setup function registers that callback with the engine and gives the library the
// engine's wait functions, counting users so that the callback stays registered until the last one
// leaves. Memory for lists and dictionaries passes through three replaceable hooks.
struct FactoryRow
{
    const char *name;
    ZVBrowserFactoryRef factory;
    bool (*start)(ZVBrowserFactoryRef &r_factory);
};

// Searched in order for the default; ended by a null name.
FactoryRow s_factories[] = {
    {"WebKitGTK", nullptr, ZVWebKitBrowserFactoryStart},
    {nullptr, nullptr, nullptr},
};

ZVBrowserWaitFunction s_wait = nullptr;
ZVBrowserBreakWaitFunction s_break_wait = nullptr;

// Asks for 1 byte when the size is 0, as malloc(0) may return null, which would read as a failure.
bool DefaultAllocate(size_t p_size, void *&r_pointer)
{
    r_pointer = malloc(p_size != 0 ? p_size : 1);
    return r_pointer != nullptr;
}

// A null pointer makes realloc allocate, which the first insertion into an empty list or
// dictionary relies on. On failure the old block and r_pointer stay untouched.
bool DefaultReallocate(void *p_pointer, size_t p_new_size, void *&r_pointer)
{
    void *t_grown = realloc(p_pointer, p_new_size != 0 ? p_new_size : 1);
    if (t_grown == nullptr)
        return false;
    r_pointer = t_grown;
    return true;
}

// A block made by one hook is later passed to the others, so the three must match and be replaced
// together, before any block exists.
ZVBrowserAllocateFunction s_allocate = DefaultAllocate;
ZVBrowserReallocateFunction s_reallocate = DefaultReallocate;
ZVBrowserFreeFunction s_free = free;

struct RunloopAction
{
    ZVBrowserRunloopCallback callback;
    void *context;
    uint32_t references;
    // Set when the last reference goes during a walk, because the walk may still be standing on
    // the entry and need its next pointer.
    bool removed;
    RunloopAction *next;
};

RunloopAction *s_actions = nullptr;
uint32_t s_walk_depth = 0;

// Removed entries are unlinked as a walk reaches them; a nested walk leaves them to the outermost.
void RunloopCallback(void *)
{
    s_walk_depth += 1;
    RunloopAction **t_link = &s_actions;
    while (*t_link != nullptr)
    {
        RunloopAction *t_action = *t_link;
        if (t_action->removed)
        {
            // A walk is nested when a callback causes the host to call RunloopCallback again. The
            // outer walk still holds pointers into entries, so only depth 1 may delete.
            if (s_walk_depth == 1)
            {
                *t_link = t_action->next;
                // t_link already leads to the following entry, so the walk continues without
                // advancing it.
                delete t_action;
                continue;
            }
        }
        else
            t_action->callback(t_action->context);
        t_link = &t_action->next;
    }
    s_walk_depth -= 1;
}

uint32_t s_engine_runloop_users = 0;

} // namespace

bool ZVBrowserLibraryWait()
{
    // With no wait function installed this returns true at once, without waiting.
    return s_wait == nullptr || s_wait();
}

void ZVBrowserLibraryBreakWait()
{
    if (s_break_wait != nullptr)
        s_break_wait();
}

// Adding the same callback and context again only raises the count, so two adds need two removes.
// An entry marked removed is not revived; a new one goes in at the head, where a walk already
// under way does not reach it.
bool ZVBrowserLibraryAddRunloopAction(ZVBrowserRunloopCallback p_callback, void *p_context)
{
    for (RunloopAction *t_action = s_actions; t_action != nullptr; t_action = t_action->next)
        if (t_action->callback == p_callback && t_action->context == p_context && !t_action->removed)
        {
            t_action->references += 1;
            return true;
        }
    RunloopAction *t_new = new (std::nothrow) RunloopAction{p_callback, p_context, 1, false, s_actions};
    if (t_new == nullptr)
        return false;
    s_actions = t_new;
    return true;
}

void ZVBrowserLibraryRemoveRunloopAction(ZVBrowserRunloopCallback p_callback, void *p_context)
{
    for (RunloopAction **t_link = &s_actions; *t_link != nullptr; t_link = &(*t_link)->next)
    {
        RunloopAction *t_action = *t_link;
        if (t_action->callback != p_callback || t_action->context != p_context || t_action->removed)
            continue;
        if (--t_action->references > 0)
            return;
        if (s_walk_depth > 0)
            t_action->removed = true;
        else
        {
            *t_link = t_action->next;
            delete t_action;
        }
        return;
    }
}

bool ZVBrowserMemoryAllocate(size_t p_size, void *&r_pointer)
{
    return s_allocate(p_size, r_pointer);
}

bool ZVBrowserMemoryReallocate(void *p_pointer, size_t p_new_size, void *&r_pointer)
{
    return s_reallocate(p_pointer, p_new_size, r_pointer);
}

void ZVBrowserMemoryFree(void *p_pointer)
{
    // The null test means a host's free hook is not called for arrays that were never allocated.
    if (p_pointer != nullptr)
        s_free(p_pointer);
}

extern "C" {

bool ZVBrowserLibraryInitialize()
{
    return true;
}

// Drops the table's own references. Clearing each pointer lets a later ZVBrowserFactoryGet start
// that factory again.
void ZVBrowserLibraryFinalize()
{
    for (FactoryRow *t_row = s_factories; t_row->name != nullptr; t_row++)
        if (t_row->factory != nullptr)
        {
            t_row->factory->Release();
            t_row->factory = nullptr;
        }
}

void ZVBrowserLibrarySetWaitFunction(ZVBrowserWaitFunction p_wait)
{
    s_wait = p_wait;
}

void ZVBrowserLibrarySetBreakWaitFunction(ZVBrowserBreakWaitFunction p_break_wait)
{
    s_break_wait = p_break_wait;
}

bool ZVBrowserLibraryGetRunloopCallback(ZVBrowserRunloopCallback &r_callback, void *&r_context)
{
    r_callback = RunloopCallback;
    r_context = nullptr;
    return true;
}

void ZVBrowserLibrarySetAllocator(ZVBrowserAllocateFunction p_allocate)
{
    s_allocate = p_allocate != nullptr ? p_allocate : DefaultAllocate;
}

void ZVBrowserLibrarySetDeallocator(ZVBrowserFreeFunction p_free)
{
    s_free = p_free != nullptr ? p_free : free;
}

void ZVBrowserLibrarySetReallocator(ZVBrowserReallocateFunction p_reallocate)
{
    s_reallocate = p_reallocate != nullptr ? p_reallocate : DefaultReallocate;
}

// A null or empty id, or the word default, takes the first factory that starts, passing over those
// that fail. A named factory that fails to start ends the search. The result is borrowed, as the
// table keeps its reference.
bool ZVBrowserFactoryGet(const char *p_factory_id, ZVBrowserFactoryRef &r_factory)
{
    bool t_default = p_factory_id == nullptr || *p_factory_id == '\0' || ZVCStringIsEqualCaseless(p_factory_id, "default");
    for (FactoryRow *t_row = s_factories; t_row->name != nullptr; t_row++)
    {
        if (!t_default && !ZVCStringIsEqualCaseless(p_factory_id, t_row->name))
            continue;
        if (t_row->factory == nullptr && !t_row->start(t_row->factory))
        {
            // Cleared in case the failed start wrote to it, so that the next request tries again.
            t_row->factory = nullptr;
            if (t_default)
                continue;
            return false;
        }
        r_factory = t_row->factory;
        return true;
    }
    return false;
}

bool ZVBrowserFactoryCreateBrowser(ZVBrowserFactoryRef p_factory, void *p_display, void *p_parent_view,
                                   ZVBrowserRef &r_browser)
{
    return p_factory != nullptr && p_factory->CreateBrowser(p_display, p_parent_view, r_browser);
}

bool ZVEngineBrowserLibrarySetupRunloop()
{
    if (s_engine_runloop_users > 0)
    {
        s_engine_runloop_users += 1;
        return true;
    }
    ZVBrowserRunloopCallback t_callback;
    void *t_context;
    if (!ZVBrowserLibraryGetRunloopCallback(t_callback, t_context))
        return false;
    // A failure here leaves the user count at 0, so a later call tries the whole setup again.
    if (!ZVEngineAddRunloopAction(t_callback, t_context))
        return false;
    ZVBrowserLibrarySetWaitFunction(ZVEngineRunloopWait);
    ZVBrowserLibrarySetBreakWaitFunction([] { ZVEngineRunloopBreakWait(); });
    s_engine_runloop_users = 1;
    return true;
}

void ZVEngineBrowserLibraryTeardownRunloop()
{
    // After two setups, the first teardown only lowers the count from 2 to 1; the second
    // unregisters the callback.
    if (s_engine_runloop_users > 1)
    {
        s_engine_runloop_users -= 1;
        return;
    }
    ZVBrowserRunloopCallback t_callback;
    void *t_context;
    ZVBrowserLibraryGetRunloopCallback(t_callback, t_context);
    ZVEngineRemoveRunloopAction(t_callback, t_context);
    s_engine_runloop_users = 0;
}
}
