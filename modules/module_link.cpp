// Making a module usable: its dependencies first, then its imports, its type infos, and a check of every
// handler's code. The interpreter trusts what this check passed and does not test operands again, so
// every index the code or the definitions hold is checked here against the array it indexes.
#include <cstdlib>

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/system_library.h"
#include "foundation/typeinfo.h"
#include "modules/script_private.h"

namespace
{

// Indexed by definition kind, so the order must follow the kind values. Two neighbouring entries
// read "handler" because a foreign handler is shown to the reader under the same word as a
// handler.
const char *const kKindNames[] = {"unknown", "external", "type",    "constant", "variable", "handler",
                                  "handler", "property", "event",   "syntax",   "group"};

// The kind of an import comes straight from the file, so it may lie past the table: with 11 names,
// kind 10 gives "group" and kind 11 gives "unknown".
const char *KindName(uint32_t p_kind)
{
    return p_kind < sizeof(kKindNames) / sizeof(kKindNames[0]) ? kKindNames[p_kind] : "unknown";
}

// The common ending for records whose contents do not hold together. It hands back the result of
// the throw, so callers can return it as their own failure.
bool Malformed(ZVScriptModuleRef p_module)
{
    return ZVErrorThrowGenericWithMessage(ZVSTR("%{name} is not valid - malformed bytecode"), "name",
                                          p_module->name, nullptr);
}

// One argument list serves all the templates: each caller passes nullptr for the placeholders its
// template does not use. The keys here must match the %{...} names in those templates.
bool ThrowNotUsable(const char *p_template, ZVScriptModuleRef p_module, ZVNameRef p_dependency,
                    ZVNameRef p_definition, ZVValueRef p_expected, ZVValueRef p_actual, ZVValueRef p_type)
{
    return ZVErrorThrowGenericWithMessage(ZVSTR(p_template), "name", p_module->name, "dependency", p_dependency,
                                          "definition", p_definition, "expected", p_expected, "actual", p_actual,
                                          "type", p_type, nullptr);
}

// Tells a numeric binding from a symbol name. "12" gives 12, while "12a", "-1" and an empty string
// are refused. r_index is written even when the answer is false, so it means something only after
// true.
bool ReadsAsInteger(ZVStringRef p_string, uint32_t &r_index)
{
    char *t_text = nullptr;
    if (!ZVStringConvertToCString(p_string, t_text))
    {
        // Text that cannot be converted simply counts as not being a number. The error is dropped
        // so that the caller can go on to the symbol lookup with none pending.
        ZVErrorReset();
        return false;
    }
    // strtoul would accept leading spaces and a sign, so the first character has to be a digit
    // before it is called.
    bool t_ok = t_text[0] >= '0' && t_text[0] <= '9';
    char *t_end = nullptr;
    unsigned long t_value = t_ok ? strtoul(t_text, &t_end, 10) : 0;
    // The order matters: t_end is still null when the first character was no digit. For "12a" it
    // points at the "a", which makes the whole string no number.
    t_ok = t_ok && *t_end == '\0' && t_value <= 0xFFFFFFFFul;
    ZVMemoryDeallocate(t_text);
    r_index = uint32_t(t_value);
    return t_ok;
}

// Definitions and types are checked before linking uses them, so that no later step indexes past an array.
bool CheckRecord(ZVScriptModuleRef p_module)
{
    // The test shared by the cases below. The lambda for handler types runs it first, because it
    // then looks into the types array itself.
    auto t_type_ok = [&](uint32_t p_index) { return p_index < p_module->type_count; };
    // A handler's type must be of one of these two kinds, since ValidateHandler casts it to
    // ZVScriptHandlerType without looking at the kind again.
    auto t_handler_type_ok = [&](uint32_t p_index) {
        return t_type_ok(p_index) && (p_module->types[p_index]->kind == kZVScriptTypeKindHandler ||
                                      p_module->types[p_index]->kind == kZVScriptTypeKindForeignHandler);
    };
    for (uint32_t i = 0; i < p_module->imported_definition_count; i++)
        if (p_module->imported_definitions[i].module >= p_module->dependency_count)
            return false;
    for (uint32_t i = 0; i < p_module->exported_definition_count; i++)
        if (p_module->exported_definitions[i].index >= p_module->definition_count)
            return false;
    for (uint32_t i = 0; i < p_module->position_count; i++)
        if (p_module->positions[i].file >= p_module->source_file_count)
            return false;
    // Types that refer to other types may name only earlier ones: type 3 may use 0 to 2, and type
    // 0 none. This rules out cycles and lets BuildTypes finish in one forward pass, with the type
    // infos it needs already made.
    for (uint32_t i = 0; i < p_module->type_count; i++)
    {
        ZVScriptType *t_type = p_module->types[i];
        switch (t_type->kind)
        {
        case kZVScriptTypeKindDefined:
            // This index is into the definitions, not the types, so the rule about earlier types
            // cannot be tested here; BuildDefinedType does it once it knows which type the
            // definition names.
            if (reinterpret_cast<ZVScriptDefinedType *>(t_type)->index >= p_module->definition_count)
                return false;
            break;
        case kZVScriptTypeKindOptional:
            if (reinterpret_cast<ZVScriptOptionalType *>(t_type)->type >= i)
                return false;
            break;
        case kZVScriptTypeKindHandler:
        case kZVScriptTypeKindForeignHandler:
        {
            ZVScriptHandlerType *t_handler = reinterpret_cast<ZVScriptHandlerType *>(t_type);
            if (t_handler->return_type >= i)
                return false;
            for (uint32_t j = 0; j < t_handler->parameter_count; j++)
                if (t_handler->parameters[j].type >= i)
                    return false;
            break;
        }
        case kZVScriptTypeKindRecord:
        {
            ZVScriptRecordType *t_record = reinterpret_cast<ZVScriptRecordType *>(t_type);
            for (uint32_t j = 0; j < t_record->field_count; j++)
                if (t_record->fields[j].type >= i)
                    return false;
            break;
        }
        // Foreign types hold a string and no index, so there is nothing to check. A kind with no
        // case here is left to BuildTypes, where it fails.
        default:
            break;
        }
    }
    for (uint32_t i = 0; i < p_module->definition_count; i++)
    {
        ZVScriptDefinition *t_definition = p_module->definitions[i];
        switch (t_definition->kind)
        {
        case kZVScriptDefinitionKindExternal:
            // DeclaredKind and BuildDefinedType follow this index into the imports without testing
            // it.
            if (reinterpret_cast<ZVScriptExternalDefinition *>(t_definition)->index >=
                p_module->imported_definition_count)
                return false;
            break;
        case kZVScriptDefinitionKindType:
            if (!t_type_ok(reinterpret_cast<ZVScriptTypeDefinition *>(t_definition)->type))
                return false;
            break;
        case kZVScriptDefinitionKindConstant:
            if (reinterpret_cast<ZVScriptConstantDefinition *>(t_definition)->value >= p_module->value_count)
                return false;
            break;
        case kZVScriptDefinitionKindVariable:
            if (!t_type_ok(reinterpret_cast<ZVScriptVariableDefinition *>(t_definition)->type))
                return false;
            break;
        case kZVScriptDefinitionKindHandler:
        {
            // Only the type indexes are checked here. The address range and the code are left to
            // ValidateHandler, which runs after the types are built.
            ZVScriptHandlerDefinition *t_handler = reinterpret_cast<ZVScriptHandlerDefinition *>(t_definition);
            if (!t_handler_type_ok(t_handler->type))
                return false;
            for (uint32_t j = 0; j < t_handler->local_type_count; j++)
                if (!t_type_ok(t_handler->local_types[j]))
                    return false;
            break;
        }
        case kZVScriptDefinitionKindForeignHandler:
            if (!t_handler_type_ok(reinterpret_cast<ZVScriptForeignHandlerDefinition *>(t_definition)->type))
                return false;
            break;
        case kZVScriptDefinitionKindEvent:
            if (!t_handler_type_ok(reinterpret_cast<ZVScriptEventDefinition *>(t_definition)->type))
                return false;
            break;
        case kZVScriptDefinitionKindProperty:
        {
            // A property always has a getter; the setter may be absent.
            ZVScriptPropertyDefinition *t_property = reinterpret_cast<ZVScriptPropertyDefinition *>(t_definition);
            // Getter and setter count from 1: with 5 definitions the valid values are 1 to 5,
            // hence > where the other cases use >=. A setter of 0 passes as absent, a getter of 0
            // does not.
            if (t_property->getter == 0 || t_property->getter > p_module->definition_count ||
                t_property->setter > p_module->definition_count)
                return false;
            break;
        }
        case kZVScriptDefinitionKindGroup:
        {
            ZVScriptGroupDefinition *t_group = reinterpret_cast<ZVScriptGroupDefinition *>(t_definition);
            // Group members count from 0, unlike the getter and setter above.
            for (uint32_t j = 0; j < t_group->handler_count; j++)
                if (t_group->handlers[j] >= p_module->definition_count)
                    return false;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// Gives p_target a name through a named type info and hands the caller one reference to it in
// r_type. On failure the reference is released and r_type is left alone.
bool BindNamed(ZVNameRef p_name, ZVTypeInfoRef p_target, ZVTypeInfoRef &r_type)
{
    ZVTypeInfoRef t_named = nullptr;
    if (!ZVNamedTypeInfoCreate(p_name, t_named))
        return false;
    // A module read again after it was released binds the same name again.
    if (ZVNamedTypeInfoIsBound(t_named))
    {
        // The name already stands for this very type, so there is nothing to bind and the
        // reference just created is passed on.
        if (ZVNamedTypeInfoGetBoundTypeInfo(t_named) == p_target)
        {
            r_type = t_named;
            return true;
        }
        // The name is still bound to another type info, so that binding has to go before the new
        // one is made.
        ZVNamedTypeInfoUnbind(t_named);
    }
    if (!ZVNamedTypeInfoBind(t_named, p_target))
    {
        ZVValueRelease(t_named);
        return false;
    }
    r_type = t_named;
    return true;
}

// A defined type is either imported, in which case it shares the exporting module's type info, or
// local, in which case it wraps an earlier type of this module. p_type_index is the position of
// the type being built and is needed to enforce the order of types.
bool BuildDefinedType(ZVScriptModuleRef p_module, uint32_t p_type_index, ZVScriptDefinedType *p_type,
                      ZVTypeInfoRef &r_info)
{
    ZVScriptDefinition *t_definition = p_module->definitions[p_type->index];
    if (t_definition->kind == kZVScriptDefinitionKindExternal)
    {
        ZVScriptImportedDefinition &t_import =
            p_module->imported_definitions[reinterpret_cast<ZVScriptExternalDefinition *>(t_definition)->index];
        // Link has already compared the declared kind with the found one, but the declared kind
        // need not be a type: an import of a variable gets this far and is refused here.
        if (t_import.resolved_definition == nullptr ||
            t_import.resolved_definition->kind != kZVScriptDefinitionKindType)
            return Malformed(p_module);
        ZVScriptModuleRef t_module = t_import.resolved_module;
        uint32_t t_type = reinterpret_cast<ZVScriptTypeDefinition *>(t_import.resolved_definition)->type;
        // Link makes a dependency usable before the importing module builds its types, so the
        // exporter's type info is expected to exist by now.
        ZVTypeInfoRef t_info = t_module->types[t_type]->typeinfo;
        if (t_info == nullptr)
            return Malformed(p_module);
        // Both modules hold the type info from here on, and ZVScriptModuleDestroy releases it once
        // for each, so this module needs its own reference.
        r_info = ZVValueRetain(t_info);
        return true;
    }
    if (t_definition->kind != kZVScriptDefinitionKindType)
        return Malformed(p_module);
    uint32_t t_target_index = reinterpret_cast<ZVScriptTypeDefinition *>(t_definition)->type;
    // A type may use only the types before it.
    if (t_target_index >= p_type_index)
        return Malformed(p_module);
    ZVTypeInfoRef t_target = p_module->types[t_target_index]->typeinfo;
    // Looks for an export of this definition to take the public name from; the first match
    // decides. A type called T in module a.b becomes "a.b.T".
    for (uint32_t i = 0; i < p_module->exported_definition_count; i++)
    {
        if (p_module->exported_definitions[i].index != p_type->index)
            continue;
        ZVStringRef t_text = nullptr;
        if (!ZVStringFormat(t_text, "%@.%@", p_module->name, p_module->exported_definitions[i].name))
            return false;
        ZVNameRef t_name = nullptr;
        if (!ZVNameCreateAndRelease(t_text, t_name))
            return false;
        bool t_success;
        // A target that is itself an alias, a named type or an optional gets an alias; other
        // targets get a named type info bound to them.
        if (ZVTypeInfoIsAlias(t_target) || ZVTypeInfoIsNamed(t_target) || ZVTypeInfoIsOptional(t_target))
            t_success = ZVAliasTypeInfoCreate(t_name, t_target, r_info);
        else
            t_success = BindNamed(t_name, t_target, r_info);
        ZVValueRelease(t_name);
        return t_success;
    }
    // Reached when no export refers to the definition, so there is no public name to bind and the
    // type becomes an alias of its target.
    return ZVAliasTypeInfoCreate(ZVNAME(""), t_target, r_info);
}

// A binding takes one of three forms. A number, in a module that has builtins, picks a builtin by
// index. Other text without a colon names a function in the engine library that returns the type
// info. Text with a colon names a constructor function and the argument to pass it.
bool BuildForeignType(ZVScriptModuleRef p_module, ZVScriptForeignType *p_type, ZVTypeInfoRef &r_info)
{
    ZVStringRef t_binding = p_type->binding;
    // 0xFFFFFFFF stands for "no colon found".
    uint32_t t_colon = 0xFFFFFFFFu;
    uint32_t t_length = ZVStringGetLength(t_binding);
    char *t_text = nullptr;
    if (!ZVStringConvertToCString(t_binding, t_text))
        return false;
    // Stops at the first colon, so later ones stay in the argument: "a:b:c" is constructor "a"
    // with argument "b:c".
    for (uint32_t i = 0; t_text[i] != '\0'; i++)
        if (t_text[i] == ':')
        {
            t_colon = i;
            break;
        }
    bool t_success = false;
    uint32_t t_index = 0;
    if (t_colon == 0xFFFFFFFFu)
    {
        // Without builtins a number is not treated as an index and goes to the symbol lookup like
        // other text.
        if (p_module->builtins != nullptr && ReadsAsInteger(t_binding, t_index))
        {
            if (t_index >= p_module->builtin_count)
                t_success = ThrowNotUsable("%{name} not usable - unable to resolve foreign type '%{type}'",
                                           p_module, nullptr, nullptr, nullptr, nullptr, t_binding);
            else
            {
                // The builtin delivers its result through the first pointer. Clearing r_info
                // beforehand makes a builtin that sets nothing show up as a failure.
                r_info = nullptr;
                p_module->builtins[t_index](&r_info, nullptr);
                // The builtin's call gives no result to test, so success needs both a type info
                // and no pending error.
                t_success = r_info != nullptr && !ZVErrorIsPending();
                // An error raised by the builtin itself is kept; the general text is used only
                // when there is none.
                if (!t_success && !ZVErrorIsPending())
                    ThrowNotUsable("%{name} not usable - unable to resolve foreign type '%{type}'", p_module,
                                   nullptr, nullptr, nullptr, nullptr, t_binding);
            }
        }
        else
        {
            // Having no engine library is treated like a missing symbol, so both end in the same
            // message.
            void *t_symbol = ZVScriptGetEngineLibrary() != nullptr
                                 ? ZVSLibraryLookupSymbol(ZVScriptGetEngineLibrary(), t_binding)
                                 : nullptr;
            if (t_symbol == nullptr)
                t_success = ThrowNotUsable("%{name} not usable - unable to resolve foreign type '%{type}'",
                                           p_module, nullptr, nullptr, nullptr, nullptr, t_binding);
            else
            {
                // The function returns its type info directly, and the extra reference taken here
                // is the one the module later releases. The constructor form below fills r_info
                // itself and no reference is added.
                r_info = ZVValueRetain(reinterpret_cast<ZVTypeInfoRef (*)()>(t_symbol)());
                t_success = r_info != nullptr;
                if (!t_success && !ZVErrorIsPending())
                    Malformed(p_module);
            }
        }
    }
    else
    {
        ZVStringRef t_constructor = nullptr;
        ZVStringRef t_argument = nullptr;
        // For "Foo:bar" the colon is at 3: the constructor takes 3 characters from 0, and the
        // argument runs from 4 up to the length, 7. A colon at the very end gives an empty
        // argument.
        if (ZVStringCopySubstring(t_binding, ZVRangeMake(0, t_colon), t_constructor) &&
            ZVStringCopySubstring(t_binding, ZVRangeMakeFromBounds(t_colon + 1, t_length), t_argument))
        {
            void *t_symbol = ZVScriptGetEngineLibrary() != nullptr
                                 ? ZVSLibraryLookupSymbol(ZVScriptGetEngineLibrary(), t_constructor)
                                 : nullptr;
            if (t_symbol == nullptr)
                t_success =
                    ThrowNotUsable("%{name} not usable - unable to resolve foreign type constructor '%{type}'",
                                   p_module, nullptr, nullptr, nullptr, nullptr, t_constructor);
            else
                t_success = reinterpret_cast<bool (*)(ZVStringRef, ZVTypeInfoRef &)>(t_symbol)(t_argument, r_info);
        }
        // Both strings start as null and are released on this one path, whether or not the copies
        // succeeded.
        ZVValueRelease(t_constructor);
        ZVValueRelease(t_argument);
    }
    ZVMemoryDeallocate(t_text);
    return t_success;
}

// Builds the type info for handler and foreign handler types alike. The parameter and return types
// come earlier in the list, so their type infos are already there to be used.
bool BuildHandlerType(ZVScriptModuleRef p_module, ZVScriptHandlerType *p_type, ZVTypeInfoRef &r_info)
{
    ZVHandlerTypeFieldInfo *t_fields = nullptr;
    // The extra element keeps the request above zero for a handler without parameters. The count
    // passed on below remains the true one.
    if (!ZVMemoryNewArray(p_type->parameter_count + 1, t_fields))
        return false;
    for (uint32_t i = 0; i < p_type->parameter_count; i++)
    {
        t_fields[i].type = p_module->types[p_type->parameters[i].type]->typeinfo;
        switch (p_type->parameters[i].mode)
        {
        case 1:
            t_fields[i].mode = kZVHandlerTypeFieldModeOut;
            break;
        case 2:
            t_fields[i].mode = kZVHandlerTypeFieldModeInOut;
            break;
        case 3:
            t_fields[i].mode = kZVHandlerTypeFieldModeVariadic;
            break;
        // Mode 0 and numbers above 3 are both read as in.
        default:
            t_fields[i].mode = kZVHandlerTypeFieldModeIn;
            break;
        }
    }
    ZVTypeInfoRef t_return = p_module->types[p_type->return_type]->typeinfo;
    // The field array is temporary: it is deleted right after the call, whatever the result.
    bool t_success = p_type->kind == kZVScriptTypeKindForeignHandler
                         ? ZVForeignHandlerTypeInfoCreate(t_fields, int32_t(p_type->parameter_count), t_return, r_info)
                         : ZVHandlerTypeInfoCreate(t_fields, int32_t(p_type->parameter_count), t_return, r_info);
    ZVMemoryDeleteArray(t_fields);
    return t_success;
}

// Fills in typeinfo for the module's types from first to last. The order is essential, as
// optional, record and handler types read the type infos of lower indexes, which CheckRecord made
// sure they refer to.
bool BuildTypes(ZVScriptModuleRef p_module)
{
    for (uint32_t i = 0; i < p_module->type_count; i++)
    {
        ZVScriptType *t_type = p_module->types[i];
        // A type built during an earlier attempt that failed further on is kept, so linking can be
        // tried again without replacing or leaking it.
        if (t_type->typeinfo != nullptr)
            continue;
        ZVTypeInfoRef t_info = nullptr;
        bool t_success = false;
        switch (t_type->kind)
        {
        case kZVScriptTypeKindDefined:
            t_success = BuildDefinedType(p_module, i, reinterpret_cast<ZVScriptDefinedType *>(t_type), t_info);
            break;
        case kZVScriptTypeKindForeign:
            t_success = BuildForeignType(p_module, reinterpret_cast<ZVScriptForeignType *>(t_type), t_info);
            break;
        case kZVScriptTypeKindOptional:
            t_success = ZVOptionalTypeInfoCreate(
                p_module->types[reinterpret_cast<ZVScriptOptionalType *>(t_type)->type]->typeinfo, t_info);
            break;
        case kZVScriptTypeKindRecord:
        {
            ZVScriptRecordType *t_record = reinterpret_cast<ZVScriptRecordType *>(t_type);
            ZVRecordTypeFieldInfo *t_fields = nullptr;
            if (!ZVMemoryNewArray(t_record->field_count + 1, t_fields))
                return false;
            for (uint32_t j = 0; j < t_record->field_count; j++)
            {
                t_fields[j].name = t_record->fields[j].name;
                t_fields[j].type = p_module->types[t_record->fields[j].type]->typeinfo;
            }
            t_success = ZVRecordTypeInfoCreate(t_fields, int32_t(t_record->field_count), t_info);
            ZVMemoryDeleteArray(t_fields);
            break;
        }
        case kZVScriptTypeKindHandler:
        case kZVScriptTypeKindForeignHandler:
            t_success = BuildHandlerType(p_module, reinterpret_cast<ZVScriptHandlerType *>(t_type), t_info);
            break;
        // An unhandled kind leaves t_success false and is reported as malformed below.
        default:
            break;
        }
        if (!t_success)
        {
            // A failing step may or may not have left an error. Its own text is more exact, so the
            // malformed message only fills the gap.
            if (!ZVErrorIsPending())
                Malformed(p_module);
            return false;
        }
        // The module now owns this reference; ZVScriptModuleDestroy releases it.
        t_type->typeinfo = t_info;
    }
    return true;
}

// For an external definition this answers with the kind the import row declares, so code that uses
// an imported handler is checked like code that uses a local one. The caller must have checked
// p_definition against definition_count.
uint32_t DeclaredKind(ZVScriptModuleRef p_module, uint32_t p_definition)
{
    ZVScriptDefinition *t_definition = p_module->definitions[p_definition];
    if (t_definition->kind == kZVScriptDefinitionKindExternal)
        return p_module->imported_definitions[reinterpret_cast<ZVScriptExternalDefinition *>(t_definition)->index]
            .kind;
    return t_definition->kind;
}

// Walks the handler's code once to check operands and count registers, then twice more to check
// jump targets. Needs CheckRecord to have passed, because it uses p_handler->type unchecked. False
// means the code was not accepted; register_count is then not written.
bool ValidateHandler(ZVScriptModuleRef p_module, ZVScriptHandlerDefinition *p_handler)
{
    uint32_t t_start = p_handler->start_address;
    uint32_t t_finish = p_handler->finish_address;
    // The range must lie inside the code and hold at least one byte.
    if (t_start >= t_finish || t_finish > p_module->bytecode_count)
        return false;
    ZVScriptHandlerType *t_type = reinterpret_cast<ZVScriptHandlerType *>(p_module->types[p_handler->type]);
    // Parameters and locals give the starting number of registers. The sum is 64 bits wide so that
    // two large counts from the file cannot wrap round to a small one.
    uint64_t t_registers = uint64_t(t_type->parameter_count) + p_handler->local_type_count;
    uint32_t t_operands[kZVScriptMaxOperands];
    uint32_t t_address = t_start;
    uint8_t t_opcode = 0;
    // Besides checking an operand, this raises the register count to cover it. With 2 parameters
    // and 1 local the count starts at 3, and an operand of 5 raises it to 6.
    auto t_register = [&](uint32_t p_operand) {
        if (p_operand == 0xFFFFFFFFu)
            return false;
        if (uint64_t(p_operand) + 1 > t_registers)
            t_registers = uint64_t(p_operand) + 1;
        return true;
    };
    // Accepts a definition whose kind lies between p_low and p_high, or equals p_also for a kind
    // outside that run. Callers with no such extra kind repeat one of the bounds. The ranges
    // depend on the order of the kind values.
    auto t_definition = [&](uint32_t p_operand, uint32_t p_low, uint32_t p_high, uint32_t p_also) {
        if (p_operand >= p_module->definition_count)
            return false;
        uint32_t t_kind = DeclaredKind(p_module, p_operand);
        return (t_kind >= p_low && t_kind <= p_high) || t_kind == p_also;
    };
    while (t_address < t_finish)
    {
        // Jumps are measured from the first byte of their own operation, and decoding moves
        // t_address past it, so the start has to be saved first.
        uint32_t t_op_address = t_address;
        uint32_t t_count = 0;
        // t_finish is handed over as the limit, so that an operation belongs wholly to this
        // handler's range.
        if (!ZVScriptDecodeOperation(p_module->bytecode, t_finish, t_address, t_opcode, t_operands, t_count))
            return false;
        // A jump target lies inside the handler; it must also be the first byte of an operation, which is
        // checked after the walk below.
        auto t_target = [&](uint32_t p_operand) {
            // Signed 64-bit arithmetic keeps a backward jump from wrapping. In a handler from 10
            // to 40, an operation at 20 with offset -8 reaches 12 and passes; offset -11 reaches 9
            // and fails.
            int64_t t_to = int64_t(t_op_address) + ZVScriptDecodeJumpOffset(p_operand);
            return t_to >= int64_t(t_start) && t_to < int64_t(t_finish);
        };
        bool t_ok = true;
        switch (t_opcode)
        {
        case kZVScriptOpcodeJump:
            // In these cases the count is tested first, so that an operand is read only if this
            // operation supplied it.
            t_ok = t_count == 1 && t_target(t_operands[0]);
            break;
        case kZVScriptOpcodeJumpIfFalse:
        case kZVScriptOpcodeJumpIfTrue:
            t_ok = t_count == 2 && t_register(t_operands[0]) && t_target(t_operands[1]);
            break;
        case kZVScriptOpcodeAssignConstant:
            t_ok = t_count == 2 && t_register(t_operands[0]) && t_operands[1] < p_module->value_count;
            break;
        case kZVScriptOpcodeAssign:
            t_ok = t_count == 2 && t_register(t_operands[0]) && t_register(t_operands[1]);
            break;
        case kZVScriptOpcodeReturn:
            t_ok = t_count <= 1 && (t_count == 0 || t_register(t_operands[0]));
            break;
        case kZVScriptOpcodeInvoke:
            // Operand 0 is a definition: a handler, a foreign handler or, through the extra kind,
            // a group. The remaining operands are registers, and there must be at least one.
            t_ok = t_count >= 2 && t_definition(t_operands[0], kZVScriptDefinitionKindHandler,
                                                kZVScriptDefinitionKindForeignHandler,
                                                kZVScriptDefinitionKindGroup);
            for (uint32_t i = 1; t_ok && i < t_count; i++)
                t_ok = t_register(t_operands[i]);
            break;
        case kZVScriptOpcodeInvokeIndirect:
            // Here operand 0 is a register too, so the loop starts at 0 instead of 1.
            t_ok = t_count >= 2;
            for (uint32_t i = 0; t_ok && i < t_count; i++)
                t_ok = t_register(t_operands[i]);
            break;
        case kZVScriptOpcodeFetch:
            // The range from constant to foreign handler takes in the kinds between them, variable
            // and handler, so all four can be fetched. The last argument adds nothing new.
            t_ok = t_count == 2 && t_register(t_operands[0]) &&
                   t_definition(t_operands[1], kZVScriptDefinitionKindConstant,
                                kZVScriptDefinitionKindForeignHandler, kZVScriptDefinitionKindConstant);
            break;
        case kZVScriptOpcodeStore:
            // Fetch takes several kinds, but a store accepts a variable alone, which is why all
            // three kinds are the same.
            t_ok = t_count == 2 && t_register(t_operands[0]) &&
                   t_definition(t_operands[1], kZVScriptDefinitionKindVariable, kZVScriptDefinitionKindVariable,
                                kZVScriptDefinitionKindVariable);
            break;
        case kZVScriptOpcodeAssignList:
            t_ok = t_count >= 1;
            for (uint32_t i = 0; t_ok && i < t_count; i++)
                t_ok = t_register(t_operands[i]);
            break;
        case kZVScriptOpcodeAssignArray:
            // The count must be odd: one register followed by whole pairs, so 1, 3 or 5 operands
            // pass and 4 do not.
            t_ok = t_count >= 1 && (t_count & 1) == 1;
            for (uint32_t i = 0; t_ok && i < t_count; i++)
                t_ok = t_register(t_operands[i]);
            break;
        case kZVScriptOpcodeReset:
            // No operands at all is accepted here, since t_ok starts out true and the loop does
            // not run.
            for (uint32_t i = 0; t_ok && i < t_count; i++)
                t_ok = t_register(t_operands[i]);
            break;
        default:
            t_ok = false;
            break;
        }
        if (!t_ok)
            return false;
    }
    // The last operation must end exactly at the finish and be a return, so that running straight
    // on cannot leave the handler. t_opcode has been set by then, because the range was found not
    // to be empty.
    if (t_address != t_finish || t_opcode != kZVScriptOpcodeReturn)
        return false;
    // The second walk: every jump lands on the first byte of an operation. Operation starts are marked in
    // a bitmap over the handler's range.
    uint32_t t_size = t_finish - t_start;
    // One bit for each byte of the range, rounded up: 17 bytes of code need 3 bytes of bitmap. The
    // marks are added with |=, so this depends on ZVMemoryNewArray handing out zeroed memory.
    uint8_t *t_starts = nullptr;
    if (!ZVMemoryNewArray((t_size + 7) / 8, t_starts))
        return false;
    bool t_valid = true;
    // Pass 0 marks where operations start and pass 1 tests the jumps. They cannot be merged, since
    // a forward jump points at an operation that has not been marked yet.
    for (int t_pass = 0; t_pass < 2 && t_valid; t_pass++)
    {
        t_address = t_start;
        while (t_address < t_finish)
        {
            uint32_t t_op_address = t_address;
            uint32_t t_count = 0;
            // The result needs no test: the walk above decoded these same bytes successfully.
            ZVScriptDecodeOperation(p_module->bytecode, t_finish, t_address, t_opcode, t_operands, t_count);
            uint32_t t_bit = t_op_address - t_start;
            if (t_pass == 0)
            {
                t_starts[t_bit / 8] |= uint8_t(1u << (t_bit % 8));
                continue;
            }
            // Relies on the jump opcodes having the lowest values, with kZVScriptOpcodeJumpIfTrue
            // as the highest of them. An opcode added below it would have its last operand taken
            // for a jump.
            if (t_opcode > kZVScriptOpcodeJumpIfTrue)
                continue;
            // The offset is the last operand in all three jumps: operand 0 of a plain jump,
            // operand 1 of the conditional ones. With a start of 100, an operation at 112 and
            // offset -6, the target is 106, which is bit 6 of the first bitmap byte. The earlier
            // range test keeps this from going below zero.
            uint32_t t_to = uint32_t(int64_t(t_op_address) + ZVScriptDecodeJumpOffset(t_operands[t_count - 1])) -
                            t_start;
            if ((t_starts[t_to / 8] & (1u << (t_to % 8))) == 0)
            {
                t_valid = false;
                break;
            }
        }
    }
    ZVMemoryDeleteArray(t_starts);
    // The limit can be tested only after the walk, as operands may have raised the count beyond
    // parameters and locals.
    if (!t_valid || t_registers > kZVScriptMaxRegisters)
        return false;
    p_handler->register_count = uint32_t(t_registers);
    return true;
}

// Numbers the variables and checks the handlers in one pass. Variables get slots in definition
// order, so for variable, handler, variable the slots are 0 and 1 and variable_count becomes 2.
bool Validate(ZVScriptModuleRef p_module)
{
    uint32_t t_slot = 0;
    for (uint32_t i = 0; i < p_module->definition_count; i++)
    {
        ZVScriptDefinition *t_definition = p_module->definitions[i];
        if (t_definition->kind == kZVScriptDefinitionKindVariable)
            reinterpret_cast<ZVScriptVariableDefinition *>(t_definition)->slot_index = t_slot++;
        else if (t_definition->kind == kZVScriptDefinitionKindHandler &&
                 !ValidateHandler(p_module, reinterpret_cast<ZVScriptHandlerDefinition *>(t_definition)))
            return false;
    }
    p_module->variable_count = t_slot;
    return true;
}

// Carries out the linking steps in the order they depend on each other. A failure can leave part
// of the work done; resolved imports, instances and type infos are kept, and a later attempt goes
// over them again or skips them.
bool Link(ZVScriptModuleRef p_module)
{
    // Comes first because the steps below use indexes from the record without testing them.
    if (!CheckRecord(p_module))
        return Malformed(p_module);
    for (uint32_t d = 0; d < p_module->dependency_count; d++)
    {
        ZVScriptDependency &t_dependency = p_module->dependencies[d];
        ZVScriptModuleRef t_module = nullptr;
        if (!ZVScriptLookupModule(t_dependency.name, t_module))
            return ThrowNotUsable("%{name} not usable - dependent module not found %{dependency}", p_module,
                                  t_dependency.name, nullptr, nullptr, nullptr, nullptr);
        if (t_module->module_kind == kZVScriptModuleKindWidget)
            return ThrowNotUsable("%{name} not usable - depends on widget module %{dependency}", p_module,
                                  t_dependency.name, nullptr, nullptr, nullptr, nullptr);
        // Links the dependency, and through it its own dependencies, before anything is taken from
        // it. BuildDefinedType needs its type infos. An error from further down is passed on as it
        // is.
        if (!ZVScriptEnsureModuleIsUsable(t_module))
            return false;
        for (uint32_t i = 0; i < p_module->imported_definition_count; i++)
        {
            ZVScriptImportedDefinition &t_import = p_module->imported_definitions[i];
            // The imports of all dependencies share one list, so it is gone through once per
            // dependency and the rows of the others are skipped.
            if (t_import.module != d)
                continue;
            ZVScriptModuleRef t_found_module = t_module;
            ZVScriptDefinition *t_found = ZVScriptLookupDefinition(t_module, t_import.name, 0xFFFFFFFFu);
            if (t_found == nullptr)
                return ThrowNotUsable("%{name} not usable - %{dependency}.%{definition} not found", p_module,
                                      t_dependency.name, t_import.name, nullptr, nullptr, nullptr);
            // Both variables are handed over, and whatever they hold afterwards is what gets
            // checked and recorded. t_module is kept apart, as the instance below is made from the
            // dependency itself.
            ZVScriptResolveDefinition(t_found_module, t_found);
            // An import declared as a handler may turn out to be a foreign handler, as both are
            // invoked by the same operation. The reverse is refused: an import declared as a
            // foreign handler must find one.
            bool t_kind_ok = t_found->kind == t_import.kind ||
                             (t_import.kind == kZVScriptDefinitionKindHandler &&
                              t_found->kind == kZVScriptDefinitionKindForeignHandler);
            if (!t_kind_ok)
                return ThrowNotUsable(
                    "%{name} not usable - %{dependency}.%{definition} expected to be %{expected}, but is %{actual}",
                    p_module, t_dependency.name, t_import.name, ZVSTR(KindName(t_import.kind)),
                    ZVSTR(KindName(t_found->kind)), nullptr);
            t_import.resolved_module = t_found_module;
            t_import.resolved_definition = t_found;
        }
        // An instance left from an earlier attempt is used again. The dependency owns it until
        // ZVScriptModuleDestroy releases it.
        if (t_dependency.instance == nullptr)
        {
            ZVScriptInstanceRef t_instance = nullptr;
            if (!ZVScriptCreateInstanceOfModule(t_module, t_instance))
            {
                if (!ZVErrorIsPending())
                    Malformed(p_module);
                return false;
            }
            t_dependency.instance = t_instance;
        }
    }
    // Runs once the dependencies have their instances and before any type is built. It runs again
    // if a later step fails and linking is tried anew.
    if (p_module->initializer != nullptr && !p_module->initializer())
        return false;
    // Has to follow the loop above, since imported types are read through resolved_definition.
    if (!BuildTypes(p_module))
        return false;
    if (!Validate(p_module))
        return Malformed(p_module);
    return true;
}

} // namespace

// Only reports the state and never starts linking, so it is false both for a module not linked yet
// and for one whose linking failed.
bool ZVScriptIsModuleUsable(ZVScriptModuleRef p_module)
{
    return (p_module->flags & kZVScriptModuleFlagUsable) != 0;
}

// The way into linking, used from outside and by Link for each dependency. A module already usable
// returns at once, so calling it repeatedly is cheap.
bool ZVScriptEnsureModuleIsUsable(ZVScriptModuleRef p_module)
{
    if ((p_module->flags & kZVScriptModuleFlagUsable) != 0)
        return true;
    // Meeting a module whose linking is still under way means the dependencies form a circle. If A
    // needs B and B needs A, linking A starts B, which asks for A again and fails here, and both
    // attempts fail.
    if ((p_module->flags & kZVScriptModuleFlagInProgress) != 0)
        return ZVErrorThrowGeneric(ZVSTR("cyclic module dependency"));
    p_module->flags |= kZVScriptModuleFlagInProgress;
    bool t_success = Link(p_module);
    // Cleared on failure as well; otherwise the next attempt would be reported as a cyclic
    // dependency instead of being tried.
    p_module->flags &= ~kZVScriptModuleFlagInProgress;
    if (t_success)
        p_module->flags |= kZVScriptModuleFlagUsable;
    return t_success;
}
