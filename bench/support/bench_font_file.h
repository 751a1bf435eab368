// The file fontconfig gives for a family, for baselines that load a face themselves.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

// The path of the font file that matches the family; empty when there is none.
inline std::string BenchFontFileOf(const char *p_family)
{
    std::string t_path;
    FcPattern *t_pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(p_family));
    FcConfigSubstitute(nullptr, t_pattern, FcMatchPattern);
    FcDefaultSubstitute(t_pattern);
    FcResult t_result;
    FcPattern *t_match = FcFontMatch(nullptr, t_pattern, &t_result);
    FcChar8 *t_file = nullptr;
    if (t_match != nullptr && FcPatternGetString(t_match, FC_FILE, 0, &t_file) == FcResultMatch)
        t_path = reinterpret_cast<const char *>(t_file);
    if (t_match != nullptr)
        FcPatternDestroy(t_match);
    FcPatternDestroy(t_pattern);
    return t_path;
}
