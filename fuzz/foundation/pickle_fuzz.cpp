// The pickle reader on arbitrary bytes, over a descriptor that uses every field kind and nests records in
// themselves, through a stream that tells how much is left and one that cannot. A read must either succeed
// or fail with an error pending and the record released; what it read must write again and, written, read
// back. Leaks are the sanitizer's to find.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/error.h"
#include "foundation/foundation.h"
#include "foundation/memory.h"
#include "foundation/pickle.h"
#include "foundation/stream.h"
#include "tests/foundation/blind_stream.h"

// Drives the pickle code through read, write, read back and release, and aborts whenever a promise
// is broken. Node and Tagged are plain structs that the descriptor tables map by offsetof, so a
// new field needs a table entry, and one that owns memory also needs a test in IsReleased. kNode
// reaches itself directly through children and again through the nodes of a variant, which lets a
// short input build nested records. The copy read back has only to load; its contents are not
// compared.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!ZVFoundationInitialize())
        abort();
    return 0;
}

namespace
{
// Each array is a pointer with its own count, and its table entry carries the offsets of both. A
// Node must start zeroed, because the release check treats null pointers and zero counts as
// holding nothing.
struct Node
{
    uint8_t byte;
    uint32_t number;
    uint32_t kind;
    ZVValueRef value;
    ZVStringRef string;
    ZVNameRef name;
    ZVTypeInfoRef type;
    uint8_t *bytes;
    uint32_t byte_count;
    uint32_t *integers;
    uint32_t integer_count;
    ZVValueRef *values;
    uint32_t value_count;
    ZVNameRef *names;
    uint32_t name_count;
    ZVTypeInfoRef *types;
    uint32_t type_count;
    Node *children;
    uint32_t child_count;
    void **variants;
    uint32_t variant_count;
};

// The record behind a variants pointer. No field entry covers tag: kVariants gives its offset, and
// its value selects the descriptor for the rest.
struct Tagged
{
    uint32_t tag;
    ZVValueRef value;
    Node *nodes;
    uint32_t node_count;
};

// The descriptors refer to one another in a ring (kNode to kVariants to kTagged to kNode), so two
// are declared ahead; without extern, a const object would need its initialiser here.
extern const ZVPickleDescriptor kNode;
extern const ZVPickleVariantDescriptor kVariants;

const ZVPickleField kTaggedFields[] = {
    {kZVPickleFieldKindValueRef, "value", offsetof(Tagged, value), 0, {}},
    {kZVPickleFieldKindRecordArray, "nodes", offsetof(Tagged, nodes), offsetof(Tagged, node_count), {.record = &kNode}},
    {kZVPickleFieldKindNone, nullptr, 0, 0, {}},
};
const ZVPickleDescriptor kTagged = {sizeof(Tagged), kTaggedFields};
const ZVPickleField kNoFields[] = {{kZVPickleFieldKindNone, nullptr, 0, 0, {}}};
// Has the size of Tagged but no fields, so a variant of this kind carries nothing beyond its tag.
const ZVPickleDescriptor kEmpty = {sizeof(Tagged), kNoFields};

// The tags leave gaps at 1, 2 and 4, and 5 is listed without a descriptor, so input can name a
// full record, an empty one, a null entry or a tag that is absent.
const ZVPickleVariant kVariantTable[] = {
    {0, &kTagged}, {3, &kEmpty}, {5, nullptr}, {kZVPickleVariantTagEnd, nullptr}};
const ZVPickleVariantDescriptor kVariants = {offsetof(Tagged, tag), kVariantTable};

const ZVPickleField kNodeFields[] = {
    {kZVPickleFieldKindByte, "byte", offsetof(Node, byte), 0, {}},
    {kZVPickleFieldKindUInt32, "number", offsetof(Node, number), 0, {}},
    {kZVPickleFieldKindEnum, "kind", offsetof(Node, kind), 0, {.enum_count = 3}},
    {kZVPickleFieldKindValueRef, "value", offsetof(Node, value), 0, {}},
    {kZVPickleFieldKindStringRef, "string", offsetof(Node, string), 0, {}},
    {kZVPickleFieldKindNameRef, "name", offsetof(Node, name), 0, {}},
    {kZVPickleFieldKindTypeInfoRef, "type", offsetof(Node, type), 0, {}},
    {kZVPickleFieldKindBytes, "bytes", offsetof(Node, bytes), offsetof(Node, byte_count), {}},
    {kZVPickleFieldKindUInt32Array, "integers", offsetof(Node, integers), offsetof(Node, integer_count), {}},
    {kZVPickleFieldKindValueRefArray, "values", offsetof(Node, values), offsetof(Node, value_count), {}},
    {kZVPickleFieldKindNameRefArray, "names", offsetof(Node, names), offsetof(Node, name_count), {}},
    {kZVPickleFieldKindTypeInfoRefArray, "types", offsetof(Node, types), offsetof(Node, type_count), {}},
    {kZVPickleFieldKindRecordArray, "children", offsetof(Node, children), offsetof(Node, child_count),
     {.record = &kNode}},
    {kZVPickleFieldKindVariantArray, "variants", offsetof(Node, variants), offsetof(Node, variant_count),
     {.variant = &kVariants}},
    {kZVPickleFieldKindNone, nullptr, 0, 0, {}},
};
const ZVPickleDescriptor kNode = {sizeof(Node), kNodeFields};

// byte, number and kind are left out because they own nothing and may keep what was read. Counts
// are tested along with pointers, so a freed array with a stale count fails.
bool IsReleased(const Node &p_node)
{
    return p_node.value == nullptr && p_node.string == nullptr && p_node.name == nullptr && p_node.type == nullptr &&
           p_node.bytes == nullptr && p_node.byte_count == 0 && p_node.integers == nullptr &&
           p_node.integer_count == 0 && p_node.values == nullptr && p_node.value_count == 0 &&
           p_node.names == nullptr && p_node.name_count == 0 && p_node.types == nullptr && p_node.type_count == 0 &&
           p_node.children == nullptr && p_node.child_count == 0 && p_node.variants == nullptr &&
           p_node.variant_count == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_bytes, size_t p_size)
{
    if (p_size == 0 || p_size > UINT32_MAX)
        return 0;
    // The first byte picks the stream.
    bool t_blind = (p_bytes[0] & 1) != 0;
    ZVStreamRef t_stream;
    bool t_made;
    if (t_blind)
    {
        // The state lives in the stream's extra bytes and is filled in before the first read. It
        // points into p_bytes, which outlives the stream.
        t_made = ZVStreamCreate(&kBlind, sizeof(BlindState), t_stream);
        if (t_made)
            *static_cast<BlindState *>(ZVStreamGetExtraBytesPtr(t_stream)) = {p_bytes + 1, p_size - 1, 0};
    }
    else
        t_made = ZVMemoryInputStreamCreate(p_bytes + 1, p_size - 1, t_stream);
    if (!t_made)
        abort();

    Node t_node = {};
    if (!ZVPickleRead(t_stream, &kNode, &t_node))
    {
        // A failure always says why, and leaves nothing behind.
        if (!ZVErrorIsPending() || !IsReleased(t_node))
            abort();
        ZVErrorReset();
        ZVValueRelease(t_stream);
        return 0;
    }
    // Released before the record is used, so a record still leaning on its input stream would show
    // up in the write below.
    ZVValueRelease(t_stream);

    // What was read writes again, unless it holds a slot that reads as nothing (a record or error type),
    // and what was written reads back.
    ZVStreamRef t_output;
    if (!ZVMemoryOutputStreamCreate(t_output))
        abort();
    // A refused write is tolerated, and its error is cleared further down; once a write succeeds,
    // each later step must succeed too.
    if (ZVPickleWrite(t_output, &kNode, &t_node))
    {
        void *t_buffer;
        size_t t_length;
        if (!ZVMemoryOutputStreamFinish(t_output, t_buffer, t_length))
            abort();
        ZVStreamRef t_again;
        if (!ZVMemoryInputStreamCreate(t_buffer, t_length, t_again))
            abort();
        Node t_copy = {};
        if (!ZVPickleRead(t_again, &kNode, &t_copy))
            abort();
        ZVPickleRelease(&kNode, &t_copy);
        // t_again reads from t_buffer, so it is released before the buffer is freed.
        ZVValueRelease(t_again);
        ZVMemoryDeallocate(t_buffer);
    }
    ZVErrorReset();
    ZVValueRelease(t_output);
    ZVPickleRelease(&kNode, &t_node);
    // Release has to clear the record as well as free it, the same state a failed read must leave.
    if (!IsReleased(t_node))
        abort();
    return 0;
}
