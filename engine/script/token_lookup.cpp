// Keyword search over the constant token tables.
#include "engine/script/token.h"

#include "engine/objects/chunk_type.h"

static inline uint8_t s_lower(uint8_t p_byte)
{
    // ASCII letters only: the tables are compared byte-wise, and native letters above 127 keep their case.
    return (p_byte >= 'A' && p_byte <= 'Z') ? uint8_t(p_byte + ('a' - 'A')) : p_byte;
}

int ZVTokenCompareKeyword(const char *p_token, uint32_t p_count, const char *p_keyword)
{
    for (uint32_t i = 0; i < p_count; i++)
    {
        uint8_t t_keyword = uint8_t(p_keyword[i]);
        // A keyword that ends first is a prefix of the token, so it sorts before it.
        if (t_keyword == 0)
            return 1;
        int t_difference = int(s_lower(uint8_t(p_token[i]))) - int(s_lower(t_keyword));
        if (t_difference != 0)
            return t_difference;
    }
    return p_keyword[p_count] == 0 ? 0 : -1;
}

const ZVTokenEntry *ZVTokenTableFind(uint32_t p_table, const char *p_token, uint32_t p_count)
{
    if (p_table >= kZVTokenTableCount || p_count == 0)
        return nullptr;
    const ZVTokenEntry *t_rows = kZVTokenTables[p_table];
    uint32_t t_low = 0;
    uint32_t t_high = kZVTokenTableSizes[p_table];
    while (t_low < t_high)
    {
        uint32_t t_middle = t_low + (t_high - t_low) / 2;
        int t_order = ZVTokenCompareKeyword(p_token, p_count, t_rows[t_middle].keyword);
        if (t_order == 0)
            return &t_rows[t_middle];
        if (t_order < 0)
            t_high = t_middle;
        else
            t_low = t_middle + 1;
    }
    return nullptr;
}

bool ZVTokenNextPropertyWord(uint32_t p_property, uint32_t &x_position, const char *&r_word)
{
    // The property the url chunk's word reads as in "the url of".
    constexpr uint32_t kUrlProperty = 662;
    const ZVTokenEntry *t_rows = kZVTokenTables[kZVTokenTableFactors];
    for (uint32_t i = x_position; i < kZVTokenTableSizes[kZVTokenTableFactors]; i++)
    {
        bool t_names = (t_rows[i].token_class == kZVTokenClassProperty && t_rows[i].id == p_property) ||
                       (p_property == kUrlProperty && t_rows[i].token_class == kZVTokenClassChunk &&
                        t_rows[i].id == kZVChunkTypeUrl);
        if (t_names)
        {
            x_position = i + 1;
            r_word = t_rows[i].keyword;
            return true;
        }
    }
    x_position = kZVTokenTableSizes[kZVTokenTableFactors];
    return false;
}
