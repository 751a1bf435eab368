// The last operating-system error of the calling thread, its text, and the error types of the layer.
#include "foundation/system_error.h"

#include <cerrno>
#include <cstring>

#include "foundation/error.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/system_private.h"
#include "foundation/typeinfo.h"

void ZVSErrorReset()
{
    errno = 0;
}

uint32_t ZVSErrorGetCode()
{
    return uint32_t(errno);
}

bool ZVSErrorGetDescription(uint32_t p_code, ZVStringRef &r_description)
{
    if (p_code == 0)
    {
        r_description = ZVValueRetain(kZVEmptyString);
        return true;
    }
    char t_buffer[256];
    // The GNU form returns the message, which may be a static text rather than the buffer.
    const char *t_message = strerror_r(int(p_code), t_buffer, sizeof t_buffer);
    return ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_message), uint32_t(strlen(t_message)),
                                   kZVStringEncodingUTF8, false, r_description);
}

bool ZVSErrorCopyMessageForCode(int p_code, ZVStringRef &r_description)
{
    if (p_code == 0)
        return ZVStringCreateWithCString("Unknown error", r_description);
    return ZVSErrorGetDescription(uint32_t(p_code), r_description);
}

bool ZVSErrorTypeRegister(const char *p_name, const char *p_domain, const char *p_template, ZVTypeInfoRef &r_type)
{
    ZVAutoRelease<ZVNameRef> t_name, t_domain;
    ZVAutoRelease<ZVStringRef> t_template;
    if (!ZVNameCreateWithNativeChars(p_name, uint32_t(strlen(p_name)), t_name.Out()) ||
        !ZVNameCreateWithNativeChars(p_domain, uint32_t(strlen(p_domain)), t_domain.Out()) ||
        !ZVStringCreateWithCString(p_template, t_template.Out()))
        return false;
    return ZVNamedErrorTypeInfoCreate(t_name, t_domain, t_template, r_type);
}

void ZVSErrorTypeUnregister(ZVTypeInfoRef &x_type)
{
    if (x_type == nullptr)
        return;
    // Values still holding the type keep the named type info alive; unbinding lets a later start bind the
    // name again.
    if (ZVNamedTypeInfoIsBound(x_type))
        ZVNamedTypeInfoUnbind(x_type);
    ZVValueRelease(x_type);
    x_type = nullptr;
}
