// The one way GStreamer's threads reach a media object of the engine. A streaming thread, the bus or a
// ticker only marks the link and posts one notification (platform/notify.h); the engine's wait runs it on
// the main thread, where the object drains what happened and tells the engine in order. The link outlives
// its object: the object forgets itself here when it goes, and a notification still queued finds no one.
#pragma once

#include <atomic>

class ZVMGstLink
{
  public:
    typedef void (*Serve)(void *p_owner);

    ZVMGstLink(void *p_owner, Serve p_serve) : m_owner(p_owner), m_serve(p_serve) {}

    // Any thread. At most one notification is queued at a time; a post while one is queued adds nothing,
    // since the object drains everything when it runs.
    void Post();
    // Main thread: the object is gone; drops the object's reference.
    void Forget();

  private:
    static void Run(void *p_link, bool p_cancelled);
    void Release();

    std::atomic<int> m_references{1};
    std::atomic<bool> m_queued{false};
    void *m_owner;
    Serve m_serve;
};
