// Cross-thread notifications: the one way a worker thread reaches engine objects, which live on the main
// thread only. A poster queues a callback and a context; the main thread runs them from its waits. One
// wake event (an eventfd) lets a wait sleep on sockets and notifications together.
#pragma once

#include <cstdint>

// The two callback forms: plain, and one that is told whether it was cancelled by shut-down.
typedef void (*ZVNotifyCallback)(void *p_context);
typedef void (*ZVNotifyCancellableCallback)(void *p_context, bool p_cancelled);

// Once only (a second call does nothing and answers true); records the calling thread as the main thread.
bool ZVNotifyInitialize();
// Refuses every later push, calls queued cancellable callbacks with cancelled true, releases blocked
// posters and frees everything.
void ZVNotifyFinalize();
// Queues the callback (of the cancellable form when p_takes_cancel_flag; the function pointer is then a
// ZVNotifyCancellableCallback). A blocking post returns once the main thread ran the callback; a blocking
// post from the main thread runs it at once, unless it is safe (then it is refused: no safe point can come
// while the main thread itself waits in the post). False when refused.
bool ZVNotifyPush(void (*p_callback)(), void *p_context, bool p_blocking, bool p_safe, bool p_takes_cancel_flag);
bool ZVNotifyPush(ZVNotifyCallback p_callback, void *p_context, bool p_blocking, bool p_safe);
// Runs the normal queue and, when asked, the safe queue; true when any notification ran. Main thread only.
bool ZVNotifyDispatch(bool p_dispatch_safe);
// Signals the wake event; safe from any thread.
void ZVNotifyWake();
bool ZVNotifyHasPending();
// The wake event's descriptor, readable while signalled (-1 before initialisation).
int ZVNotifyGetWakeDescriptor();
// Consumes the wake event's signal.
void ZVNotifyResetWake();
// Sleeps until the wake event is signalled or the time has passed; true when woken. Waits of sockets
// poll the descriptor themselves.
bool ZVNotifyWaitForWake(double p_seconds);
