// Language bridges: the object (Objective-C) and Java bridges through which module code reaches objects of
// other languages. Neither runtime exists on this host, so the bridges keep their interface, type infos and
// error types for modules that mention them, and every operation that would need a runtime answers in a
// fixed, inert way. The one working piece is the Java signature check.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// Object values of the two bridges are custom values whose payload is one pointer-sized reference.
typedef ZVCustomValueRef ZVObjcObjectRef;
typedef ZVCustomValueRef ZVJavaObjectRef;

// ---- Objective-C bridge

// "com.quorvane.objc.ObjcObject" (custom) and the three foreign id types "com.quorvane.objc.Id",
// "com.quorvane.objc.RetainedId" and "com.quorvane.objc.AutoreleasedId". Made when first used or asked for
// by name, not at start-up: null until then, so read them through the functions below.
extern ZVTypeInfoRef kZVObjcObjectTypeInfo;
extern ZVTypeInfoRef kZVObjcIdTypeInfo;
extern ZVTypeInfoRef kZVObjcRetainedIdTypeInfo;
extern ZVTypeInfoRef kZVObjcAutoreleasedIdTypeInfo;

extern "C" {
ZVTypeInfoRef ZVObjcObjectTypeInfo();
ZVTypeInfoRef ZVObjcIdTypeInfo();
ZVTypeInfoRef ZVObjcRetainedIdTypeInfo();
ZVTypeInfoRef ZVObjcAutoreleasedIdTypeInfo();
}

// A new object value; without a runtime it holds a null id whatever id is given.
bool ZVObjcObjectCreateWithId(void *p_object, ZVObjcObjectRef &r_object);
bool ZVObjcObjectCreateWithRetainedId(void *p_object, ZVObjcObjectRef &r_object);
bool ZVObjcObjectCreateWithAutoreleasedId(void *p_object, ZVObjcObjectRef &r_object);
void *ZVObjcObjectGetId(ZVObjcObjectRef p_object);
// Null here.
void *ZVObjcObjectGetRetainedId(ZVObjcObjectRef p_object);
void *ZVObjcObjectGetAutoreleasedId(ZVObjcObjectRef p_object);

// Delegates answer false with no error pending: there is no runtime to make them in.
bool ZVObjcCreateDelegateWithContext(ZVStringRef p_protocol_name, ZVArrayRef p_handlers, ZVValueRef p_context,
                                     ZVObjcObjectRef &r_object);
bool ZVObjcCreateDelegate(ZVStringRef p_protocol_name, ZVArrayRef p_handlers, ZVObjcObjectRef &r_object);
bool ZVObjcCreateInformalDelegateWithContext(ZVProperListRef p_foreign_handlers, ZVArrayRef p_handlers,
                                             ZVValueRef p_context, ZVObjcObjectRef &r_object);
bool ZVObjcCreateInformalDelegate(ZVProperListRef p_foreign_handlers, ZVArrayRef p_handlers,
                                  ZVObjcObjectRef &r_object);
// A new object value holding a null id (the caller owns it), or null when it cannot be made.
ZVObjcObjectRef ZVObjcObjectCreateActionProxy(ZVHandlerRef p_handler, ZVValueRef p_context);
// Null here.
void *ZVObjcObjectGetActionProxySelector();

// ---- Java bridge

// The call kinds of Java bindings. For instance, nonvirtual, getter and setter calls the handler's first
// parameter is the object the method runs on and is not part of the method's signature.
enum ZVJavaCallType : int
{
    kZVJavaCallTypeInstance = 0,
    kZVJavaCallTypeStatic = 1,
    kZVJavaCallTypeNonVirtual = 2,
    kZVJavaCallTypeConstructor = 3,
    kZVJavaCallTypeInterface = 4,
    kZVJavaCallTypeGetter = 5,
    kZVJavaCallTypeSetter = 6,
    kZVJavaCallTypeStaticGetter = 7,
    kZVJavaCallTypeStaticSetter = 8,
};

// "com.quorvane.java.JavaObject", null until ZVJavaCreateJavaObjectTypeInfo has made it.
extern ZVTypeInfoRef kZVJavaObjectTypeInfo;

// The Java error types, made when one is first thrown or asked for by name (null until then).
extern ZVTypeInfoRef kZVJavaNativeMethodIdErrorTypeInfo;
extern ZVTypeInfoRef kZVJavaNativeMethodCallErrorTypeInfo;
extern ZVTypeInfoRef kZVJavaBindingStringSignatureErrorTypeInfo;
extern ZVTypeInfoRef kZVJavaCouldNotInitialiseJREErrorTypeInfo;
extern ZVTypeInfoRef kZVJavaJRENotSupportedErrorTypeInfo;
extern ZVTypeInfoRef kZVJavaInterfaceCallbackSignatureErrorTypeInfo;

// Starts the (empty) runtime on the first call and marks the virtual machine started.
bool ZVJavaVMInitialize();
void ZVJavaVMFinalize();

extern "C" ZVTypeInfoRef ZVJavaGetObjectTypeInfo();
// Registers the Java object type; the Java module's start calls it once.
bool ZVJavaCreateJavaObjectTypeInfo();

bool ZVJavaObjectCreate(void *p_object, ZVJavaObjectRef &r_object);
void *ZVJavaObjectGetObject(ZVJavaObjectRef p_object);

// Whether the JNI parameter signature ("(...)") and return signature fit the handler type for the call kind;
// a mismatch throws the binding-signature error.
bool ZVJavaCheckSignature(ZVTypeInfoRef p_signature, ZVStringRef p_parameters, ZVStringRef p_return,
                          int p_call_type);

// Without a runtime: no method id (before the virtual machine counts as started, the not-supported error is
// thrown too), and the calls below fail (with that error before the start, with none after).
void *ZVJavaGetMethodId(ZVNameRef p_class_name, ZVStringRef p_method_name, ZVStringRef p_parameters,
                        ZVStringRef p_return, int p_call_type);
bool ZVJavaCallJNIMethod(ZVNameRef p_class_name, void *p_method_id, int p_call_type, ZVTypeInfoRef p_signature,
                         void *r_return, void **p_arguments, uint32_t p_argument_count);
bool ZVJavaGetJObjectClassName(ZVJavaObjectRef p_object, ZVStringRef &r_name);
bool ZVJavaConvertJStringToStringRef(ZVJavaObjectRef p_object, ZVStringRef &r_string);
bool ZVJavaConvertStringRefToJString(ZVStringRef p_string, ZVJavaObjectRef &r_object);
bool ZVJavaConvertJByteArrayToDataRef(ZVJavaObjectRef p_object, ZVDataRef &r_data);
bool ZVJavaConvertDataRefToJByteArray(ZVDataRef p_data, ZVJavaObjectRef &r_object);
