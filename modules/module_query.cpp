// What a module tells about its public interface, the names and types used in messages, and the readable
// listing of its interface.
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/typeinfo.h"
#include "modules/script_private.h"

ZVScriptDefinition *ZVScriptLookupDefinition(ZVScriptModuleRef p_module, ZVNameRef p_name, uint32_t p_kind)
{
    for (uint32_t i = 0; i < p_module->exported_definition_count; i++)
    {
        const ZVScriptExportedDefinition &t_export = p_module->exported_definitions[i];
        if (t_export.index >= p_module->definition_count || !ZVNameIsEqualToCaseless(t_export.name, p_name))
            continue;
        ZVScriptDefinition *t_definition = p_module->definitions[t_export.index];
        if (p_kind == 0xFFFFFFFFu || t_definition->kind == p_kind)
            return t_definition;
    }
    return nullptr;
}

void ZVScriptResolveDefinition(ZVScriptModuleRef &x_module, ZVScriptDefinition *&x_definition)
{
    if (x_definition->kind != kZVScriptDefinitionKindExternal)
        return;
    const ZVScriptImportedDefinition &t_import =
        x_module->imported_definitions[reinterpret_cast<ZVScriptExternalDefinition *>(x_definition)->index];
    if (t_import.resolved_definition == nullptr)
        return;
    x_module = t_import.resolved_module;
    x_definition = t_import.resolved_definition;
}

uint32_t ZVScriptGetDefinitionIndex(ZVScriptModuleRef p_module, ZVScriptDefinition *p_definition)
{
    for (uint32_t i = 0; i < p_module->definition_count; i++)
        if (p_module->definitions[i] == p_definition)
            return i;
    return 0xFFFFFFFFu;
}

ZVNameRef ZVScriptGetDefinitionName(ZVScriptModuleRef p_module, ZVScriptDefinition *p_definition)
{
    uint32_t t_index = ZVScriptGetDefinitionIndex(p_module, p_definition);
    if (t_index >= p_module->definition_name_count)
        return ZVNAME("");
    return p_module->definition_names[t_index];
}

ZVScriptHandlerType *ZVScriptGetHandlerTypeOfDefinition(ZVScriptModuleRef p_module, ZVScriptDefinition *p_definition)
{
    uint32_t t_type = 0;
    switch (p_definition->kind)
    {
    case kZVScriptDefinitionKindHandler:
        t_type = reinterpret_cast<ZVScriptHandlerDefinition *>(p_definition)->type;
        break;
    case kZVScriptDefinitionKindForeignHandler:
        t_type = reinterpret_cast<ZVScriptForeignHandlerDefinition *>(p_definition)->type;
        break;
    case kZVScriptDefinitionKindEvent:
        t_type = reinterpret_cast<ZVScriptEventDefinition *>(p_definition)->type;
        break;
    default:
        return nullptr;
    }
    return reinterpret_cast<ZVScriptHandlerType *>(p_module->types[t_type]);
}

ZVNameRef ZVScriptGetRegisterName(ZVScriptModuleRef p_module, ZVScriptHandlerDefinition *p_handler,
                                  uint32_t p_register)
{
    ZVScriptHandlerType *t_type = reinterpret_cast<ZVScriptHandlerType *>(p_module->types[p_handler->type]);
    if (p_register < t_type->parameter_count)
        return p_register < t_type->parameter_name_count ? t_type->parameter_names[p_register] : ZVNAME("");
    p_register -= t_type->parameter_count;
    if (p_register < p_handler->local_type_count)
        return p_register < p_handler->local_name_count ? p_handler->local_names[p_register] : ZVNAME("");
    return ZVNAME("");
}

ZVTypeInfoRef ZVScriptGetRegisterType(ZVScriptModuleRef p_module, ZVScriptHandlerDefinition *p_handler,
                                      uint32_t p_register)
{
    ZVScriptHandlerType *t_type = reinterpret_cast<ZVScriptHandlerType *>(p_module->types[p_handler->type]);
    if (p_register < t_type->parameter_count)
        return p_module->types[t_type->parameters[p_register].type]->typeinfo;
    p_register -= t_type->parameter_count;
    if (p_register < p_handler->local_type_count)
        return p_module->types[p_handler->local_types[p_register]]->typeinfo;
    return nullptr;
}

ZVNameRef ZVScriptGetNameOfModule(ZVScriptModuleRef p_module)
{
    return p_module->name;
}

bool ZVScriptIsModuleALibrary(ZVScriptModuleRef p_module)
{
    return p_module->module_kind == kZVScriptModuleKindLibrary;
}

bool ZVScriptIsModuleAWidget(ZVScriptModuleRef p_module)
{
    return p_module->module_kind == kZVScriptModuleKindWidget;
}

bool ZVScriptListDependencyNamesOfModule(ZVScriptModuleRef p_module, ZVProperListRef &r_list)
{
    ZVProperListRef t_list = nullptr;
    if (!ZVProperListCreateMutable(t_list))
        return false;
    for (uint32_t i = 0; i < p_module->dependency_count; i++)
        if (!ZVProperListPushElementOntoBack(t_list, p_module->dependencies[i].name))
        {
            ZVValueRelease(t_list);
            return false;
        }
    return ZVProperListCopyAndRelease(t_list, r_list);
}

namespace
{

bool ListNames(ZVScriptModuleRef p_module, uint32_t p_kind, ZVProperListRef &r_list)
{
    ZVProperListRef t_list = nullptr;
    if (!ZVProperListCreateMutable(t_list))
        return false;
    for (uint32_t i = 0; i < p_module->exported_definition_count; i++)
    {
        const ZVScriptExportedDefinition &t_export = p_module->exported_definitions[i];
        if (t_export.index < p_module->definition_count && p_module->definitions[t_export.index]->kind == p_kind &&
            !ZVProperListPushElementOntoBack(t_list, t_export.name))
        {
            ZVValueRelease(t_list);
            return false;
        }
    }
    return ZVProperListCopyAndRelease(t_list, r_list);
}

ZVTypeInfoRef TypeAt(ZVScriptModuleRef p_module, uint32_t p_index)
{
    return p_index < p_module->type_count ? p_module->types[p_index]->typeinfo : nullptr;
}

ZVTypeInfoRef DefinitionType(ZVScriptModuleRef p_module, uint32_t p_index, bool p_setter)
{
    if (p_index == 0 || p_index > p_module->definition_count)
        return nullptr;
    ZVScriptDefinition *t_definition = p_module->definitions[p_index - 1];
    if (t_definition->kind == kZVScriptDefinitionKindVariable)
        return TypeAt(p_module, reinterpret_cast<ZVScriptVariableDefinition *>(t_definition)->type);
    if (t_definition->kind == kZVScriptDefinitionKindHandler)
    {
        ZVScriptHandlerType *t_type = ZVScriptGetHandlerTypeOfDefinition(p_module, t_definition);
        if (!p_setter)
            return TypeAt(p_module, t_type->return_type);
        return t_type->parameter_count > 0 ? TypeAt(p_module, t_type->parameters[0].type) : nullptr;
    }
    return nullptr;
}

} // namespace

bool ZVScriptListConstantNamesOfModule(ZVScriptModuleRef p_module, ZVProperListRef &r_list)
{
    return ListNames(p_module, kZVScriptDefinitionKindConstant, r_list);
}

bool ZVScriptListPropertyNamesOfModule(ZVScriptModuleRef p_module, ZVProperListRef &r_list)
{
    return ListNames(p_module, kZVScriptDefinitionKindProperty, r_list);
}

bool ZVScriptListEventNamesOfModule(ZVScriptModuleRef p_module, ZVProperListRef &r_list)
{
    return ListNames(p_module, kZVScriptDefinitionKindEvent, r_list);
}

bool ZVScriptListHandlerNamesOfModule(ZVScriptModuleRef p_module, ZVProperListRef &r_list)
{
    return ListNames(p_module, kZVScriptDefinitionKindHandler, r_list);
}

bool ZVScriptQueryConstantOfModule(ZVScriptModuleRef p_module, ZVNameRef p_name, ZVValueRef &r_value)
{
    if (!ZVScriptIsModuleUsable(p_module))
        return false;
    ZVScriptDefinition *t_definition = ZVScriptLookupDefinition(p_module, p_name, kZVScriptDefinitionKindConstant);
    if (t_definition == nullptr)
        return false;
    r_value = p_module->values[reinterpret_cast<ZVScriptConstantDefinition *>(t_definition)->value];
    return true;
}

bool ZVScriptQueryPropertyOfModule(ZVScriptModuleRef p_module, ZVNameRef p_name, ZVTypeInfoRef &r_getter,
                                   ZVTypeInfoRef &r_setter)
{
    if (!ZVScriptIsModuleUsable(p_module))
        return false;
    ZVScriptDefinition *t_definition = ZVScriptLookupDefinition(p_module, p_name, kZVScriptDefinitionKindProperty);
    if (t_definition == nullptr)
        return false;
    ZVScriptPropertyDefinition *t_property = reinterpret_cast<ZVScriptPropertyDefinition *>(t_definition);
    r_getter = DefinitionType(p_module, t_property->getter, false);
    r_setter = DefinitionType(p_module, t_property->setter, true);
    return true;
}

bool ZVScriptQueryEventOfModule(ZVScriptModuleRef p_module, ZVNameRef p_name, ZVTypeInfoRef &r_signature)
{
    if (!ZVScriptIsModuleUsable(p_module))
        return false;
    ZVScriptDefinition *t_definition = ZVScriptLookupDefinition(p_module, p_name, kZVScriptDefinitionKindEvent);
    if (t_definition == nullptr)
        return false;
    r_signature = ZVScriptGetHandlerTypeOfDefinition(p_module, t_definition)->typeinfo;
    return true;
}

bool ZVScriptQueryHandlerSignatureOfModule(ZVScriptModuleRef p_module, ZVNameRef p_name,
                                           ZVTypeInfoRef &r_signature)
{
    if (!ZVScriptIsModuleUsable(p_module))
        return false;
    ZVScriptDefinition *t_definition = ZVScriptLookupDefinition(p_module, p_name, kZVScriptDefinitionKindHandler);
    if (t_definition == nullptr)
        return false;
    r_signature = ZVScriptGetHandlerTypeOfDefinition(p_module, t_definition)->typeinfo;
    return true;
}

bool ZVScriptListHandlerParameterNamesOfModule(ZVScriptModuleRef p_module, ZVNameRef p_name,
                                               ZVProperListRef &r_list)
{
    if (!ZVScriptIsModuleUsable(p_module))
        return false;
    ZVScriptDefinition *t_definition = ZVScriptLookupDefinition(p_module, p_name, kZVScriptDefinitionKindHandler);
    if (t_definition == nullptr)
        return false;
    ZVScriptHandlerType *t_type = ZVScriptGetHandlerTypeOfDefinition(p_module, t_definition);
    ZVProperListRef t_list = nullptr;
    if (!ZVProperListCreateMutable(t_list))
        return false;
    for (uint32_t i = 0; i < t_type->parameter_count; i++)
        if (!ZVProperListPushElementOntoBack(
                t_list, i < t_type->parameter_name_count ? t_type->parameter_names[i] : ZVNAME("")))
        {
            ZVValueRelease(t_list);
            return false;
        }
    return ZVProperListCopyAndRelease(t_list, r_list);
}

// The listing. Lines are built into one mutable string; the level is per call.
namespace
{

struct Listing
{
    ZVScriptModuleRef module;
    ZVStringRef text;
    uint32_t level;
};

bool Line(Listing &x_listing, const char *p_format, ...)
{
    uint32_t t_indent = x_listing.level * 2 > 10 ? 10 : x_listing.level * 2;
    for (uint32_t i = 0; i < t_indent; i++)
        if (!ZVStringAppendNativeChar(x_listing.text, ' '))
            return false;
    va_list t_args;
    va_start(t_args, p_format);
    bool t_success = ZVStringAppendFormatV(x_listing.text, p_format, t_args);
    va_end(t_args);
    return t_success && ZVStringAppendNativeChar(x_listing.text, '\n');
}

bool AppendTypeText(Listing &x_listing, uint32_t p_type, ZVStringRef p_text);

bool AppendSignature(Listing &x_listing, ZVScriptHandlerType *p_type, ZVStringRef p_text)
{
    static const char *const kModes[] = {"in", "out", "inout"};
    if (!ZVStringAppendNativeChar(p_text, '('))
        return false;
    for (uint32_t i = 0; i < p_type->parameter_count; i++)
    {
        uint32_t t_mode = p_type->parameters[i].mode;
        ZVNameRef t_name = i < p_type->parameter_name_count ? p_type->parameter_names[i] : ZVNAME("");
        if ((i > 0 && !ZVStringAppendFormat(p_text, ", ")) ||
            !ZVStringAppendFormat(p_text, "%s %@ as ", t_mode < 3 ? kModes[t_mode] : "in", t_name) ||
            !AppendTypeText(x_listing, p_type->parameters[i].type, p_text))
            return false;
    }
    ZVStringRef t_return = nullptr;
    if (!ZVStringCreateMutable(0, t_return))
        return false;
    bool t_success = AppendTypeText(x_listing, p_type->return_type, t_return);
    if (t_success)
    {
        if (ZVStringIsEqualToCString(t_return, "undefined", kZVStringOptionCaseless) ||
            ZVStringGetLength(t_return) == 0)
            t_success = ZVStringAppendFormat(p_text, ") returns nothing");
        else
            t_success = ZVStringAppendFormat(p_text, ") returns %@", t_return);
    }
    ZVValueRelease(t_return);
    return t_success;
}

bool AppendTypeText(Listing &x_listing, uint32_t p_type, ZVStringRef p_text)
{
    ZVScriptModuleRef t_module = x_listing.module;
    if (p_type >= t_module->type_count)
        return true;
    ZVScriptType *t_type = t_module->types[p_type];
    switch (t_type->kind)
    {
    case kZVScriptTypeKindDefined:
    {
        uint32_t t_index = reinterpret_cast<ZVScriptDefinedType *>(t_type)->index;
        if (t_index >= t_module->definition_count)
            return true;
        ZVScriptDefinition *t_definition = t_module->definitions[t_index];
        ZVNameRef t_name = ZVNAME("");
        if (t_definition->kind == kZVScriptDefinitionKindExternal)
        {
            uint32_t t_import = reinterpret_cast<ZVScriptExternalDefinition *>(t_definition)->index;
            if (t_import < t_module->imported_definition_count)
                t_name = t_module->imported_definitions[t_import].name;
        }
        else if (t_index < t_module->definition_name_count)
            t_name = t_module->definition_names[t_index];
        if (ZVStringIsEqualToCString(ZVNameGetString(t_name), "undefined", kZVStringOptionCaseless))
            return ZVStringAppendFormat(p_text, "nothing");
        return ZVStringAppendFormat(p_text, "%@", t_name);
    }
    case kZVScriptTypeKindOptional:
        return ZVStringAppendFormat(p_text, "optional ") &&
               AppendTypeText(x_listing, reinterpret_cast<ZVScriptOptionalType *>(t_type)->type, p_text);
    case kZVScriptTypeKindHandler:
    case kZVScriptTypeKindForeignHandler:
        return AppendSignature(x_listing, reinterpret_cast<ZVScriptHandlerType *>(t_type), p_text);
    default:
        return true;
    }
}

bool WithText(Listing &x_listing, const char *p_format, ZVNameRef p_name,
              bool (*p_build)(Listing &, uint32_t, ZVStringRef), uint32_t p_type)
{
    ZVStringRef t_text = nullptr;
    if (!ZVStringCreateMutable(0, t_text))
        return false;
    bool t_success = p_build(x_listing, p_type, t_text) && Line(x_listing, p_format, p_name, t_text);
    ZVValueRelease(t_text);
    return t_success;
}

bool SignatureOf(Listing &x_listing, uint32_t p_type, ZVStringRef p_text)
{
    ZVScriptModuleRef t_module = x_listing.module;
    if (p_type >= t_module->type_count)
        return true;
    ZVScriptType *t_type = t_module->types[p_type];
    if (t_type->kind != kZVScriptTypeKindHandler && t_type->kind != kZVScriptTypeKindForeignHandler)
        return true;
    return AppendSignature(x_listing, reinterpret_cast<ZVScriptHandlerType *>(t_type), p_text);
}

bool WriteDefinition(Listing &x_listing, ZVNameRef p_name, ZVScriptDefinition *p_definition)
{
    ZVScriptModuleRef t_module = x_listing.module;
    switch (p_definition->kind)
    {
    case kZVScriptDefinitionKindType:
    {
        uint32_t t_index = reinterpret_cast<ZVScriptTypeDefinition *>(p_definition)->type;
        if (t_index >= t_module->type_count)
            return true;
        ZVScriptType *t_type = t_module->types[t_index];
        switch (t_type->kind)
        {
        case kZVScriptTypeKindForeign:
            return Line(x_listing, "foreign type %@", p_name);
        case kZVScriptTypeKindHandler:
            return WithText(x_listing, "handler type %@%@", p_name, SignatureOf, t_index);
        case kZVScriptTypeKindForeignHandler:
            return WithText(x_listing, "foreign handler type %@%@", p_name, SignatureOf, t_index);
        case kZVScriptTypeKindRecord:
        {
            ZVScriptRecordType *t_record = reinterpret_cast<ZVScriptRecordType *>(t_type);
            if (!Line(x_listing, "record type %@", p_name))
                return false;
            x_listing.level++;
            for (uint32_t i = 0; i < t_record->field_count; i++)
                if (!WithText(x_listing, "%@ as %@", t_record->fields[i].name, AppendTypeText,
                              t_record->fields[i].type))
                    return false;
            x_listing.level--;
            return Line(x_listing, "end type");
        }
        default:
            return WithText(x_listing, "type %@ is %@", p_name, AppendTypeText, t_index);
        }
    }
    case kZVScriptDefinitionKindConstant:
        return Line(x_listing, "constant %@", p_name);
    case kZVScriptDefinitionKindVariable:
        return WithText(x_listing, "variable %@ as %@", p_name, AppendTypeText,
                        reinterpret_cast<ZVScriptVariableDefinition *>(p_definition)->type);
    case kZVScriptDefinitionKindHandler:
    {
        ZVScriptHandlerDefinition *t_handler = reinterpret_cast<ZVScriptHandlerDefinition *>(p_definition);
        return WithText(x_listing, (t_handler->attributes & 1) != 0 ? "unsafe handler %@%@" : "handler %@%@",
                        p_name, SignatureOf, t_handler->type);
    }
    case kZVScriptDefinitionKindForeignHandler:
        return WithText(x_listing, "foreign handler %@%@", p_name, SignatureOf,
                        reinterpret_cast<ZVScriptForeignHandlerDefinition *>(p_definition)->type);
    default:
        return true;
    }
}

} // namespace

bool ZVScriptCopyModuleListing(ZVScriptModuleRef p_module, ZVStringRef &r_listing)
{
    Listing t_listing = {p_module, nullptr, 0};
    if (!ZVStringCreateMutable(0, t_listing.text))
        return false;
    bool t_success = Line(t_listing, "import module %@", p_module->name);
    t_listing.level++;
    for (uint32_t i = 0; t_success && i < p_module->dependency_count; i++)
        if (!ZVStringIsEqualToCString(ZVNameGetString(p_module->dependencies[i].name), "__builtin__",
                                      kZVStringOptionCaseless))
            t_success = Line(t_listing, "use %@", p_module->dependencies[i].name);
    for (uint32_t i = 0; t_success && i < p_module->exported_definition_count; i++)
    {
        const ZVScriptExportedDefinition &t_export = p_module->exported_definitions[i];
        if (t_export.index < p_module->definition_count)
            t_success = WriteDefinition(t_listing, t_export.name, p_module->definitions[t_export.index]);
    }
    t_listing.level--;
    t_success = t_success && Line(t_listing, "end module");
    if (!t_success)
    {
        ZVValueRelease(t_listing.text);
        return false;
    }
    return ZVStringCopyAndRelease(t_listing.text, r_listing);
}

bool ZVScriptWriteModuleListing(ZVScriptModuleRef p_module, ZVStreamRef p_stream)
{
    ZVStringRef t_listing = nullptr;
    if (!ZVScriptCopyModuleListing(p_module, t_listing))
        return false;
    char *t_bytes = nullptr;
    uint32_t t_count = 0;
    bool t_success = ZVStringConvertToUTF8(t_listing, t_bytes, t_count) && ZVStreamWrite(p_stream, t_bytes, t_count);
    ZVMemoryDeallocate(t_bytes);
    ZVValueRelease(t_listing);
    return t_success;
}
