// A module's lock held across every fork, for a module whose threads a fork does not copy: the prepare
// handler takes the lock so that the child's copy of it and of what it guards is consistent, the parent
// lets it go, and the child makes it anew and then forgets its threads (its reset).
#pragma once

#include <pthread.h>

// Registers the handlers, once per lock however often it is called; every start of the module's work
// calls it before its threads can hold the lock.
template <pthread_mutex_t *Lock, void (*ResetInChild)()> void ZVLockAcrossForks()
{
    static pthread_once_t s_once = PTHREAD_ONCE_INIT;
    pthread_once(&s_once, [] {
        pthread_atfork([] { pthread_mutex_lock(Lock); }, [] { pthread_mutex_unlock(Lock); },
                       [] {
                           pthread_mutex_init(Lock, nullptr);
                           ResetInChild();
                       });
    });
}
