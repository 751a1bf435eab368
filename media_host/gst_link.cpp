#include "media_host/gst_link.h"

#include "platform/notify.h"

void ZVMGstLink::Post()
{
    if (m_queued.exchange(true))
        return;
    m_references.fetch_add(1);
    if (!ZVNotifyPush(reinterpret_cast<void (*)()>(&ZVMGstLink::Run), this, false, false, true))
    {
        // Shut-down refuses posts: nothing will run it.
        m_queued.store(false);
        Release();
    }
}

void ZVMGstLink::Forget()
{
    m_owner = nullptr;
    Release();
}

void ZVMGstLink::Run(void *p_link, bool p_cancelled)
{
    ZVMGstLink *t_link = static_cast<ZVMGstLink *>(p_link);
    // Cleared first: what happens while the object drains posts again.
    t_link->m_queued.store(false);
    if (!p_cancelled && t_link->m_owner != nullptr)
        t_link->m_serve(t_link->m_owner);
    t_link->Release();
}

void ZVMGstLink::Release()
{
    if (m_references.fetch_sub(1) == 1)
        delete this;
}
