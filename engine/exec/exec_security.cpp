// The security bodies of the built-in functions that stand on what this build has: the keyless stack
// cipher over a string ("zvencrypt", the stack security module) and the cipher names of the security
// library, which the engine loads for its digests.
#include <ctype.h>

#include "engine/exec/security_library.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function_bodies.h"
#include "engine/stacks/stack_security.h"
#include "foundation/error.h"
#include "foundation/list.h"
#include "foundation/string.h"

namespace
{

struct CipherWalk
{
    ZVListRef list;
    bool ok;
};

// Only the canonical lower-case names are listed; the library's upper-case aliases repeat them.
void AddCipherName(const OBJ_NAME *p_name, void *p_walk)
{
    CipherWalk *t_walk = static_cast<CipherWalk *>(p_walk);
    if (!t_walk->ok || p_name == nullptr || p_name->name == nullptr || !islower(uint8_t(p_name->name[0])))
        return;
    const ZVSecurityLibrary *t_library = ZVSecurityLibraryGet();
    const EVP_CIPHER *t_cipher = t_library->cipher_by_name(p_name->name);
    if (t_cipher != nullptr)
        t_walk->ok =
            ZVListAppendFormat(t_walk->list, "%s,%d", p_name->name, t_library->cipher_key_length(t_cipher) * 8);
    else
        t_walk->ok = ZVListAppendFormat(t_walk->list, "%s", p_name->name);
}

} // namespace

void ZVSecurityEvalCipherNames(ZVExecContext &x_context, ZVStringRef &r_names)
{
    r_names = nullptr;
    ZVAutoRelease<ZVListRef> t_list;
    if (!ZVListCreateMutable('\n', t_list.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    const ZVSecurityLibrary *t_library = ZVSecurityLibraryGet();
    if (t_library == nullptr)
    {
        // Without the library there are no ciphers to name.
        r_names = ZVValueRetain(kZVEmptyString);
        return;
    }
    // The library lists only the ciphers it has loaded.
    t_library->init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS, nullptr);
    CipherWalk t_walk{t_list.Get(), true};
    t_library->names_do_all_sorted(OBJ_NAME_TYPE_CIPHER_METH, AddCipherName, &t_walk);
    if (!t_walk.ok || !ZVListCopyAsString(t_list.Get(), r_names))
    {
        r_names = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

void ZVSecurityEvalZvEncrypt(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef &r_text)
{
    r_text = nullptr;
    if (!ZVStackSecurityScrambleString(p_text, r_text))
    {
        r_text = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}
