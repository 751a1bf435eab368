// File references: "file:" and "binfile:" prefixes, URLs, relative paths, and density variants of a file
// (photo@2x.png beside photo.png) gathered into one representation that picks the variant suiting the
// density it is drawn at. Every representation made here is shared through the cache by its search key.
#include <cctype>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "engine/media/image_rep.h"
#include "engine/stacks/stack.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{
// One density and the file name suffixes that stand for it. The rows drive both directions:
// ParseDensityPath turns a suffix into a density, and GetForDensity turns a density into file
// names to try.
struct DensityRow
{
    // Looked up with ==, so a density passed to GetForDensity must be exactly one of the table's
    // values; 1.25, for instance, matches no row and fails.
    double density;
    // The first slot must not be null, because GetForDensity appends it unchecked to build the
    // cache key. A null second slot is skipped.
    const char *suffixes[2];
};

// In this order; the first suffix of a row is its main one.
const DensityRow kDensityTable[] = {
    {0.25, {"@ultra-low", nullptr}}, {0.5, {"@extra-low", nullptr}}, {0.75, {"@low", nullptr}},
    {1.0, {"@medium", ""}},          {1.5, {"@high", nullptr}},      {2.0, {"@extra-high", "@2x"}},
    {4.0, {"@ultra-high", nullptr}},
};

// Gives an empty string for null and for a failed conversion alike, so callers treat both as an
// empty path.
std::string ToUTF8(ZVStringRef p_string)
{
    char *t_utf8 = nullptr;
    if (p_string == nullptr || !ZVStringConvertToUTF8String(p_string, t_utf8))
        return std::string();
    std::string t_text = t_utf8 != nullptr ? t_utf8 : "";
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

// Hands out a new reference that the caller must release, or null when the string cannot be made.
ZVStringRef FromUTF8(const std::string &p_text)
{
    ZVStringRef t_string = nullptr;
    if (!ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_text.data()), uint32_t(p_text.size()),
                                 kZVStringEncodingUTF8, false, t_string))
        return nullptr;
    return t_string;
}

bool FileExists(const std::string &p_path)
{
    // With an error code passed, a missing or unreadable path gives false instead of throwing.
    // Folders do not count as files.
    std::error_code t_error;
    return !p_path.empty() && std::filesystem::is_regular_file(p_path, t_error);
}

bool ParseDensityPath(const std::string &p_path, std::string &r_base, std::string &r_extension, bool &r_has_suffix,
                      double &r_density)
{
    if (p_path.empty())
        return false;
    size_t t_slash = p_path.rfind('/');
    size_t s = t_slash == std::string::npos ? 0 : t_slash + 1;
    // The first point of the name, not the last, starts the extension: "a.tar.gz" splits into "a"
    // and ".tar.gz". Without a point the extension is empty.
    size_t e = p_path.find('.', s);
    if (e == std::string::npos)
        e = p_path.size();
    size_t a = p_path.rfind('@', e == 0 ? 0 : e - 1);
    // An '@' in a folder name is no suffix. Falling back to the start of the name makes the test
    // below fail, as no '@' stands there.
    if (a == std::string::npos || a < s || a >= e)
        a = s;
    r_has_suffix = false;
    r_density = 1.0;
    size_t t_base_end = e;
    // The bound matters for a path ending in a slash, where the index equals the length.
    if (a < p_path.size() && p_path[a] == '@')
    {
        std::string t_suffix = p_path.substr(a, e - a);
        for (const DensityRow &t_row : kDensityTable)
            for (const char *t_candidate : t_row.suffixes)
                if (t_candidate != nullptr && t_suffix == t_candidate)
                {
                    r_has_suffix = true;
                    r_density = t_row.density;
                    t_base_end = a;
                }
    }
    r_base = p_path.substr(0, t_base_end);
    r_extension = p_path.substr(e);
    return true;
}

// Kind 2 over several kind-2 variants, densities ascending.
class DensityMappedImageRep : public ZVCachedImageRep
{
  public:
    ~DensityMappedImageRep() override
    {
        for (ZVImageRep *t_variant : m_variants)
            t_variant->Release();
        if (m_key != nullptr)
            ZVValueRelease(m_key);
    }
    // Takes its own reference, which the destructor gives back. Call it once, as it does not
    // release an earlier key.
    void SetKey(ZVStringRef p_key) { m_key = ZVValueRetain(p_key); }
    void AddVariant(ZVImageRep *p_rep, double p_density)
    {
        // The variant and its density go to the same index of the two vectors; every lookup relies
        // on that pairing.
        m_variants.push_back(p_rep->Retain());
        m_densities.push_back(p_density);
    }
    // The smallest density at least the target, else the largest.
    size_t ChooseVariant(double p_target) const
    {
        // Needs at least one variant, which GetForPath ensures. With densities 1.0, 2.0 and 4.0, a
        // target of 1.5 moves from 1.0 up to 2.0 and stays there, since 4.0 is no closer from
        // above; a target of 8 ends at 4.0.
        size_t t_current = 0;
        for (size_t i = 1; i < m_variants.size(); i++)
        {
            double t_current_density = m_densities[t_current];
            if ((t_current_density < p_target && m_densities[i] > t_current_density) ||
                (t_current_density > p_target && m_densities[i] < t_current_density && m_densities[i] >= p_target))
                t_current = i;
        }
        return t_current;
    }
    ZVImageRep *Variant(double p_density) const { return m_variants[ChooseVariant(p_density)]; }

    ZVImageRepKind GetKind() const override { return kZVImageRepKindReferenced; }
    // Compression, frame count, durations and metadata are all asked of the variant chosen for
    // 1.0, so they describe the same file whatever density is drawn.
    uint32_t GetCompression() override { return Variant(1.0)->GetCompression(); }
    bool GetFrameCount(uint32_t &r_count) override { return Variant(1.0)->GetFrameCount(r_count); }
    bool GetFrameDuration(uint32_t p_index, uint32_t &r_ms) override
    {
        return Variant(1.0)->GetFrameDuration(p_index, r_ms);
    }
    bool GetMetadata(ZVImageMetadata &r_metadata) override { return Variant(1.0)->GetMetadata(r_metadata); }
    // The logical size: the 1.0 variant's pixels over its density.
    bool GetGeometry(uint32_t &r_width, uint32_t &r_height) override
    {
        size_t t_index = ChooseVariant(1.0);
        uint32_t t_width, t_height;
        if (!m_variants[t_index]->GetGeometry(t_width, t_height))
            return false;
        // The cast drops the fraction: when the chosen variant is a 2.0 file of 201 by 100 pixels,
        // the size reported is 100 by 50.
        r_width = uint32_t(float(t_width) / float(m_densities[t_index]));
        r_height = uint32_t(float(t_height) / float(m_densities[t_index]));
        return true;
    }
    bool LockBitmapFrame(uint32_t p_index, float p_density, ZVImageBitmap *&r_bitmap) override
    {
        size_t t_index = ChooseVariant(p_density);
        uint32_t t_width, t_height;
        // One lock at a time: a second one fails until the first is given back, because only one
        // variant index is remembered.
        if (m_locked || !GetGeometry(t_width, t_height) ||
            !m_variants[t_index]->LockBitmapFrame(p_index, p_density, r_bitmap))
            return false;
        m_locked = true;
        m_locked_index = t_index;
        return true;
    }
    void UnlockBitmapFrame(uint32_t p_index, ZVImageBitmap *p_bitmap) override
    {
        if (!m_locked)
            return;
        // Unlocking is told no density, so the index kept by the lock is what returns the bitmap
        // to the variant that owns it.
        m_variants[m_locked_index]->UnlockBitmapFrame(p_index, p_bitmap);
        m_locked = false;
    }
    ZVStringRef GetSearchKey() const override { return m_key; }
    // The variants report their own frames, so a size given here would count the same bytes twice.
    uint64_t GetCachedByteSize() const override { return 0; }
    // The variants are cached on their own.
    void FlushCache() override {}
    size_t GetVariantCount() const { return m_variants.size(); }

  private:
    // Holds one reference to each variant, released in the destructor.
    std::vector<ZVImageRep *> m_variants;
    std::vector<double> m_densities;
    bool m_locked = false;
    size_t m_locked_index = 0;
    ZVStringRef m_key = nullptr;
};

// The key may differ from the path: it names the density's main suffix, while the path names the
// file that was found. On success the caller gets one reference.
bool NewReferenced(const std::string &p_path, const std::string &p_key, ZVImageRep *&r_rep)
{
    ZVStringRef t_path = FromUTF8(p_path), t_key = FromUTF8(p_key);
    bool t_ok = t_path != nullptr && t_key != nullptr;
    ZVReferencedImageRep *t_rep = t_ok ? new (std::nothrow) ZVReferencedImageRep() : nullptr;
    t_ok = t_rep != nullptr && t_rep->Init(t_path, t_key);
    if (t_path != nullptr)
        ZVValueRelease(t_path);
    if (t_key != nullptr)
        ZVValueRelease(t_key);
    if (!t_ok)
    {
        // Nothing has retained the object yet, so it is deleted directly; Release would wrap the
        // zero count and leave it alive. Deleting null does nothing.
        delete t_rep;
        return false;
    }
    r_rep = t_rep->Retain();
    return true;
}

// False means an unknown density or a failure, while true with a null result means that no file
// was found. Callers must test both.
bool GetForDensity(const std::string &p_base, const std::string &p_extension, double p_density, ZVImageRep *&r_rep)
{
    r_rep = nullptr;
    const DensityRow *t_row = nullptr;
    for (const DensityRow &t_candidate : kDensityTable)
        if (t_candidate.density == p_density)
            t_row = &t_candidate;
    if (t_row == nullptr)
        return false;
    std::string t_name0 = p_base + t_row->suffixes[0] + p_extension;
    ZVStringRef t_key = FromUTF8(t_name0);
    if (t_key == nullptr)
        return false;
    // A hit is returned without looking at the disk.
    ZVCachedImageRep *t_found = ZVImageRepCache::Find(t_key);
    ZVValueRelease(t_key);
    if (t_found != nullptr)
    {
        r_rep = t_found->Retain();
        return true;
    }
    // Table order decides when files exist under both suffixes: the main one wins.
    for (const char *t_suffix : t_row->suffixes)
    {
        if (t_suffix == nullptr)
            continue;
        std::string t_name = p_base + t_suffix + p_extension;
        if (FileExists(t_name))
            return NewReferenced(t_name, t_name0, r_rep);
    }
    return true;
}

bool GetForPath(const std::string &p_path, ZVImageRep *&r_rep)
{
    std::string t_base, t_extension;
    bool t_has_suffix;
    double t_density;
    if (!ParseDensityPath(p_path, t_base, t_extension, t_has_suffix, t_density))
        return false;
    if (t_has_suffix)
        return GetForDensity(t_base, t_extension, t_density, r_rep) && r_rep != nullptr;
    // The mapped representation is keyed by the path without a known suffix, while variants are
    // keyed with their row's main suffix, so the two do not collide in the cache.
    ZVStringRef t_key = FromUTF8(p_path);
    if (t_key == nullptr)
        return false;
    if (ZVCachedImageRep *t_found = ZVImageRepCache::Find(t_key))
    {
        ZVValueRelease(t_key);
        r_rep = t_found->Retain();
        return true;
    }
    DensityMappedImageRep *t_mapped = new (std::nothrow) DensityMappedImageRep();
    if (t_mapped == nullptr)
    {
        ZVValueRelease(t_key);
        return false;
    }
    // Retained at once, so that the Release on the failure path below brings the count to zero and
    // deletes it. On success this same reference goes to the caller.
    t_mapped->Retain();
    for (const DensityRow &t_row : kDensityTable)
    {
        ZVImageRep *t_variant = nullptr;
        if (GetForDensity(t_base, t_extension, t_row.density, t_variant) && t_variant != nullptr)
        {
            t_mapped->AddVariant(t_variant, t_row.density);
            // AddVariant took its own reference; this drops the one GetForDensity handed out.
            t_variant->Release();
        }
    }
    // Turning away an empty set here keeps ChooseVariant's index valid in every later call.
    if (t_mapped->GetVariantCount() == 0)
    {
        ZVValueRelease(t_key);
        t_mapped->Release();
        return false;
    }
    t_mapped->SetKey(t_key);
    ZVValueRelease(t_key);
    r_rep = t_mapped;
    return true;
}

// Just the text is lowered, so the prefix must be given in lower case.
bool StartsCaseless(const std::string &p_text, const char *p_prefix)
{
    size_t n = std::char_traits<char>::length(p_prefix);
    if (p_text.size() < n)
        return false;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // UTF-8 bytes above 127 can be where char is signed.
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(p_text[i])) != p_prefix[i])
            return false;
    return true;
}
} // namespace

bool ZVImageParseDensityPath(ZVStringRef p_path, ZVStringRef &r_base, ZVStringRef &r_extension, bool &r_has_suffix,
                             double &r_density)
{
    std::string t_base, t_extension;
    if (!ParseDensityPath(ToUTF8(p_path), t_base, t_extension, r_has_suffix, r_density))
        return false;
    // Both strings are new references for the caller to release.
    r_base = FromUTF8(t_base);
    r_extension = FromUTF8(t_extension);
    return r_base != nullptr && r_extension != nullptr;
}

bool ZVImageRepGetForPath(ZVStringRef p_path, ZVImageRep *&r_rep)
{
    return GetForPath(ToUTF8(p_path), r_rep);
}

bool ZVImageRepGetForDensity(ZVStringRef p_base, ZVStringRef p_extension, double p_density, ZVImageRep *&r_rep)
{
    return GetForDensity(ToUTF8(p_base), ToUTF8(p_extension), p_density, r_rep);
}

// Tries an absolute path as it is, then the path resolved by the stack, then the current folder.
// An empty path fails at once.
bool ZVImageRepGetForFile(ZVStringRef p_path, ZVObject *p_stack, ZVImageRep *&r_rep)
{
    std::string t_path = ToUTF8(p_path);
    if (t_path.empty())
        return false;
    // A colon as second character marks a drive letter, as in "C:/a.png".
    if (t_path[0] == '/' || (t_path.size() > 1 && t_path[1] == ':'))
        return GetForPath(t_path, r_rep);
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    if (t_stack != nullptr)
    {
        ZVStringRef t_resolved = nullptr;
        if (t_stack->ResolveFilePath(p_path, t_resolved))
        {
            std::string t_text = ToUTF8(t_resolved);
            ZVValueRelease(t_resolved);
            // The resolved file itself must exist at this step; otherwise, or if loading it fails,
            // the search goes on to the current folder.
            if (FileExists(t_text) && GetForPath(t_text, r_rep))
                return true;
        }
    }
    std::error_code t_error;
    std::filesystem::path t_current = std::filesystem::current_path(t_error);
    if (t_error)
        return false;
    return GetForPath((t_current / t_path).string(), r_rep);
}

bool ZVImageRepGetForFileReference(ZVStringRef p_name, ZVObject *p_stack, ZVImageRep *&r_rep)
{
    std::string t_name = ToUTF8(p_name);
    // At most one prefix is removed: "binfile:pics/a.png" becomes "pics/a.png".
    if (StartsCaseless(t_name, "file:"))
        t_name.erase(0, 5);
    else if (StartsCaseless(t_name, "binfile:"))
        t_name.erase(0, 8);
    ZVStringRef t_stripped = FromUTF8(t_name);
    if (t_stripped == nullptr)
        return false;
    bool t_ok;
    if (StartsCaseless(t_name, "http://") || StartsCaseless(t_name, "https://") || StartsCaseless(t_name, "ftp://"))
        t_ok = ZVImageRepGetReferenced(t_stripped, r_rep);
    else
        t_ok = ZVImageRepGetForFile(t_stripped, p_stack, r_rep);
    ZVValueRelease(t_stripped);
    return t_ok;
}
