// The system's shared ICU libraries, opened when a service first needs them: their file names and their
// functions' names carry ICU's major version (libicui18n.so.72, ubrk_open_72), spelled here as the headers
// spell them, so that every opener names them alike.
#pragma once

#include <dlfcn.h>

#include <unicode/uvernum.h>

#define ZV_ICU_SHARED_STRINGIFY_(x) #x
#define ZV_ICU_SHARED_STRINGIFY(x) ZV_ICU_SHARED_STRINGIFY_(x)
// "lib<name>.so.<major>".
#define ZV_ICU_SHARED_LIBRARY(name) "lib" name ".so." ZV_ICU_SHARED_STRINGIFY(U_ICU_VERSION_MAJOR_NUM)
// Sets slot to the library's function and tells whether it was there.
#define ZV_ICU_SHARED_LOAD(library, slot, function)                                                           \
    (slot = reinterpret_cast<decltype(&function)>(dlsym(library, ZV_ICU_SHARED_STRINGIFY(function)))) != nullptr
