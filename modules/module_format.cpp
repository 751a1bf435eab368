// The compiled module record as the serialiser's schema: the rows run in the file's field order.
#include <cstddef>

#include "modules/script_private.h"

namespace
{

// A row for a single value: its kind, its name, where it sits in the struct, and 0 for the count
// offset because there is nothing to count. The offset follows the struct, so moving a member
// there leaves the file format alone, while swapping two rows changes it for ZVScriptReadModule
// and ZVScriptWriteModule alike. The kind has to match the member's C type, since a row carries
// nothing else to tell its width.
#define QV_ROW(kind, name, type, field) {kind, name, uint32_t(offsetof(type, field)), 0, {nullptr}}
// A row for a counted array. The second offset points at the member holding the number of
// elements, so pointer and count belong to one row and the count gets no row of its own; bytecode,
// for example, goes with bytecode_count. Record and variant arrays are written out by hand below
// because they must also fill the union at the end of the row.
#define QV_ARRAY(kind, name, type, field, count)                                                             \
    {kind, name, uint32_t(offsetof(type, field)), uint32_t(offsetof(type, count)), {nullptr}}
// Ends a field table. The descriptors hold no number of rows, so a table without this entry would
// be read past its end.
#define QV_END {kZVPickleFieldKindNone, nullptr, 0, 0, {nullptr}}

// The instance member has no row: it is run-time state that Link fills and ZVScriptModuleDestroy
// clears.
const ZVPickleField kDependencyFields[] = {
    QV_ROW(kZVPickleFieldKindNameRef, "name", ZVScriptDependency, name),
    QV_ROW(kZVPickleFieldKindUInt32, "version", ZVScriptDependency, version),
    QV_END,
};
const ZVPickleDescriptor kDependency = {sizeof(ZVScriptDependency), kDependencyFields};

// The index counts from 0 into the module's definitions; CheckRecord turns down one that is out of
// range.
const ZVPickleField kExportFields[] = {
    QV_ROW(kZVPickleFieldKindNameRef, "name", ZVScriptExportedDefinition, name),
    QV_ROW(kZVPickleFieldKindUInt32, "index", ZVScriptExportedDefinition, index),
    QV_END,
};
const ZVPickleDescriptor kExport = {sizeof(ZVScriptExportedDefinition), kExportFields};

// The module value is an index into the dependencies, and kind is what the importing side expects,
// which Link compares with the definition it finds. resolved_module and resolved_definition have
// no rows because Link works them out.
const ZVPickleField kImportFields[] = {
    QV_ROW(kZVPickleFieldKindUInt32, "module", ZVScriptImportedDefinition, module),
    QV_ROW(kZVPickleFieldKindUInt32, "kind", ZVScriptImportedDefinition, kind),
    QV_ROW(kZVPickleFieldKindNameRef, "name", ZVScriptImportedDefinition, name),
    QV_END,
};
const ZVPickleDescriptor kImport = {sizeof(ZVScriptImportedDefinition), kImportFields};

// The file value is an index into source_files, which CheckRecord tests once the whole record has
// been read, so it does not matter that the module table lists source_files first.
const ZVPickleField kPositionFields[] = {
    QV_ROW(kZVPickleFieldKindUInt32, "address", ZVScriptPosition, address),
    QV_ROW(kZVPickleFieldKindUInt32, "file", ZVScriptPosition, file),
    QV_ROW(kZVPickleFieldKindUInt32, "line", ZVScriptPosition, line),
    QV_END,
};
const ZVPickleDescriptor kPosition = {sizeof(ZVScriptPosition), kPositionFields};

// Types.
const ZVPickleField kDefinedTypeFields[] = {
    QV_ROW(kZVPickleFieldKindUInt32, "index", ZVScriptDefinedType, index),
    QV_END,
};
const ZVPickleDescriptor kDefinedType = {sizeof(ZVScriptDefinedType), kDefinedTypeFields};
// The binding is kept as plain text here and taken apart in BuildForeignType, so a new form of
// binding needs no change to this table.
const ZVPickleField kForeignTypeFields[] = {
    QV_ROW(kZVPickleFieldKindStringRef, "binding", ZVScriptForeignType, binding),
    QV_END,
};
const ZVPickleDescriptor kForeignType = {sizeof(ZVScriptForeignType), kForeignTypeFields};
// The value is an index into the module's types and must be lower than the index of the optional
// type itself; CheckRecord holds it to that.
const ZVPickleField kOptionalTypeFields[] = {
    QV_ROW(kZVPickleFieldKindUInt32, "type", ZVScriptOptionalType, type),
    QV_END,
};
const ZVPickleDescriptor kOptionalType = {sizeof(ZVScriptOptionalType), kOptionalTypeFields};
// The mode is a bare number at this level. BuildHandlerType maps 1 to out, 2 to in-out, 3 to
// variadic and the rest to in.
const ZVPickleField kParameterFields[] = {
    QV_ROW(kZVPickleFieldKindUInt32, "mode", ZVScriptHandlerTypeParameter, mode),
    QV_ROW(kZVPickleFieldKindUInt32, "type", ZVScriptHandlerTypeParameter, type),
    QV_END,
};
const ZVPickleDescriptor kParameter = {sizeof(ZVScriptHandlerTypeParameter), kParameterFields};
// Names have a count apart from parameter_count, so the two arrays can differ in length: a loop
// over the names must use parameter_name_count. The nested record array names its element layout
// through the union's record member.
const ZVPickleField kHandlerTypeFields[] = {
    {kZVPickleFieldKindRecordArray, "parameters", uint32_t(offsetof(ZVScriptHandlerType, parameters)),
     uint32_t(offsetof(ZVScriptHandlerType, parameter_count)), {.record = &kParameter}},
    QV_ROW(kZVPickleFieldKindUInt32, "return_type", ZVScriptHandlerType, return_type),
    QV_ARRAY(kZVPickleFieldKindNameRefArray, "parameter_names", ZVScriptHandlerType, parameter_names,
             parameter_name_count),
    QV_END,
};
const ZVPickleDescriptor kHandlerType = {sizeof(ZVScriptHandlerType), kHandlerTypeFields};
const ZVPickleField kRecordFieldFields[] = {
    QV_ROW(kZVPickleFieldKindNameRef, "name", ZVScriptRecordTypeField, name),
    QV_ROW(kZVPickleFieldKindUInt32, "type", ZVScriptRecordTypeField, type),
    QV_END,
};
const ZVPickleDescriptor kRecordField = {sizeof(ZVScriptRecordTypeField), kRecordFieldFields};
const ZVPickleField kRecordTypeFields[] = {
    {kZVPickleFieldKindRecordArray, "fields", uint32_t(offsetof(ZVScriptRecordType, fields)),
     uint32_t(offsetof(ZVScriptRecordType, field_count)), {.record = &kRecordField}},
    QV_END,
};
const ZVPickleDescriptor kRecordType = {sizeof(ZVScriptRecordType), kRecordTypeFields};

// The kind stored with a type selects the layout that follows it. Handler and foreign handler
// types share one layout, and BuildHandlerType tells them apart later by their kind. A new kind
// needs an entry here before the end tag as well as cases in CheckRecord and BuildTypes.
const ZVPickleVariant kTypeVariants[] = {
    {kZVScriptTypeKindDefined, &kDefinedType},
    {kZVScriptTypeKindForeign, &kForeignType},
    {kZVScriptTypeKindOptional, &kOptionalType},
    {kZVScriptTypeKindHandler, &kHandlerType},
    {kZVScriptTypeKindRecord, &kRecordType},
    {kZVScriptTypeKindForeignHandler, &kHandlerType},
    {kZVPickleVariantTagEnd, nullptr},
};
// The offset says where the kind is kept in the leading part the type structs share; the casts in
// CheckRecord and BuildTypes depend on that kind matching the layout chosen here.
const ZVPickleVariantDescriptor kTypeVariant = {uint32_t(offsetof(ZVScriptType, kind)), kTypeVariants};

// Definitions.
const ZVPickleField kExternalFields[] = {
    QV_ROW(kZVPickleFieldKindUInt32, "index", ZVScriptExternalDefinition, index),
    QV_END,
};
const ZVPickleDescriptor kExternal = {sizeof(ZVScriptExternalDefinition), kExternalFields};
const ZVPickleField kTypeDefinitionFields[] = {
    QV_ROW(kZVPickleFieldKindUInt32, "type", ZVScriptTypeDefinition, type),
    QV_END,
};
const ZVPickleDescriptor kTypeDefinition = {sizeof(ZVScriptTypeDefinition), kTypeDefinitionFields};
// The value is an index into the module's values array, not the constant itself, so several
// constants can share one entry.
const ZVPickleField kConstantFields[] = {
    QV_ROW(kZVPickleFieldKindUInt32, "value", ZVScriptConstantDefinition, value),
    QV_END,
};
const ZVPickleDescriptor kConstant = {sizeof(ZVScriptConstantDefinition), kConstantFields};
// slot_index has no row: Validate numbers the variables afresh when the module is linked.
const ZVPickleField kVariableFields[] = {
    QV_ROW(kZVPickleFieldKindUInt32, "type", ZVScriptVariableDefinition, type),
    QV_END,
};
const ZVPickleDescriptor kVariable = {sizeof(ZVScriptVariableDefinition), kVariableFields};
// The addresses are byte offsets into the module's bytecode, with finish_address just past the
// last byte. register_count is not in the file; ValidateHandler derives it from the parameters,
// the local types and the operands in the code.
const ZVPickleField kHandlerFields[] = {
    QV_ROW(kZVPickleFieldKindUInt32, "type", ZVScriptHandlerDefinition, type),
    QV_ARRAY(kZVPickleFieldKindUInt32Array, "local_types", ZVScriptHandlerDefinition, local_types,
             local_type_count),
    QV_ARRAY(kZVPickleFieldKindNameRefArray, "local_names", ZVScriptHandlerDefinition, local_names,
             local_name_count),
    QV_ROW(kZVPickleFieldKindUInt32, "start_address", ZVScriptHandlerDefinition, start_address),
    QV_ROW(kZVPickleFieldKindUInt32, "finish_address", ZVScriptHandlerDefinition, finish_address),
    QV_ROW(kZVPickleFieldKindUInt32, "attributes", ZVScriptHandlerDefinition, attributes),
    QV_END,
};
const ZVPickleDescriptor kHandler = {sizeof(ZVScriptHandlerDefinition), kHandlerFields};
// A foreign handler has a type and a binding but no code range, so ValidateHandler is not run for
// it.
const ZVPickleField kForeignHandlerFields[] = {
    QV_ROW(kZVPickleFieldKindUInt32, "type", ZVScriptForeignHandlerDefinition, type),
    QV_ROW(kZVPickleFieldKindStringRef, "binding", ZVScriptForeignHandlerDefinition, binding),
    QV_END,
};
const ZVPickleDescriptor kForeignHandler = {sizeof(ZVScriptForeignHandlerDefinition), kForeignHandlerFields};
// Unlike the other definition indexes, these count from 1, which leaves 0 free for an absent
// setter.
const ZVPickleField kPropertyFields[] = {
    QV_ROW(kZVPickleFieldKindUInt32, "getter", ZVScriptPropertyDefinition, getter),
    QV_ROW(kZVPickleFieldKindUInt32, "setter", ZVScriptPropertyDefinition, setter),
    QV_END,
};
const ZVPickleDescriptor kProperty = {sizeof(ZVScriptPropertyDefinition), kPropertyFields};
const ZVPickleField kEventFields[] = {
    QV_ROW(kZVPickleFieldKindUInt32, "type", ZVScriptEventDefinition, type),
    QV_END,
};
const ZVPickleDescriptor kEvent = {sizeof(ZVScriptEventDefinition), kEventFields};
const ZVPickleField kMethodFields[] = {
    QV_ROW(kZVPickleFieldKindUInt32, "handler", ZVScriptSyntaxMethod, handler),
    QV_ARRAY(kZVPickleFieldKindUInt32Array, "arguments", ZVScriptSyntaxMethod, arguments, argument_count),
    QV_END,
};
const ZVPickleDescriptor kMethod = {sizeof(ZVScriptSyntaxMethod), kMethodFields};
// Arrays nest here: a syntax definition holds counted methods, and each method holds its own
// counted arguments.
const ZVPickleField kSyntaxFields[] = {
    QV_ROW(kZVPickleFieldKindUInt32, "variable_count", ZVScriptSyntaxDefinition, variable_count),
    {kZVPickleFieldKindRecordArray, "methods", uint32_t(offsetof(ZVScriptSyntaxDefinition, methods)),
     uint32_t(offsetof(ZVScriptSyntaxDefinition, method_count)), {.record = &kMethod}},
    QV_END,
};
const ZVPickleDescriptor kSyntax = {sizeof(ZVScriptSyntaxDefinition), kSyntaxFields};
const ZVPickleField kGroupFields[] = {
    QV_ARRAY(kZVPickleFieldKindUInt32Array, "handlers", ZVScriptGroupDefinition, handlers, handler_count),
    QV_END,
};
const ZVPickleDescriptor kGroup = {sizeof(ZVScriptGroupDefinition), kGroupFields};

// As with types, the stored kind selects the layout. The same kind later decides the casts in
// CheckRecord and which cleanup ZVScriptModuleDestroy runs, so an entry must pair a kind with the
// struct those casts use.
const ZVPickleVariant kDefinitionVariants[] = {
    {kZVScriptDefinitionKindExternal, &kExternal},
    {kZVScriptDefinitionKindType, &kTypeDefinition},
    {kZVScriptDefinitionKindConstant, &kConstant},
    {kZVScriptDefinitionKindVariable, &kVariable},
    {kZVScriptDefinitionKindHandler, &kHandler},
    {kZVScriptDefinitionKindForeignHandler, &kForeignHandler},
    {kZVScriptDefinitionKindProperty, &kProperty},
    {kZVScriptDefinitionKindEvent, &kEvent},
    {kZVScriptDefinitionKindSyntax, &kSyntax},
    {kZVScriptDefinitionKindGroup, &kGroup},
    {kZVPickleVariantTagEnd, nullptr},
};
const ZVPickleVariantDescriptor kDefinitionVariant = {uint32_t(offsetof(ZVScriptDefinition, kind)),
                                                      kDefinitionVariants};

// The root of the schema. Types and definitions are variant arrays because their elements differ
// in size and are reached through pointers, while dependencies, exports, imports and positions are
// structs lying side by side. Members such as flags, next, builtins and variable_count have no
// rows since they describe the loaded module, not the file.
const ZVPickleField kModuleFields[] = {
    QV_ROW(kZVPickleFieldKindUInt32, "module_kind", __ZVScriptModule, module_kind),
    QV_ROW(kZVPickleFieldKindNameRef, "name", __ZVScriptModule, name),
    {kZVPickleFieldKindRecordArray, "dependencies", uint32_t(offsetof(__ZVScriptModule, dependencies)),
     uint32_t(offsetof(__ZVScriptModule, dependency_count)), {.record = &kDependency}},
    QV_ARRAY(kZVPickleFieldKindValueRefArray, "values", __ZVScriptModule, values, value_count),
    {kZVPickleFieldKindVariantArray, "types", uint32_t(offsetof(__ZVScriptModule, types)),
     uint32_t(offsetof(__ZVScriptModule, type_count)), {.variant = &kTypeVariant}},
    {kZVPickleFieldKindRecordArray, "exported_definitions",
     uint32_t(offsetof(__ZVScriptModule, exported_definitions)),
     uint32_t(offsetof(__ZVScriptModule, exported_definition_count)), {.record = &kExport}},
    {kZVPickleFieldKindRecordArray, "imported_definitions",
     uint32_t(offsetof(__ZVScriptModule, imported_definitions)),
     uint32_t(offsetof(__ZVScriptModule, imported_definition_count)), {.record = &kImport}},
    {kZVPickleFieldKindVariantArray, "definitions", uint32_t(offsetof(__ZVScriptModule, definitions)),
     uint32_t(offsetof(__ZVScriptModule, definition_count)), {.variant = &kDefinitionVariant}},
    QV_ARRAY(kZVPickleFieldKindBytes, "bytecode", __ZVScriptModule, bytecode, bytecode_count),
    QV_ARRAY(kZVPickleFieldKindNameRefArray, "definition_names", __ZVScriptModule, definition_names,
             definition_name_count),
    QV_ARRAY(kZVPickleFieldKindNameRefArray, "source_files", __ZVScriptModule, source_files, source_file_count),
    {kZVPickleFieldKindRecordArray, "positions", uint32_t(offsetof(__ZVScriptModule, positions)),
     uint32_t(offsetof(__ZVScriptModule, position_count)), {.record = &kPosition}},
    QV_END,
};

} // namespace

// Reading starts at module_kind: the descriptor's offsets are from the module object itself.
const ZVPickleDescriptor kZVScriptModuleDescriptor = {sizeof(__ZVScriptModule), kModuleFields};
