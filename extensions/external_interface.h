/* The binary interface between the engine and its externals: native libraries that add commands and
 * functions to the script language. An external is a shared library that exports one of two entry points:
 *
 *   - "getXtable" (the classic interface): the library receives the engine's table of 59 callbacks and
 *     answers its name, its handler table and the function that frees what it hands back;
 *   - "ZVExternalDescribe" (the described interface): the library describes itself (name and handlers) and
 *     receives, on initialisation, the engine's interface table of typed variable, object and context
 *     functions.
 *
 * This header is plain C so that externals can be written in C; the engine includes it too. */
#ifndef QUORVANE_EXTERNAL_INTERFACE_H
#define QUORVANE_EXTERNAL_INTERFACE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- The classic interface. */

/* Every engine callback takes up to three pointer-sized arguments and an error out-argument, and answers a
 * NUL-terminated string or null. Errors: 0 success, 1 failure, 2 a sent message ended in a status other
 * than normal or error. */
typedef char *(*ZVXCallback)(void *p_first, void *p_second, void *p_third, int *r_error);

enum
{
    kZVXCallbackCount = 59,
    kZVXErrorNone = 0,
    kZVXErrorFailed = 1,
    kZVXErrorOtherStatus = 2
};

/* The callbacks' slots. */
enum
{
    kZVXSetIdleCallback = 0,
    kZVXSetIdleInterval = 2,
    kZVXSendCardMessage = 3,
    kZVXSendMessage = 4,
    kZVXEvaluate = 5,
    kZVXGetGlobal = 6,
    kZVXSetGlobal = 7,
    kZVXGetFieldByName = 8,
    kZVXGetFieldByNumber = 9,
    kZVXGetFieldById = 10,
    kZVXSetFieldByName = 11,
    kZVXSetFieldByNumber = 12,
    kZVXSetFieldById = 13,
    kZVXRedrawImageByName = 14,
    kZVXRedrawImageByNumber = 15,
    kZVXRedrawImageById = 16,
    kZVXGetVariable = 17,
    kZVXSetVariable = 18,
    kZVXGetVariableElement = 19,
    kZVXSetVariableElement = 20,
    kZVXGetArray = 21,
    kZVXSetArray = 22,
    kZVXAddRunloopAction = 23,
    kZVXRemoveRunloopAction = 24,
    kZVXWait = 25,
    kZVXCardToScreenRect = 26,
    kZVXScreenToCardRect = 27,
    kZVXSendCardMessageUTF8 = 28,
    kZVXEvaluateUTF8 = 29,
    kZVXGetGlobalUTF8 = 30,
    kZVXSetGlobalUTF8 = 31,
    kZVXGetFieldByNameUTF8 = 32,
    kZVXGetFieldByNumberUTF8 = 33,
    kZVXGetFieldByIdUTF8 = 34,
    kZVXSetFieldByNameUTF8 = 35,
    kZVXSetFieldByNumberUTF8 = 36,
    kZVXSetFieldByIdUTF8 = 37,
    kZVXRedrawImageByNameUTF8 = 38,
    kZVXRedrawImageByNumberUTF8 = 39,
    kZVXRedrawImageByIdUTF8 = 40,
    kZVXGetVariableUTF8 = 41,
    kZVXSetVariableUTF8 = 42,
    kZVXGetVariableElementUTF8 = 43,
    kZVXGetVariableElementBytes = 44,
    kZVXSetVariableElementUTF8 = 45,
    kZVXSetVariableElementBytes = 46,
    kZVXGetArrayUTF8 = 47,
    kZVXGetArrayBytes = 48,
    kZVXSetArrayUTF8 = 49,
    kZVXSetArrayBytes = 50,
    kZVXLoadLibrary = 51,
    kZVXUnloadLibrary = 52,
    kZVXLookupSymbol = 53,
    kZVXQueryDisplay = 54,
    kZVXNativeToUTF8 = 55,
    kZVXUTF8ToNative = 56,
    kZVXLibraryPath = 57
};

/* Bytes with their length (the element and array callbacks). */
typedef struct ZVXBytes
{
    const char *bytes;
    int length;
} ZVXBytes;

/* The array record of the get and set array callbacks. */
typedef struct ZVXArray
{
    int count;
    ZVXBytes *strings;
    char **keys;
} ZVXArray;

/* A rectangle converted in place by the rectangle callbacks. */
typedef struct ZVXRect
{
    int32_t left, top, width, height;
} ZVXRect;

/* A handler: the arguments as NUL-terminated strings, their count, and out the result text (freed by the
 * engine with the library's free function), the pass flag and the error flag. */
typedef void (*ZVXHandler)(char *p_arguments[], int p_count, char **r_result, bool *r_pass, bool *r_error);

/* An entry of the library's handler table; the table ends with an entry whose name is "". The type's first
 * character is read: "C" a command, "F" a function (native text), "c" and "f" the same with UTF-8 text. */
typedef struct ZVXTableEntry
{
    const char *name;
    const char *type;
    void *reserved_1;
    ZVXHandler handler;
    void *reserved_2;
} ZVXTableEntry;

typedef void (*ZVXFreeFunction)(void *p_block);

/* The library's entry points. */
typedef void (*ZVXGetXtableFunction)(ZVXCallback *p_callbacks, ZVXFreeFunction p_engine_free, const char **r_name,
                                     ZVXTableEntry **r_table, ZVXFreeFunction *r_library_free);
typedef void (*ZVXSetInterfaceVersionFunction)(int p_version);
typedef void (*ZVXShutdownFunction)(void);
/* The security table handed to "configureSecurity": six checks (files; host, native text; library; then
 * the same three with UTF-8 text), then a null. */
typedef bool (*ZVXSecurityCheck)(const char *p_text);
typedef void (*ZVXConfigureSecurityFunction)(void **p_table);

/* ---- The described interface. */

typedef uint32_t ZVExternalError;
typedef struct ZVExternalVariable *ZVExternalVariableRef;
typedef struct ZVExternalObject *ZVExternalObjectRef;

enum
{
    kZVExternalErrorNone = 0,
    kZVExternalErrorOutOfMemory = 1,
    kZVExternalErrorNotImplemented = 2,
    kZVExternalErrorNoVariable = 3,
    kZVExternalErrorNoValue = 4,
    kZVExternalErrorNoIterator = 5,
    kZVExternalErrorInvalidValueType = 8,
    kZVExternalErrorNotABoolean = 9,
    kZVExternalErrorNotANumber = 10,
    kZVExternalErrorNotAnInteger = 11,
    kZVExternalErrorNotAString = 12,
    kZVExternalErrorStringHasNul = 13,
    kZVExternalErrorNotAnArray = 14,
    kZVExternalErrorNumericOverflow = 16,
    kZVExternalErrorNotAnObject = 18,
    kZVExternalErrorInvalidVariableQuery = 19,
    kZVExternalErrorInvalidContextQuery = 20,
    kZVExternalErrorNoObject = 23,
    kZVExternalErrorNoObjectExpression = 24,
    kZVExternalErrorNoObjectMessage = 25,
    kZVExternalErrorNoObjectParameters = 26,
    kZVExternalErrorMalformedObjectExpression = 27,
    kZVExternalErrorObjectDoesNotExist = 29,
    kZVExternalErrorNoDefaultStack = 30,
    kZVExternalErrorFailed = 32,
    kZVExternalErrorExited = 33,
    kZVExternalErrorNoObjectPropertyName = 34,
    kZVExternalErrorNoObjectPropertyValue = 35,
    kZVExternalErrorInvalidInterfaceQuery = 36
};

/* Value types of the options word (bits 0-7). */
enum
{
    kZVExternalValueVariable = 0,
    kZVExternalValueBoolean = 1,
    kZVExternalValueInteger = 2,
    kZVExternalValueCardinal = 3,
    kZVExternalValueReal = 4,
    kZVExternalValueString = 5,
    kZVExternalValueCString = 6,
    kZVExternalValueUTF8String = 7,
    kZVExternalValueUTF8CString = 8,
    kZVExternalValueUTF16String = 9,
    kZVExternalValueUTF16CString = 10,
    kZVExternalValueNativeChar = 22
};

/* Options bits 26-27 number formatting, 28-29 octal conversion, 30-31 key comparison. */
enum
{
    kZVExternalNumberFormatShift = 26,
    kZVExternalConvertOctalsShift = 28,
    kZVExternalCaseSensitiveShift = 30
};

/* A string with its length (value types 5, 7 and 9). */
typedef struct ZVExternalString
{
    const char *buffer;
    uint32_t length;
} ZVExternalString;

typedef struct ZVExternalUTF16String
{
    const uint16_t *buffer;
    uint32_t length;
} ZVExternalUTF16String;

/* Context queries. */
enum
{
    kZVExternalContextMe = 1,
    kZVExternalContextTarget = 2,
    kZVExternalContextResult = 3,
    kZVExternalContextIt = 4,
    kZVExternalContextCaseSensitive = 5,
    kZVExternalContextConvertOctals = 6,
    kZVExternalContextItemDelimiter = 8,
    kZVExternalContextLineDelimiter = 9,
    kZVExternalContextColumnDelimiter = 10,
    kZVExternalContextRowDelimiter = 11,
    kZVExternalContextDefaultStack = 12,
    kZVExternalContextDefaultCard = 13,
    kZVExternalContextWholeMatches = 14,
    kZVExternalContextUnicodeIsAvailable = 19
};

/* Variable queries. */
enum
{
    kZVExternalVariableIsTemporary = 1,
    kZVExternalVariableIsTransient = 2,
    kZVExternalVariableFormat = 3,
    kZVExternalVariableRetainCount = 4,
    kZVExternalVariableIsAnArray = 5,
    kZVExternalVariableIsASequence = 6,
    kZVExternalVariableIsEmpty = 7
};

/* Dispatch statuses. */
enum
{
    kZVExternalDispatchHandled = 0,
    kZVExternalDispatchNotHandled = 1,
    kZVExternalDispatchPassed = 2,
    kZVExternalDispatchError = 3,
    kZVExternalDispatchExit = 4
};

typedef void (*ZVExternalThreadCallback)(void *p_context);

/* The engine's interface table, version 7. */
typedef struct ZVExternalInterface
{
    uint32_t version;
    ZVExternalError (*engine_run_on_main_thread)(ZVExternalThreadCallback p_callback, void *p_context,
                                                 uint32_t p_options);
    ZVExternalError (*context_query_legacy)(uint32_t p_query, void *r_result);
    ZVExternalError (*variable_create)(ZVExternalVariableRef *r_variable);
    ZVExternalError (*variable_retain)(ZVExternalVariableRef p_variable);
    ZVExternalError (*variable_release)(ZVExternalVariableRef p_variable);
    ZVExternalError (*variable_query)(ZVExternalVariableRef p_variable, uint32_t p_query, void *r_result);
    ZVExternalError (*variable_clear)(ZVExternalVariableRef p_variable);
    ZVExternalError (*variable_exchange)(ZVExternalVariableRef p_first, ZVExternalVariableRef p_second);
    ZVExternalError (*variable_store)(ZVExternalVariableRef p_variable, uint32_t p_options, const void *p_value);
    ZVExternalError (*variable_fetch)(ZVExternalVariableRef p_variable, uint32_t p_options, void *r_value);
    ZVExternalError (*variable_append)(ZVExternalVariableRef p_variable, uint32_t p_options, const void *p_value);
    ZVExternalError (*variable_prepend)(ZVExternalVariableRef p_variable, uint32_t p_options, const void *p_value);
    ZVExternalError (*variable_edit)(ZVExternalVariableRef p_variable, uint32_t p_options, void *p_value);
    ZVExternalError (*variable_count_keys)(ZVExternalVariableRef p_variable, uint32_t *r_count);
    ZVExternalError (*variable_iterate_keys)(ZVExternalVariableRef p_variable, void **x_iterator, uint32_t p_options,
                                             void *r_key, ZVExternalVariableRef *r_element);
    ZVExternalError (*variable_remove_key)(ZVExternalVariableRef p_variable, uint32_t p_options, const void *p_key);
    ZVExternalError (*variable_lookup_key)(ZVExternalVariableRef p_variable, uint32_t p_options, const void *p_key,
                                           bool p_ensure, ZVExternalVariableRef *r_element);
    ZVExternalError (*object_resolve)(const char *p_expression, ZVExternalObjectRef *r_object);
    ZVExternalError (*object_exists)(ZVExternalObjectRef p_object, bool *r_exists);
    ZVExternalError (*object_retain)(ZVExternalObjectRef p_object);
    ZVExternalError (*object_release)(ZVExternalObjectRef p_object);
    ZVExternalError (*object_dispatch)(ZVExternalObjectRef p_object, bool p_as_function, const char *p_message,
                                       ZVExternalVariableRef *p_parameters, uint32_t p_count, uint32_t *r_status);
    ZVExternalError (*wait_run)(void *p_unused, uint32_t p_options);
    ZVExternalError (*wait_break)(void *p_unused);
    ZVExternalError (*object_get)(ZVExternalObjectRef p_object, const char *p_name, const char *p_key,
                                  uint32_t p_options, ZVExternalVariableRef p_value);
    ZVExternalError (*object_set)(ZVExternalObjectRef p_object, const char *p_name, const char *p_key,
                                  uint32_t p_options, ZVExternalVariableRef p_value);
    ZVExternalError (*interface_query)(uint32_t p_query, void *r_result);
    ZVExternalError (*object_update)(ZVExternalObjectRef p_object, uint32_t p_options, const int32_t *p_rect);
    ZVExternalError (*context_evaluate)(const char *p_expression, uint32_t p_options, void *p_unused_1,
                                        void *p_unused_2, ZVExternalVariableRef p_result);
    ZVExternalError (*context_execute)(const char *p_statements, uint32_t p_options, void *p_unused_1,
                                       void *p_unused_2);
    ZVExternalError (*context_query)(uint32_t p_query, uint32_t p_options, void *r_result);
} ZVExternalInterface;

/* A handler: the parameters (by reference when the script passed a variable), their count and the result
 * variable; false makes the script's error 634 with the result's text. */
typedef bool (*ZVExternalHandler)(ZVExternalVariableRef *p_parameters, uint32_t p_count,
                                  ZVExternalVariableRef p_result);

enum
{
    kZVExternalHandlerCommand = 1,
    kZVExternalHandlerFunction = 2
};

typedef struct ZVExternalHandlerEntry
{
    uint32_t type;
    const char *name;
    ZVExternalHandler handler;
} ZVExternalHandlerEntry;

typedef struct ZVExternalDescription
{
    uint32_t reserved_1;
    uint32_t reserved_2;
    const char *name;
    const ZVExternalHandlerEntry *handlers;
} ZVExternalDescription;

typedef const ZVExternalDescription *(*ZVExternalDescribeFunction)(void);
typedef bool (*ZVExternalInitializeFunction)(const ZVExternalInterface *p_interface);
typedef void (*ZVExternalFinalizeFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
