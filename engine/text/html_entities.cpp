/*
 * Translates between HTML entity names and code points in both directions from a single table.
 * Going from code point to name is a binary search of the table itself, which therefore has to
 * stay in ascending code point order. Going from name to code point is a binary search through a
 * second array of row numbers, sorted by name on the first lookup and kept for the rest of the
 * run. The rows are constant, so the names handed out stay valid and belong to the table.
 */
#include "engine/text/html_entities.h"

#include <algorithm>
#include <array>
#include <cstring>

// Sorted by code point; the writer searches it by code point, the reader through the name index below.
const ZVHTMLEntity kZVHTMLEntities[] = {
    {"quot", 34}, {"amp", 38}, {"apos", 39}, {"lt", 60}, {"gt", 62},
    // Latin-1, 160-255.
    {"nbsp", 160}, {"iexcl", 161}, {"cent", 162}, {"pound", 163}, {"curren", 164}, {"yen", 165},
    {"brvbar", 166}, {"sect", 167}, {"uml", 168}, {"copy", 169}, {"ordf", 170}, {"laquo", 171}, {"not", 172},
    {"shy", 173}, {"reg", 174}, {"macr", 175}, {"deg", 176}, {"plusmn", 177}, {"sup2", 178}, {"sup3", 179},
    {"acute", 180}, {"micro", 181}, {"para", 182}, {"middot", 183}, {"cedil", 184}, {"sup1", 185},
    {"ordm", 186}, {"raquo", 187}, {"frac14", 188}, {"frac12", 189}, {"frac34", 190}, {"iquest", 191},
    {"Agrave", 192}, {"Aacute", 193}, {"Acirc", 194}, {"Atilde", 195}, {"Auml", 196}, {"Aring", 197},
    {"AElig", 198}, {"Ccedil", 199}, {"Egrave", 200}, {"Eacute", 201}, {"Ecirc", 202}, {"Euml", 203},
    {"Igrave", 204}, {"Iacute", 205}, {"Icirc", 206}, {"Iuml", 207}, {"ETH", 208}, {"Ntilde", 209},
    {"Ograve", 210}, {"Oacute", 211}, {"Ocirc", 212}, {"Otilde", 213}, {"Ouml", 214}, {"times", 215},
    {"Oslash", 216}, {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219}, {"Uuml", 220}, {"Yacute", 221},
    {"THORN", 222}, {"szlig", 223}, {"agrave", 224}, {"aacute", 225}, {"acirc", 226}, {"atilde", 227},
    {"auml", 228}, {"aring", 229}, {"aelig", 230}, {"ccedil", 231}, {"egrave", 232}, {"eacute", 233},
    {"ecirc", 234}, {"euml", 235}, {"igrave", 236}, {"iacute", 237}, {"icirc", 238}, {"iuml", 239},
    {"eth", 240}, {"ntilde", 241}, {"ograve", 242}, {"oacute", 243}, {"ocirc", 244}, {"otilde", 245},
    {"ouml", 246}, {"divide", 247}, {"oslash", 248}, {"ugrave", 249}, {"uacute", 250}, {"ucirc", 251},
    {"uuml", 252}, {"yacute", 253}, {"thorn", 254}, {"yuml", 255},
    // Latin Extended, spacing modifiers, Greek and letter-like symbols.
    {"OElig", 338}, {"oelig", 339}, {"Scaron", 352}, {"scaron", 353}, {"Yuml", 376}, {"fnof", 402},
    {"circ", 710}, {"tilde", 732},
    {"Alpha", 913}, {"Beta", 914}, {"Gamma", 915}, {"Delta", 916}, {"Epsilon", 917}, {"Zeta", 918},
    {"Eta", 919}, {"Theta", 920}, {"Iota", 921}, {"Kappa", 922}, {"Lambda", 923}, {"Mu", 924}, {"Nu", 925},
    {"Xi", 926}, {"Omicron", 927}, {"Pi", 928}, {"Rho", 929}, {"Sigma", 931}, {"Tau", 932}, {"Upsilon", 933},
    {"Phi", 934}, {"Chi", 935}, {"Psi", 936}, {"Omega", 937},
    {"alpha", 945}, {"beta", 946}, {"gamma", 947}, {"delta", 948}, {"epsilon", 949}, {"zeta", 950},
    {"eta", 951}, {"theta", 952}, {"iota", 953}, {"kappa", 954}, {"lambda", 955}, {"mu", 956}, {"nu", 957},
    {"xi", 958}, {"omicron", 959}, {"pi", 960}, {"rho", 961}, {"sigmaf", 962}, {"sigma", 963}, {"tau", 964},
    {"upsilon", 965}, {"phi", 966}, {"chi", 967}, {"psi", 968}, {"omega", 969}, {"thetasym", 977},
    {"upsih", 978}, {"piv", 982},
    // General punctuation.
    {"ensp", 8194}, {"emsp", 8195}, {"thinsp", 8201}, {"zwnj", 8204}, {"zwj", 8205}, {"lrm", 8206},
    {"rlm", 8207}, {"ndash", 8211}, {"mdash", 8212}, {"lsquo", 8216}, {"rsquo", 8217}, {"sbquo", 8218},
    {"ldquo", 8220}, {"rdquo", 8221}, {"bdquo", 8222}, {"dagger", 8224}, {"Dagger", 8225}, {"bull", 8226},
    {"hellip", 8230}, {"permil", 8240}, {"prime", 8242}, {"Prime", 8243}, {"lsaquo", 8249}, {"rsaquo", 8250},
    {"oline", 8254}, {"frasl", 8260}, {"euro", 8364},
    // Letter-like symbols and arrows.
    {"image", 8465}, {"weierp", 8472}, {"real", 8476}, {"trade", 8482}, {"alefsym", 8501}, {"larr", 8592},
    {"uarr", 8593}, {"rarr", 8594}, {"darr", 8595}, {"harr", 8596}, {"crarr", 8629}, {"lArr", 8656},
    {"uArr", 8657}, {"rArr", 8658}, {"dArr", 8659}, {"hArr", 8660},
    // Mathematical operators.
    {"forall", 8704}, {"part", 8706}, {"exist", 8707}, {"empty", 8709}, {"nabla", 8711}, {"isin", 8712},
    {"notin", 8713}, {"ni", 8715}, {"prod", 8719}, {"sum", 8721}, {"minus", 8722}, {"lowast", 8727},
    {"radic", 8730}, {"prop", 8733}, {"infin", 8734}, {"ang", 8736}, {"and", 8743}, {"or", 8744},
    {"cap", 8745}, {"cup", 8746}, {"int", 8747}, {"there4", 8756}, {"sim", 8764}, {"cong", 8773},
    {"asymp", 8776}, {"ne", 8800}, {"equiv", 8801}, {"le", 8804}, {"ge", 8805}, {"sub", 8834}, {"sup", 8835},
    {"nsub", 8836}, {"sube", 8838}, {"supe", 8839}, {"oplus", 8853}, {"otimes", 8855}, {"perp", 8869},
    {"sdot", 8901},
    // Technical and geometric symbols, card suits.
    {"lceil", 8968}, {"rceil", 8969}, {"lfloor", 8970}, {"rfloor", 8971}, {"lang", 9001}, {"rang", 9002},
    {"loz", 9674}, {"spades", 9824}, {"clubs", 9827}, {"hearts", 9829}, {"diams", 9830},
};

// The header declares the array without a bound, so its size can be taken only here, after the
// initialiser has completed the type.
const uint32_t kZVHTMLEntityCount = sizeof(kZVHTMLEntities) / sizeof(kZVHTMLEntities[0]);

namespace
{
// Taken from the table, so a new row is covered by both searches without another edit.
constexpr uint32_t kCount = sizeof(kZVHTMLEntities) / sizeof(kZVHTMLEntities[0]);

// The table's indices in name order (byte order, with case), made once.
const std::array<uint16_t, kCount> &NameIndex()
{
    // A local static is initialised once, on the first call, even when several threads arrive
    // together; later calls only return the reference.
    static const std::array<uint16_t, kCount> s_index = [] {
        std::array<uint16_t, kCount> t_index;
        // Starts as 0, 1, 2 and so on; the sort then moves these row numbers and leaves the table
        // in its code point order. Sixteen bits are ample for 253 rows.
        for (uint32_t i = 0; i < kCount; i++)
            t_index[i] = uint16_t(i);
        // Byte order, a name before any longer name it begins: the order the lookup compares in.
        std::sort(t_index.begin(), t_index.end(), [](uint16_t a, uint16_t b) {
            // Upper case sorts before lower case, so "Dagger" comes well ahead of "dagger" and the
            // two stay distinct names.
            return std::strcmp(kZVHTMLEntities[a].name, kZVHTMLEntities[b].name) < 0;
        });
        return t_index;
    }();
    return s_index;
}
} // namespace

// Returns a pointer into the table, which the caller must not free, or null when there is no name
// to use.
const char *ZVHTMLEntityNameOf(uint32_t p_code_point)
{
    const ZVHTMLEntity *t_end = kZVHTMLEntities + kCount;
    // Finds the first row whose code point is not below the one asked for, which need not be a
    // match: 930 has no row and lands on 931, "sigma" in capital form.
    const ZVHTMLEntity *t_at = std::lower_bound(
        kZVHTMLEntities, t_end, p_code_point,
        [](const ZVHTMLEntity &e, uint32_t c) { return e.code_point < c; });
    // The end test must come first, since a code point above 9830 leaves nothing to read. 39 has a
    // row so that the reader can accept its name, but it is refused here.
    if (t_at == t_end || t_at->code_point != p_code_point || p_code_point == 39)
        return nullptr;
    return t_at->name;
}

// The key is a pointer and a length and needs no terminator. r_code_point is written only when a
// name matches.
bool ZVHTMLEntityLookup(const char *p_name, uint32_t p_length, uint32_t &r_code_point)
{
    const std::array<uint16_t, kCount> &t_index = NameIndex();
    // The range still to be searched is [low, high), with high excluded. It at least halves on
    // each pass, so 253 names take at most eight comparisons.
    uint32_t t_low = 0, t_high = kCount;
    while (t_low < t_high)
    {
        uint32_t t_mid = (t_low + t_high) / 2;
        // Counted bytes on the key's side: it may hold anything, NUL included.
        const char *t_name = kZVHTMLEntities[t_index[t_mid]].name;
        size_t t_name_length = std::strlen(t_name);
        // Comparing only the shorter length keeps memcmp inside both the stored name and the key.
        size_t t_common = t_name_length < p_length ? t_name_length : p_length;
        int t_order = std::memcmp(t_name, p_name, t_common);
        // When the common bytes agree, the shorter string sorts first. For the key "sup" against
        // the row "sup2", three bytes match and the row is longer, giving 1, so the search goes on
        // to the left. An empty key compares below every name and ends as not found.
        if (t_order == 0)
            t_order = t_name_length < p_length ? -1 : t_name_length > p_length ? 1 : 0;
        if (t_order == 0)
        {
            r_code_point = kZVHTMLEntities[t_index[t_mid]].code_point;
            return true;
        }
        // The order is that of the row against the key: a row below the key is dropped with all
        // before it, while a row above it becomes the new excluded end.
        if (t_order < 0)
            t_low = t_mid + 1;
        else
            t_high = t_mid;
    }
    return false;
}
