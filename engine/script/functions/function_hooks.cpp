// Stand-ins for the function and operator bodies whose owner subsystem this build does not have: the
// fields, buttons and images, the clipboards and the drag board, fonts and text layout, the media objects,
// the network and URL layers, and the screen's moves. Each fails with a line that names the script form
// and what it needs. The owner of a body replaces its stand-in with the real definition and deletes it
// here.
#include "engine/script/functions/function_bodies.h"

#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"
#include "foundation/value.h"

#define ZV_NEEDS_0(NAME, RESULT, FUNCTION, SUBSYSTEM)                                                         \
    __attribute__((weak)) void NAME(ZVExecContext &x_context, RESULT &)                                      \
    {                                                                                                        \
        ZVFunctionNeedsSubsystem(x_context, FUNCTION, SUBSYSTEM);                                            \
    }
// The same with one input ahead of the result, also unnamed because the failure does not depend on
// it. URLStatus(), for instance, becomes void ZVNetworkEvalUrlStatus(ZVExecContext &x_context,
// ZVStringRef, ZVStringRef &). With a bool result neither true nor false is stored, so an "is
// among" test and its "is not among" partner both fail here instead of giving opposite answers; a
// caller cannot get one by negating the other.
#define ZV_NEEDS_1(NAME, INPUT, RESULT, FUNCTION, SUBSYSTEM)                                                  \
    __attribute__((weak)) void NAME(ZVExecContext &x_context, INPUT, RESULT &)                               \
    {                                                                                                        \
        ZVFunctionNeedsSubsystem(x_context, FUNCTION, SUBSYSTEM);                                            \
    }

// ---- No argument.

ZV_NEEDS_0(ZVNetworkEvalCachedUrls, ZVStringRef, "the cachedURLs", "the URL layer")
ZV_NEEDS_0(ZVInterfaceEvalClickChar, ZVStringRef, "the clickChar", "the fields")
ZV_NEEDS_0(ZVInterfaceEvalClickCharChunk, ZVStringRef, "the clickCharChunk", "the fields")
ZV_NEEDS_0(ZVInterfaceEvalClickChunk, ZVStringRef, "the clickChunk", "the fields")
ZV_NEEDS_0(ZVInterfaceEvalClickField, ZVStringRef, "the clickField", "the fields")
ZV_NEEDS_0(ZVInterfaceEvalClickLine, ZVStringRef, "the clickLine", "the fields")
ZV_NEEDS_0(ZVInterfaceEvalClickText, ZVStringRef, "the clickText", "the fields")
ZV_NEEDS_0(ZVPasteboardEvalClipboard, ZVNameRef, "the clipboard", "the clipboards")
ZV_NEEDS_0(ZVPasteboardEvalDragDestination, ZVStringRef, "the dragDestination", "the drag board")
ZV_NEEDS_0(ZVPasteboardEvalDragSource, ZVStringRef, "the dragSource", "the drag board")
ZV_NEEDS_0(ZVPasteboardEvalDropChunk, ZVStringRef, "the dropChunk", "the drag board")
ZV_NEEDS_0(ZVInterfaceEvalMouseChar, ZVStringRef, "the mouseChar", "the fields")
ZV_NEEDS_0(ZVInterfaceEvalMouseCharChunk, ZVStringRef, "the mouseCharChunk", "the fields")
ZV_NEEDS_0(ZVInterfaceEvalMouseChunk, ZVStringRef, "the mouseChunk", "the fields")
ZV_NEEDS_0(ZVInterfaceEvalMouseLine, ZVStringRef, "the mouseLine", "the fields")
ZV_NEEDS_0(ZVInterfaceEvalMouseText, ZVStringRef, "the mouseText", "the fields")
ZV_NEEDS_0(ZVInterfaceEvalMovingControls, ZVStringRef, "the movingControls",
           "the screen's moves of objects along paths")
ZV_NEEDS_0(ZVNetworkEvalOpenSockets, ZVStringRef, "the openSockets", "the network layer")
ZV_NEEDS_0(ZVInterfaceEvalSelectedField, ZVStringRef, "the selectedField", "the fields")
ZV_NEEDS_0(ZVInterfaceEvalSelectedImage, ZVStringRef, "the selectedImage", "the images")
ZV_NEEDS_0(ZVInterfaceEvalSelectedChunk, ZVStringRef, "the selectedChunk", "the fields")
ZV_NEEDS_0(ZVInterfaceEvalSelectedLine, ZVStringRef, "the selectedLine", "the fields")
ZV_NEEDS_0(ZVInterfaceEvalSelectedLoc, ZVStringRef, "the selectedLoc", "the fields")
ZV_NEEDS_0(ZVInterfaceEvalSelectedText, ZVStringRef, "the selectedText", "the fields")
ZV_NEEDS_0(ZVPasteboardEvalDragboardKeys, ZVStringRef, "the keys of the dragData", "the drag board")
ZV_NEEDS_0(ZVPasteboardEvalClipboardKeys, ZVStringRef, "the keys of the clipboardData", "the clipboards")
ZV_NEEDS_0(ZVPasteboardEvalRawClipboardKeys, ZVStringRef, "the keys of the rawClipboardData", "the clipboards")
ZV_NEEDS_0(ZVPasteboardEvalRawDragboardKeys, ZVStringRef, "the keys of the rawDragData", "the drag board")
ZV_NEEDS_0(ZVPasteboardEvalFullClipboardKeys, ZVStringRef, "the keys of the fullClipboardData", "the clipboards")
ZV_NEEDS_0(ZVPasteboardEvalFullDragboardKeys, ZVStringRef, "the keys of the fullDragData", "the drag board")

// ---- One argument.

ZV_NEEDS_1(ZVTextEvalFontLanguage, ZVStringRef, ZVNameRef, "fontLanguage()", "the fonts and text layout")
ZV_NEEDS_1(ZVTextEvalFontSizes, ZVStringRef, ZVStringRef, "fontSizes()", "the fonts and text layout")
ZV_NEEDS_1(ZVTextEvalFontNames, ZVStringRef, ZVStringRef, "fontNames()", "the fonts and text layout")
ZV_NEEDS_1(ZVNetworkEvalHostAddress, ZVNameRef, ZVStringRef, "hostAddress()", "the network layer")
ZV_NEEDS_1(ZVNetworkEvalHostAddressToName, ZVStringRef, ZVStringRef, "hostAddressToName()", "the network layer")
ZV_NEEDS_1(ZVNetworkEvalPeerAddress, ZVNameRef, ZVStringRef, "peerAddress()", "the network layer")
ZV_NEEDS_1(ZVNetworkEvalUrlStatus, ZVStringRef, ZVStringRef, "URLStatus()", "the URL layer")
ZV_NEEDS_1(ZVNetworkEvalThereIsAUrl, ZVStringRef, bool, "there is a url (other than file: and binfile:)",
           "the network layer")
ZV_NEEDS_1(ZVPasteboardEvalIsAmongDragboardKeys, ZVNameRef, bool, "is among the keys of the dragData", "the drag board")
ZV_NEEDS_1(ZVPasteboardEvalIsNotAmongDragboardKeys, ZVNameRef, bool, "is not among the keys of the dragData",
           "the drag board")
ZV_NEEDS_1(ZVPasteboardEvalIsAmongClipboardKeys, ZVNameRef, bool, "is among the keys of the clipboardData",
           "the clipboards")
ZV_NEEDS_1(ZVPasteboardEvalIsNotAmongClipboardKeys, ZVNameRef, bool, "is not among the keys of the clipboardData",
           "the clipboards")
ZV_NEEDS_1(ZVPasteboardEvalIsAmongRawClipboardKeys, ZVNameRef, bool, "is among the keys of the rawClipboardData",
           "the clipboards")
ZV_NEEDS_1(ZVPasteboardEvalIsNotAmongRawClipboardKeys, ZVNameRef, bool, "is not among the keys of the rawClipboardData",
           "the clipboards")
ZV_NEEDS_1(ZVPasteboardEvalIsAmongRawDragboardKeys, ZVNameRef, bool, "is among the keys of the rawDragData",
           "the drag board")
ZV_NEEDS_1(ZVPasteboardEvalIsNotAmongRawDragboardKeys, ZVNameRef, bool, "is not among the keys of the rawDragData",
           "the drag board")
ZV_NEEDS_1(ZVPasteboardEvalIsAmongFullClipboardKeys, ZVNameRef, bool, "is among the keys of the fullClipboardData",
           "the clipboards")
ZV_NEEDS_1(ZVPasteboardEvalIsNotAmongFullClipboardKeys, ZVNameRef, bool,
           "is not among the keys of the fullClipboardData", "the clipboards")
ZV_NEEDS_1(ZVPasteboardEvalIsAmongFullDragboardKeys, ZVNameRef, bool, "is among the keys of the fullDragData",
           "the drag board")
ZV_NEEDS_1(ZVPasteboardEvalIsNotAmongFullDragboardKeys, ZVNameRef, bool, "is not among the keys of the fullDragData",
           "the drag board")

#undef ZV_NEEDS_0
#undef ZV_NEEDS_1

// ---- More arguments.

__attribute__((weak)) void ZVTextEvalFontStyles(ZVExecContext &x_context, ZVStringRef, uint32_t, ZVStringRef &)
{
    // Written out by hand, like the bodies below, because the macros stop at one input and this
    // form has two, a string and a number. The weak attribute has to be repeated on each of these
    // definitions, or a real body elsewhere would clash with it at link time.
    ZVFunctionNeedsSubsystem(x_context, "fontStyles()", "the fonts and text layout");
}
__attribute__((weak)) void ZVNetworkEvalHostNameToAddress(ZVExecContext &x_context, ZVStringRef, ZVNameRef,
                                                          ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "hostNameToAddress()", "the network layer");
}
// The form with two strings. It has its own function name, apart from the one with three strings
// below, so either can get a real body while the other goes on failing.
__attribute__((weak)) void ZVNetworkEvalHttpProxyForUrl(ZVExecContext &x_context, ZVStringRef, ZVStringRef,
                                                        ZVStringRef &)
{
    // The text names the proxy auto-configuration as well as the URL layer, so the report tells
    // this need apart from that of the cached URLs and URLStatus(), which ask for the URL layer
    // alone.
    ZVFunctionNeedsSubsystem(x_context, "httpProxyForURL()", "the proxy auto-configuration of the URL layer");
}
// Takes one string more than the form above. Both report httpProxyForURL(), since a script writes
// the same function name for either; the report alone does not tell which of the two bodies was
// reached.
__attribute__((weak)) void ZVNetworkEvalHttpProxyForUrlWithPac(ZVExecContext &x_context, ZVStringRef, ZVStringRef,
                                                               ZVStringRef, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "httpProxyForURL()", "the proxy auto-configuration of the URL layer");
}

// ---- Over objects.

__attribute__((weak)) void ZVInterfaceEvalSelectedChunkOf(ZVExecContext &x_context, ZVObject *, uint32_t,
                                                          ZVStringRef &)
{
    // The words "of an object" set this report apart from the plain selectedChunk above, which
    // takes no object and asks for the fields alone. The object pointer and the number are
    // ignored, so a null object leads to the same failure as a real one.
    ZVFunctionNeedsSubsystem(x_context, "the selectedChunk of an object", "the fields and buttons");
}
__attribute__((weak)) void ZVInterfaceEvalSelectedLineOf(ZVExecContext &x_context, ZVObject *, uint32_t,
                                                         ZVStringRef &)
{
    // As with the chunk form, buttons are named next to fields, so a field layer alone does not
    // meet the need this line reports.
    ZVFunctionNeedsSubsystem(x_context, "the selectedLine of an object", "the fields and buttons");
}
__attribute__((weak)) void ZVInterfaceEvalSelectedLocOf(ZVExecContext &x_context, ZVObject *, uint32_t,
                                                        ZVStringRef &)
{
    // The result string stays as the caller passed it; an empty string is not stored in place of a
    // missing location.
    ZVFunctionNeedsSubsystem(x_context, "the selectedLoc of an object", "the fields and buttons");
}
__attribute__((weak)) void ZVInterfaceEvalSelectedTextOf(ZVExecContext &x_context, ZVObject *, uint32_t,
                                                         ZVStringRef &)
{
    // Replacing this body does not affect the selectedText without an object, which is a separate
    // weak function and needs its own definition.
    ZVFunctionNeedsSubsystem(x_context, "the selectedText of an object", "the fields and buttons");
}
// The longest signature here: object, number, two strings, a flag, then the result. The two
// strings are adjacent and of one type, so swapping them in a replacement still links; their order
// has to be taken from the declaration.
__attribute__((weak)) void ZVTextEvalMeasureText(ZVExecContext &x_context, ZVObject *, uint32_t, ZVStringRef,
                                                 ZVStringRef, bool, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "measureText()", "the fonts and text layout");
}
