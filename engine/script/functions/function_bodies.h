// The execution bodies of other subsystems that the built-in function and operator nodes call: interface,
// engine, files, network, multimedia, pasteboard, text, security and type-test bodies. They are defined in
// the engine/exec/ file of their family; a body whose owner subsystem this build does not have fails there
// with a line saying what it needs.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "foundation/value.h"

// Declares typed functions that share one calling shape: void return, the execution context first,
// inputs by value, results last by reference. Two X-macro lists generate the declarations for no
// input and for one input, and the longer signatures are written out below them. ZVBody in
// function_body.h reads such a signature, fetches each input from an evaluated slot, calls the
// body and stores the result. Failure is reported through the context and not through a return
// value, so a caller must check HasError() before it uses a result. The parameter types therefore
// decide how script arguments are evaluated.
class ZVExecContext;
// Signatures here hold ZVObject by pointer alone, so this declaration is enough and the header
// need not pull in the class. A source file that dereferences the pointer has to include the full
// definition itself.
class ZVObject;
// Used by the two existence bodies, which take the chunk itself and not an object and part that
// were resolved beforehand.
class ZVChunk;

// X(body, result type) for the bodies that take only the context and the result.
#define ZV_FUNCTION_BODIES_NO_ARGUMENT(X)                                                                    \
    X(ZVEngineEvalAlternateLanguages, ZVStringRef)                                                           \
    X(ZVEngineEvalBackScripts, ZVStringRef)                                                                  \
    X(ZVEngineEvalBuildNumber, int32_t)                                                                      \
    X(ZVNetworkEvalCachedUrls, ZVStringRef)                                                                  \
    X(ZVInterfaceEvalCapsLockKey, ZVNameRef)                                                                 \
    X(ZVSecurityEvalCipherNames, ZVStringRef)                                                                \
    X(ZVInterfaceEvalClickChar, ZVStringRef)                                                                 \
    X(ZVInterfaceEvalClickCharChunk, ZVStringRef)                                                            \
    X(ZVInterfaceEvalClickChunk, ZVStringRef)                                                                \
    X(ZVInterfaceEvalClickField, ZVStringRef)                                                                \
    X(ZVInterfaceEvalClickH, int32_t)                                                                        \
    X(ZVInterfaceEvalClickLine, ZVStringRef)                                                                 \
    X(ZVInterfaceEvalClickLoc, ZVStringRef)                                                                  \
    X(ZVInterfaceEvalClickStack, ZVStringRef)                                                                \
    X(ZVInterfaceEvalClickText, ZVStringRef)                                                                 \
    X(ZVInterfaceEvalClickV, int32_t)                                                                        \
    X(ZVPasteboardEvalClipboard, ZVNameRef)                                                                  \
    X(ZVInterfaceEvalColorNames, ZVStringRef)                                                                \
    X(ZVInterfaceEvalCommandKey, ZVNameRef)                                                                  \
    X(ZVEngineEvalCommandName, ZVStringRef)                                                                  \
    X(ZVEngineEvalCommandNames, ZVStringRef)                                                                 \
    X(ZVEngineEvalConstantNames, ZVStringRef)                                                                \
    X(ZVInterfaceEvalControlKey, ZVNameRef)                                                                  \
    X(ZVFilesEvalDiskSpace, double)                                                                          \
    X(ZVNetworkEvalDnsServers, ZVStringRef)                                                                  \
    X(ZVPasteboardEvalDragDestination, ZVStringRef)                                                          \
    X(ZVPasteboardEvalDragSource, ZVStringRef)                                                               \
    X(ZVPasteboardEvalDropChunk, ZVStringRef)                                                                \
    X(ZVEngineEvalEnvironment, ZVNameRef)                                                                    \
    X(ZVInterfaceEvalFocusedObject, ZVStringRef)                                                             \
    X(ZVInterfaceEvalFoundChunk, ZVStringRef)                                                                \
    X(ZVInterfaceEvalFoundField, ZVStringRef)                                                                \
    X(ZVInterfaceEvalFoundLine, ZVStringRef)                                                                 \
    X(ZVInterfaceEvalFoundLoc, ZVStringRef)                                                                  \
    X(ZVInterfaceEvalFoundText, ZVStringRef)                                                                 \
    X(ZVEngineEvalFrontScripts, ZVStringRef)                                                                 \
    X(ZVEngineEvalFunctionNames, ZVStringRef)                                                                \
    X(ZVEngineEvalGlobalNames, ZVStringRef)                                                                  \
    X(ZVEngineEvalHeapSpace, int32_t)                                                                        \
    X(ZVNetworkEvalHostName, ZVStringRef)                                                                    \
    X(ZVEngineEvalInterrupt, bool)                                                                           \
    X(ZVInterfaceEvalKeysDown, ZVStringRef)                                                                  \
    X(ZVEngineEvalLocalNames, ZVStringRef)                                                                   \
    X(ZVEngineEvalMachine, ZVStringRef)                                                                      \
    X(ZVInterfaceEvalMainStacks, ZVStringRef)                                                                \
    X(ZVInterfaceEvalMenuObject, ZVStringRef)                                                                \
    X(ZVInterfaceEvalMenus, ZVStringRef)                                                                     \
    X(ZVInterfaceEvalMouseChar, ZVStringRef)                                                                 \
    X(ZVInterfaceEvalMouseCharChunk, ZVStringRef)                                                            \
    X(ZVInterfaceEvalMouseChunk, ZVStringRef)                                                                \
    X(ZVInterfaceEvalMouseClick, bool)                                                                       \
    X(ZVInterfaceEvalMouseColor, ZVColor)                                                                    \
    X(ZVInterfaceEvalMouseControl, ZVStringRef)                                                              \
    X(ZVInterfaceEvalMouseH, int32_t)                                                                        \
    X(ZVInterfaceEvalMouseLine, ZVStringRef)                                                                 \
    X(ZVInterfaceEvalMouseLoc, ZVStringRef)                                                                  \
    X(ZVInterfaceEvalMouseStack, ZVStringRef)                                                                \
    X(ZVInterfaceEvalMouseText, ZVStringRef)                                                                 \
    X(ZVInterfaceEvalMouseV, int32_t)                                                                        \
    X(ZVMultimediaEvalMovies, ZVStringRef)                                                                   \
    X(ZVInterfaceEvalMovingControls, ZVStringRef)                                                            \
    X(ZVFilesEvalOpenFiles, ZVStringRef)                                                                     \
    X(ZVFilesEvalOpenProcesses, ZVStringRef)                                                                 \
    X(ZVFilesEvalOpenProcessIds, ZVStringRef)                                                                \
    X(ZVNetworkEvalOpenSockets, ZVStringRef)                                                                 \
    X(ZVInterfaceEvalOpenStacks, ZVStringRef)                                                                \
    X(ZVInterfaceEvalOptionKey, ZVNameRef)                                                                   \
    X(ZVEngineEvalParams, ZVStringRef)                                                                       \
    X(ZVEngineEvalParamCount, int32_t)                                                                       \
    X(ZVEngineEvalPendingMessages, ZVStringRef)                                                              \
    X(ZVEngineEvalPlatform, ZVNameRef)                                                                       \
    X(ZVFilesEvalProcessId, int32_t)                                                                         \
    X(ZVEngineEvalProcessor, ZVStringRef)                                                                    \
    X(ZVEngineEvalPropertyNames, ZVStringRef)                                                                \
    X(ZVMultimediaEvalQtEffects, ZVStringRef)                                                                \
    X(ZVMultimediaEvalQtVersion, ZVStringRef)                                                                \
    X(ZVMultimediaEvalRecordCompressionTypes, ZVStringRef)                                                   \
    X(ZVMultimediaEvalRecordFormats, ZVStringRef)                                                            \
    X(ZVMultimediaEvalRecordLoudness, int32_t)                                                               \
    X(ZVEngineEvalResult, ZVValueRef)                                                                        \
    X(ZVInterfaceEvalScreenColors, double)                                                                   \
    X(ZVInterfaceEvalScreenDepth, int32_t)                                                                   \
    X(ZVInterfaceEvalScreenLoc, ZVStringRef)                                                                 \
    X(ZVInterfaceEvalScreenName, ZVNameRef)                                                                  \
    X(ZVInterfaceEvalScreenType, ZVNameRef)                                                                  \
    X(ZVInterfaceEvalScreenVendor, ZVNameRef)                                                                \
    X(ZVInterfaceEvalSelectedField, ZVStringRef)                                                             \
    X(ZVInterfaceEvalSelectedImage, ZVStringRef)                                                             \
    X(ZVInterfaceEvalSelectedObject, ZVStringRef)                                                            \
    X(ZVInterfaceEvalShiftKey, ZVNameRef)                                                                    \
    X(ZVMultimediaEvalSound, ZVStringRef)                                                                    \
    X(ZVInterfaceEvalStacks, ZVStringRef)                                                                    \
    X(ZVEngineEvalStackSpace, int32_t)                                                                       \
    X(ZVEngineEvalSysError, uint32_t)                                                                        \
    X(ZVEngineEvalSystemVersion, ZVStringRef)                                                                \
    X(ZVFilesEvalTempName, ZVStringRef)                                                                      \
    X(ZVEngineEvalVariableNames, ZVStringRef)                                                                \
    X(ZVEngineEvalVersion, ZVNameRef)                                                                        \
    X(ZVInterfaceEvalWaitDepth, int32_t)                                                                     \
    X(ZVInterfaceEvalEventCapsLockKey, ZVNameRef)                                                            \
    X(ZVInterfaceEvalEventCommandKey, ZVNameRef)                                                             \
    X(ZVInterfaceEvalEventControlKey, ZVNameRef)                                                             \
    X(ZVInterfaceEvalEventOptionKey, ZVNameRef)                                                              \
    X(ZVInterfaceEvalEventShiftKey, ZVNameRef)                                                               \
    X(ZVEngineEvalCommandArguments, ZVArrayRef)                                                              \
    X(ZVFilesEvalDriverNames, ZVStringRef)                                                                   \
    X(ZVFilesEvalVolumes, ZVStringRef)                                                                       \
    X(ZVInterfaceEvalTopStack, ZVStringRef)                                                                  \
    X(ZVInterfaceEvalSelectedChunk, ZVStringRef)                                                             \
    X(ZVInterfaceEvalSelectedLine, ZVStringRef)                                                              \
    X(ZVInterfaceEvalSelectedLoc, ZVStringRef)                                                               \
    X(ZVInterfaceEvalSelectedText, ZVStringRef)                                                              \
    X(ZVPasteboardEvalDragboardKeys, ZVStringRef)                                                            \
    X(ZVPasteboardEvalClipboardKeys, ZVStringRef)                                                            \
    X(ZVPasteboardEvalRawClipboardKeys, ZVStringRef)                                                         \
    X(ZVPasteboardEvalRawDragboardKeys, ZVStringRef)                                                         \
    X(ZVPasteboardEvalFullClipboardKeys, ZVStringRef)                                                        \
    X(ZVPasteboardEvalFullDragboardKeys, ZVStringRef)                                                        \
    X(ZVEngineEvalMe, ZVStringRef)                                                                           \
    X(ZVEngineEvalTarget, ZVStringRef)                                                                       \
    X(ZVEngineEvalTargetContents, ZVStringRef)

// X(body, input type, result type) for the bodies of one input.
#define ZV_FUNCTION_BODIES_ONE_ARGUMENT(X)                                                                   \
    X(ZVFilesEvalAliasReference, ZVStringRef, ZVStringRef)                                                   \
    X(ZVSecurityEvalZvEncrypt, ZVStringRef, ZVStringRef)                                                     \
    X(ZVInterfaceEvalFlushEvents, ZVNameRef, ZVStringRef)                                                    \
    X(ZVTextEvalFontLanguage, ZVStringRef, ZVNameRef)                                                        \
    X(ZVTextEvalFontSizes, ZVStringRef, ZVStringRef)                                                         \
    X(ZVInterfaceEvalGlobalLoc, ZVPoint, ZVPoint)                                                            \
    X(ZVEngineEvalHasMemory, uint32_t, bool)                                                                 \
    X(ZVNetworkEvalHostAddress, ZVNameRef, ZVStringRef)                                                      \
    X(ZVNetworkEvalHostAddressToName, ZVStringRef, ZVStringRef)                                              \
    X(ZVInterfaceEvalLocalLoc, ZVPoint, ZVPoint)                                                             \
    X(ZVFilesEvalLongFilePath, ZVStringRef, ZVStringRef)                                                     \
    X(ZVNetworkEvalPeerAddress, ZVNameRef, ZVStringRef)                                                      \
    X(ZVEngineEvalParam, int32_t, ZVValueRef)                                                                \
    X(ZVFilesEvalShell, ZVStringRef, ZVStringRef)                                                            \
    X(ZVFilesEvalShortFilePath, ZVStringRef, ZVStringRef)                                                    \
    X(ZVFilesEvalSpecialFolderPath, ZVStringRef, ZVStringRef)                                                \
    X(ZVNetworkEvalUrlStatus, ZVStringRef, ZVStringRef)                                                      \
    X(ZVFilesEvalDeleteRegistry, ZVStringRef, bool)                                                          \
    X(ZVFilesEvalListRegistry, ZVStringRef, ZVStringRef)                                                     \
    X(ZVEngineEvalCommandArgumentAtIndex, uint32_t, ZVStringRef)                                             \
    X(ZVTextEvalFontNames, ZVStringRef, ZVStringRef)                                                         \
    X(ZVFilesEvalGetResources, ZVStringRef, ZVStringRef)                                                     \
    X(ZVMultimediaEvalMciSendString, ZVStringRef, ZVStringRef)                                               \
    X(ZVInterfaceEvalMouse, uint32_t, ZVNameRef)                                                             \
    X(ZVInterfaceEvalTopStackOf, uint32_t, ZVStringRef)                                                      \
    X(ZVInterfaceEvalControlAtLoc, ZVPoint, ZVStringRef)                                                     \
    X(ZVInterfaceEvalControlAtScreenLoc, ZVPoint, ZVStringRef)                                               \
    X(ZVFilesEvalThereIsAFile, ZVStringRef, bool)                                                            \
    X(ZVFilesEvalThereIsNotAFile, ZVStringRef, bool)                                                         \
    X(ZVFilesEvalThereIsAFolder, ZVStringRef, bool)                                                          \
    X(ZVFilesEvalThereIsNotAFolder, ZVStringRef, bool)                                                       \
    X(ZVFilesEvalThereIsAProcess, ZVStringRef, bool)                                                         \
    X(ZVFilesEvalThereIsNotAProcess, ZVStringRef, bool)                                                      \
    X(ZVNetworkEvalThereIsAUrl, ZVStringRef, bool)                                                           \
    X(ZVPasteboardEvalIsAmongDragboardKeys, ZVNameRef, bool)                                                 \
    X(ZVPasteboardEvalIsNotAmongDragboardKeys, ZVNameRef, bool)                                              \
    X(ZVPasteboardEvalIsAmongClipboardKeys, ZVNameRef, bool)                                                 \
    X(ZVPasteboardEvalIsNotAmongClipboardKeys, ZVNameRef, bool)                                              \
    X(ZVPasteboardEvalIsAmongRawClipboardKeys, ZVNameRef, bool)                                              \
    X(ZVPasteboardEvalIsNotAmongRawClipboardKeys, ZVNameRef, bool)                                           \
    X(ZVPasteboardEvalIsAmongRawDragboardKeys, ZVNameRef, bool)                                              \
    X(ZVPasteboardEvalIsNotAmongRawDragboardKeys, ZVNameRef, bool)                                           \
    X(ZVPasteboardEvalIsAmongFullClipboardKeys, ZVNameRef, bool)                                             \
    X(ZVPasteboardEvalIsNotAmongFullClipboardKeys, ZVNameRef, bool)                                          \
    X(ZVPasteboardEvalIsAmongFullDragboardKeys, ZVNameRef, bool)                                             \
    X(ZVPasteboardEvalIsNotAmongFullDragboardKeys, ZVNameRef, bool)                                          \
    X(ZVGraphicsEvalIsAColor, ZVValueRef, bool)                                                              \
    X(ZVGraphicsEvalIsNotAColor, ZVValueRef, bool)                                                           \
    X(ZVGraphicsEvalIsAPoint, ZVValueRef, bool)                                                              \
    X(ZVGraphicsEvalIsNotAPoint, ZVValueRef, bool)                                                           \
    X(ZVGraphicsEvalIsARectangle, ZVValueRef, bool)                                                          \
    X(ZVGraphicsEvalIsNotARectangle, ZVValueRef, bool)                                                       \
    X(ZVEngineEvalIsStrictlyNothing, ZVValueRef, bool)                                                       \
    X(ZVEngineEvalIsNotStrictlyNothing, ZVValueRef, bool)                                                    \
    X(ZVEngineEvalIsStrictlyABoolean, ZVValueRef, bool)                                                      \
    X(ZVEngineEvalIsNotStrictlyABoolean, ZVValueRef, bool)                                                   \
    X(ZVEngineEvalIsStrictlyAnInteger, ZVValueRef, bool)                                                     \
    X(ZVEngineEvalIsNotStrictlyAnInteger, ZVValueRef, bool)                                                  \
    X(ZVEngineEvalIsStrictlyAReal, ZVValueRef, bool)                                                         \
    X(ZVEngineEvalIsNotStrictlyAReal, ZVValueRef, bool)                                                      \
    X(ZVEngineEvalIsStrictlyAString, ZVValueRef, bool)                                                       \
    X(ZVEngineEvalIsNotStrictlyAString, ZVValueRef, bool)                                                    \
    X(ZVEngineEvalIsStrictlyABinaryString, ZVValueRef, bool)                                                 \
    X(ZVEngineEvalIsNotStrictlyABinaryString, ZVValueRef, bool)                                              \
    X(ZVEngineEvalIsStrictlyAnArray, ZVValueRef, bool)                                                       \
    X(ZVEngineEvalIsNotStrictlyAnArray, ZVValueRef, bool)

// The semicolon sits inside the macro because the list entries follow each other with no
// separator. X(ZVInterfaceEvalClickH, int32_t) becomes void ZVInterfaceEvalClickH(ZVExecContext
// &x_context, int32_t &r_result);. The result has to be the last parameter and a reference:
// ZVBodySignature takes the last parameter type and strips the reference to find what to store.
#define ZV_DECLARE_BODY_0(NAME, RESULT) void NAME(ZVExecContext &x_context, RESULT &r_result);
// The input is passed by value, and its exact type matters, since ZVSlotType maps it to a slot
// kind. X(ZVEngineEvalParam, int32_t, ZVValueRef) makes ZVBody produce an input count of 1 with
// the kind kZVExecValueTypeInt. Changing int32_t to uint32_t in the list would still compile but
// would switch the slot to kZVExecValueTypeUInt and read uint_value. A type with no ZVSlotType
// specialisation stops the build as soon as ZVBody is used on the body.
#define ZV_DECLARE_BODY_1(NAME, INPUT, RESULT) void NAME(ZVExecContext &x_context, INPUT p_input, RESULT &r_result);
// Through the adapter, r_result starts value-initialised: zero, false or a null reference. On
// success a string, name, data or array reference goes into the slot without an extra retain, so
// the body must hand over a reference it owns. On error the adapter releases whatever r_result
// holds, so a failing body must leave it null or still owned, never already released. The two
// lists stay defined after this point, because the #undef lines below drop just the declaring
// macros, and other code can expand them again.
ZV_FUNCTION_BODIES_NO_ARGUMENT(ZV_DECLARE_BODY_0)
ZV_FUNCTION_BODIES_ONE_ARGUMENT(ZV_DECLARE_BODY_1)
#undef ZV_DECLARE_BODY_0
#undef ZV_DECLARE_BODY_1

// The bodies of more inputs.
void ZVInterfaceEvalScreenRect(ZVExecContext &x_context, bool p_all_screens, ZVStringRef &r_result);
// The slots follow declaration order. The signature has five parameters after the context, the
// last is the result, so ZVBody reads slots 0 to 3 as source, destination, type and name. The four
// inputs share one C++ type, so swapping two of them here or in the definition still compiles and
// silently changes which script argument goes where.
void ZVFilesEvalCopyResource(ZVExecContext &x_context, ZVStringRef p_source, ZVStringRef p_destination,
                             ZVStringRef p_type, ZVStringRef p_name, ZVStringRef &r_result);
// The first four inputs keep the order of ZVFilesEvalCopyResource and the new id is added as slot
// 4, so an argument keeps its position in both forms. The separate name matters: ZVBody takes the
// function as an auto template parameter, which cannot choose from a set of overloads.
void ZVFilesEvalCopyResourceWithNewId(ZVExecContext &x_context, ZVStringRef p_source, ZVStringRef p_destination,
                                      ZVStringRef p_type, ZVStringRef p_name, ZVStringRef p_new_id,
                                      ZVStringRef &r_result);
// Gives a string and not a bool, unlike ZVFilesEvalDeleteRegistry, so the ownership rule for
// reference results applies. Its signature is identical to that of ZVFilesEvalGetResource, and a
// table row that names the wrong one of the two would compile without complaint.
void ZVFilesEvalDeleteResource(ZVExecContext &x_context, ZVStringRef p_file, ZVStringRef p_type, ZVStringRef p_name,
                               ZVStringRef &r_result);
// The name is the third input here, while in ZVFilesEvalSetResource the third is the id and the
// name comes fourth. Arguments cannot be carried over by position from one to the other.
void ZVFilesEvalGetResource(ZVExecContext &x_context, ZVStringRef p_file, ZVStringRef p_type, ZVStringRef p_name,
                            ZVStringRef &r_result);
// Two-input companion of ZVFilesEvalGetResources, which is in the one-argument list and takes the
// file alone. Note the plural: ZVFilesEvalGetResource also needs a name, and confusing the two
// changes the number of slots that the thunk reads.
void ZVFilesEvalGetResourcesWithType(ZVExecContext &x_context, ZVStringRef p_file, ZVStringRef p_type,
                                     ZVStringRef &r_result);
// Six inputs, the largest number in this header. ZVBodyMake writes one slot kind for each input
// into ZVFunctionBody, so the array of kinds there must have room for six or a row built from this
// body does not compile. Since the inputs are all strings, the compiler cannot catch a wrong
// order; keep file, type, id, name, flags, value the same in the declaration, the definition and
// the script syntax.
void ZVFilesEvalSetResource(ZVExecContext &x_context, ZVStringRef p_file, ZVStringRef p_type, ZVStringRef p_id,
                            ZVStringRef p_name, ZVStringRef p_flags, ZVStringRef p_value, ZVStringRef &r_result);
// Mixes kinds: ZVBody yields a count of 2 with kZVExecValueTypeStringRef and then
// kZVExecValueTypeUInt. The size thus reaches the body as an unsigned number already and not as
// text to parse.
void ZVTextEvalFontStyles(ZVExecContext &x_context, ZVStringRef p_font, uint32_t p_size, ZVStringRef &r_result);
// The callback is a name reference, so its slot is evaluated as kZVExecValueTypeNameRef and not as
// a string. The adapter passes slot values on without retaining them, so a body that keeps the
// callback for use after it returns must take its own reference first. For the same reason it must
// not release the inputs it was given.
void ZVNetworkEvalHostNameToAddress(ZVExecContext &x_context, ZVStringRef p_host, ZVNameRef p_callback,
                                    ZVStringRef &r_result);
// False and failure are different outcomes. A false r_result with no error in the context is
// stored as the answer, while an error makes the adapter return before it writes the slot,
// whatever r_result holds. A bool result needs no release, so the generic empty
// ZVBodyResultRelease is chosen for it.
void ZVFilesEvalSetRegistry(ZVExecContext &x_context, ZVStringRef p_key, ZVStringRef p_value, bool &r_result);
// The type follows the value, so slots 0 and 1 mean the same as in ZVFilesEvalSetRegistry and slot
// 2 is the addition. Putting the type before the value would still compile, as both are strings.
void ZVFilesEvalSetRegistryWithType(ZVExecContext &x_context, ZVStringRef p_key, ZVStringRef p_value,
                                    ZVStringRef p_type, bool &r_result);
// Both inputs are strings, read as slot 0 for the URL and slot 1 for the host. The host is passed
// separately by the caller, so the two values can disagree.
void ZVNetworkEvalHttpProxyForUrl(ZVExecContext &x_context, ZVStringRef p_url, ZVStringRef p_host,
                                  ZVStringRef &r_result);
// Extends ZVNetworkEvalHttpProxyForUrl with a third string in slot 2 and leaves the first two
// positions unchanged. A change to the order of the URL and host must be made in both
// declarations.
void ZVNetworkEvalHttpProxyForUrlWithPac(ZVExecContext &x_context, ZVStringRef p_url, ZVStringRef p_host,
                                         ZVStringRef p_pac, ZVStringRef &r_result);
// Has the shape of an entry in ZV_FUNCTION_BODIES_ONE_ARGUMENT but is declared by hand, so an
// expansion of that list does not reach it. Code that generates something for each listed body has
// to name this one separately.
void ZVFilesEvalQueryRegistry(ZVExecContext &x_context, ZVStringRef p_key, ZVStringRef &r_result);
// Returns two strings, which the generic adapter cannot express. ZVBodySignature treats just the
// last parameter as the result, so r_type would count as an input of type ZVStringRef &, for which
// ZVSlotType has no specialisation. A caller must therefore supply both variables itself, and own
// and release both references.
void ZVFilesEvalQueryRegistryWithType(ZVExecContext &x_context, ZVStringRef p_key, ZVStringRef &r_type,
                                      ZVStringRef &r_result);
// p_folder null for the default folder.
void ZVFilesEvalFolders(ZVExecContext &x_context, ZVStringRef p_folder, bool p_files, bool p_detailed, bool p_utf8,
                        ZVStringRef &r_result);

// ---- Over objects.

// Resolves the chunk with errors suppressed; always leaves the status normal.
void ZVInterfaceEvalExists(ZVExecContext &x_context, ZVChunk *p_object, bool &r_result);
// Takes the unresolved chunk like ZVInterfaceEvalExists, because a chunk that leads to no object
// is an answer here and not an error. Resolving it before the call, as the object bodies below
// require, would turn that ordinary case into a failure.
void ZVInterfaceEvalThereIsNotAnObject(ZVExecContext &x_context, ZVChunk *p_object, bool &r_result);
// From here on an object is passed as a pair, the pointer and a part number, and the two must come
// from the same resolution. function_body.h has no ZVSlotType for ZVObject *, so ZVBody cannot
// wrap these bodies as they stand; their callers have to resolve the object and check the context
// for an error themselves.
void ZVEngineEvalOwner(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part, ZVStringRef &r_result);
// The result is a signed 32-bit number, so there is no reference to release when the call fails.
void ZVInterfaceEvalTextHeightSum(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part, int32_t &r_result);
// This form names its object, while ZVInterfaceEvalSelectedChunk in the no-argument list receives
// nothing but the context. This one and the three after it share a single signature, as does
// ZVEngineEvalOwner, so shared calling code can take any of them as a function pointer, but a
// mix-up between them goes unnoticed by the compiler.
void ZVInterfaceEvalSelectedChunkOf(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part,
                                    ZVStringRef &r_result);
// Counterpart of the no-argument ZVInterfaceEvalSelectedLine. The suffix keeps the two from being
// overloads, so ZVBody<ZVInterfaceEvalSelectedLine> stays unambiguous.
void ZVInterfaceEvalSelectedLineOf(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part,
                                   ZVStringRef &r_result);
// The location is returned as a string and not as a ZVPoint, although ZVPoint has a slot kind. A
// caller that needs coordinates has to convert the text.
void ZVInterfaceEvalSelectedLocOf(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part,
                                  ZVStringRef &r_result);
// Yields a string reference that the caller owns on success, under the same rule as the listed
// bodies.
void ZVInterfaceEvalSelectedTextOf(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part,
                                   ZVStringRef &r_result);
// Tests a point against an object, while ZVGraphicsEvalIsWithin tests it against a plain
// rectangle. The point arrives already converted to ZVPoint, so malformed point text has to be
// dealt with before this call.
void ZVInterfaceEvalWithin(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part, ZVPoint p_point,
                           bool &r_result);
// Each part number belongs to the object just before it. Both parts are uint32_t and both objects
// have the same pointer type, so exchanging the two parts compiles and pairs each object with the
// wrong part.
void ZVInterfaceEvalIntersect(ZVExecContext &x_context, ZVObject *p_first, uint32_t p_first_part, ZVObject *p_second,
                              uint32_t p_second_part, bool &r_result);
// The threshold comes as text, so it is left to the body to interpret it and to report a value it
// does not accept through the context. It follows the two object pairs, whose order matches
// ZVInterfaceEvalIntersect.
void ZVInterfaceEvalIntersectWithThreshold(ZVExecContext &x_context, ZVObject *p_first, uint32_t p_first_part,
                                           ZVObject *p_second, uint32_t p_second_part, ZVStringRef p_threshold,
                                           bool &r_result);
// Its inputs are a bool and a signed integer, so unlike the form below it fits the adapter: ZVBody
// gives a count of 2 with kZVExecValueTypeBool and kZVExecValueTypeInt.
void ZVInterfaceEvalSelectedButton(ZVExecContext &x_context, bool p_background, int32_t p_family,
                                   ZVStringRef &r_result);
// The flag and the family come first and the object pair after them, the reverse of the other
// object bodies, where the object leads. Shared calling code that assumes the object is the first
// input does not fit here.
void ZVInterfaceEvalSelectedButtonOf(ZVExecContext &x_context, bool p_background, int32_t p_family,
                                     ZVObject *p_object, uint32_t p_part, ZVStringRef &r_result);
// The mode is a string and p_unicode a separate bool, so neither implies the other and a caller
// has to set both. The measurement is returned as a string reference to be released, not as a
// number or rectangle.
void ZVTextEvalMeasureText(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part, ZVStringRef p_text,
                           ZVStringRef p_mode, bool p_unicode, ZVStringRef &r_result);
// left <= x < left + width and top <= y < top + height.
void ZVGraphicsEvalIsWithin(ZVExecContext &x_context, ZVPoint p_point, ZVRectangle p_rectangle, bool &r_result);
// Takes the same inputs as ZVGraphicsEvalIsWithin, whose upper edges are exclusive: with left 10
// and width 20, x = 29 is still inside and x = 30 is outside. Keep the edge rule the same in both
// if it ever changes. ZVRectangle has no ZVSlotType in function_body.h, so a caller must build the
// rectangle itself and cannot rely on ZVBody for either body.
void ZVGraphicsEvalIsNotWithin(ZVExecContext &x_context, ZVPoint p_point, ZVRectangle p_rectangle, bool &r_result);
