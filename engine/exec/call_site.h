// Call sites that remember the handler their last call reached (ZVCallSite): when the remembered handler may
// stand for the path's search, and when a call may teach its site the handler it reaches.
#pragma once

class ZVExecContext;
class ZVObject;
class ZVScriptHandler;
struct ZVCallSite;

// Whether a call made from p_object starts the path at the object's own script with nothing run before it: no
// front scripts, no dynamic path, no behavior, and a receiver whose Handle begins with its own part.
bool ZVCallSiteReceiverComesFirst(ZVObject *p_object);
// The handler a call from the context may run in place of the path's search, or null (take the full path).
ZVScriptHandler *ZVCallSiteRemembered(ZVExecContext &x_context, const ZVCallSite &p_site);
