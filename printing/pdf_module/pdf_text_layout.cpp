/*
 * Turns a line of UTF-8 text into positioned glyph runs, each drawn from a single font face.
 * fontconfig orders the candidate faces for the request, the text is cut into pieces by which face
 * has each character, and HarfBuzz shapes each piece while one pen position runs along the line.
 * Faces and sorted lists are cached in one process-wide structure. Its lock is taken once at the
 * entry point, and the helpers rely on it being held.
 */
#include "printing/pdf_module/pdf_text_layout.h"

#include <fontconfig/fontconfig.h>
#include <hb-ft.h>
#include <hb.h>

#include <map>
#include <mutex>

#include "engine/exec/custom_printing_device.h"

namespace
{

// A font file can be a collection of several faces, so the path alone does not identify one. The
// ordering lets it serve as a map key.
struct FaceKey
{
    std::string file;
    int index;
    bool operator<(const FaceKey &o) const { return file < o.file || (file == o.file && index < o.index); }
};

// Faces and matched requests stay for the process: cairo may hold a face after the page that used it.
struct Fonts
{
    FT_Library library = nullptr;
    std::map<FaceKey, FT_Face> faces;
    // The ordered fallback list of each request.
    std::map<std::string, std::vector<FaceKey>> sorted;
    std::mutex lock;
};

Fonts &TheFonts()
{
    // Allocated once and never freed, so no destructor closes the faces at exit while something
    // may still refer to them.
    static Fonts *s_fonts = new Fonts;
    return *s_fonts;
}

// Reduces the engine's weights to four steps: up to 3 is light, 4 and 5 regular, 6 demibold, 7 and
// above bold.
int Weight(uint32_t p_weight)
{
    if (p_weight >= 7)
        return FC_WEIGHT_BOLD;
    if (p_weight == 6)
        return FC_WEIGHT_DEMIBOLD;
    if (p_weight <= 3)
        return FC_WEIGHT_LIGHT;
    return FC_WEIGHT_REGULAR;
}

const std::vector<FaceKey> *SortedFaces(const ZVPdfFont &p_font)
{
    Fonts &f = TheFonts();
    // The key holds everything that shapes the request: "Sans", weight 4, italic and not oblique
    // gives "Sans/4/10". A field added to the pattern below must be added here too, or different
    // requests would share one list.
    std::string t_key = std::string(p_font.family) + "/" + std::to_string(p_font.weight) + "/" +
                        std::to_string(p_font.italic) + std::to_string(p_font.oblique);
    auto t_found = f.sorted.find(t_key);
    if (t_found != f.sorted.end())
        return &t_found->second;
    FcPattern *t_pattern = FcPatternCreate();
    if (t_pattern == nullptr)
        return nullptr;
    if (p_font.family != nullptr && *p_font.family != '\0')
        FcPatternAddString(t_pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(p_font.family));
    FcPatternAddInteger(t_pattern, FC_WEIGHT, Weight(p_font.weight));
    FcPatternAddInteger(t_pattern, FC_SLANT,
                        p_font.italic ? FC_SLANT_ITALIC : p_font.oblique ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
    FcPatternAddBool(t_pattern, FC_SCALABLE, FcTrue);
    // fontconfig expects both substitutions before a sort: the first applies the configured rules
    // and aliases, the second fills in what is still unset.
    FcConfigSubstitute(nullptr, t_pattern, FcMatchPattern);
    FcDefaultSubstitute(t_pattern);
    FcResult t_result;
    // Sorts the fonts by closeness to the request. The FcTrue argument trims those that add no
    // characters to the ones before them, which keeps the fallback list short.
    FcFontSet *t_set = FcFontSort(nullptr, t_pattern, FcTrue, nullptr, &t_result);
    std::vector<FaceKey> t_faces;
    if (t_set != nullptr)
    {
        for (int i = 0; i < t_set->nfont; i++)
        {
            FcChar8 *t_file = nullptr;
            int t_index = 0;
            if (FcPatternGetString(t_set->fonts[i], FC_FILE, 0, &t_file) != FcResultMatch)
                continue;
            FcPatternGetInteger(t_set->fonts[i], FC_INDEX, 0, &t_index);
            // The file name belongs to the font set, which is destroyed below, so the key takes
            // its own copy.
            t_faces.push_back(FaceKey{reinterpret_cast<const char *>(t_file), t_index});
        }
        FcFontSetDestroy(t_set);
    }
    FcPatternDestroy(t_pattern);
    if (t_faces.empty())
        return nullptr;
    // A map does not move its elements when others are added, so the returned pointer stays good
    // after later requests. An empty result is not stored, and the next call searches again.
    return &(f.sorted[t_key] = std::move(t_faces));
}

// Opens each face once, and FreeType itself on first use. The table owns the face, so callers must
// not close it. A failed open is not remembered and will be tried again.
FT_Face FaceOf(const FaceKey &p_key)
{
    Fonts &f = TheFonts();
    auto t_found = f.faces.find(p_key);
    if (t_found != f.faces.end())
        return t_found->second;
    if (f.library == nullptr && FT_Init_FreeType(&f.library) != 0)
        return nullptr;
    FT_Face t_face = nullptr;
    if (FT_New_Face(f.library, p_key.file.c_str(), p_key.index, &t_face) != 0)
        return nullptr;
    f.faces[p_key] = t_face;
    return t_face;
}

// The face's own character map answers (fontconfig's character sets are kept out of the cache: they
// would hold fontconfig's cache past its end). Faces are opened only as far down the list as a character
// needs.
bool HasChar(const FaceKey &p_key, uint32_t p_char)
{
    FT_Face t_face = FaceOf(p_key);
    // Index 0 is the missing-glyph entry. A file that cannot be opened counts as lacking the
    // character, so the search moves on to the next face.
    return t_face != nullptr && FT_Get_Char_Index(t_face, p_char) != 0;
}

// The next code point of UTF-8 text and its length; malformed bytes are taken one at a time.
uint32_t Decode(const unsigned char *p_text, uint32_t p_left, uint32_t &r_length)
{
    unsigned char c = p_text[0];
    // The lead byte's top bits give the length. A sequence cut short by the end of the text is
    // taken as one byte and yields U+FFFD, so the caller advances without reading past the end.
    uint32_t t_need = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (t_need > p_left)
        t_need = 1;
    r_length = t_need;
    if (t_need == 1)
        return c < 0x80 ? c : 0xFFFD;
    // Keeps the lead byte's payload bits, to which each further byte adds six. For E2 82 AC the
    // length is 3 and the mask 0x0F, and the value grows from 2 to 130 to 0x20AC.
    uint32_t t_value = c & (0xFF >> (t_need + 1));
    for (uint32_t i = 1; i < t_need; i++)
        t_value = (t_value << 6) | (p_text[i] & 0x3F);
    return t_value;
}

bool IsMark(uint32_t p_char)
{
    // Combining marks stay with the character before them, in its face.
    return (p_char >= 0x300 && p_char <= 0x36F) || (p_char >= 0x1AB0 && p_char <= 0x1AFF) ||
           (p_char >= 0x20D0 && p_char <= 0x20FF) || p_char == 0x200D || (p_char >= 0xFE00 && p_char <= 0xFE0F);
}

} // namespace

bool ZVPdfLayoutText(const char *p_text, uint32_t p_length, const ZVPdfFont &p_font, bool p_right_to_left,
                     std::vector<ZVPdfTextRun> &r_runs)
{
    std::lock_guard<std::mutex> t_lock(TheFonts().lock);
    r_runs.clear();
    const std::vector<FaceKey> *t_faces = SortedFaces(p_font);
    if (t_faces == nullptr)
        return false;
    // Pieces of text, each in the first face of the list that has its characters.
    struct Piece
    {
        size_t face;
        uint32_t start, length;
    };
    std::vector<Piece> t_pieces;
    const unsigned char *t_bytes = reinterpret_cast<const unsigned char *>(p_text);
    uint32_t t_at = 0;
    while (t_at < p_length)
    {
        uint32_t t_size;
        uint32_t t_char = Decode(t_bytes + t_at, p_length - t_at, t_size);
        size_t t_face = 0;
        // Staying in the current face comes before the list's order, which avoids needless cuts
        // that would stop shaping across them. If face 0 has only Latin and face 1 has Greek and
        // Latin, "a", a Greek letter, a space and "b" make two pieces, with "b" staying in face 1.
        bool t_keep = !t_pieces.empty() && (IsMark(t_char) || t_char == ' ' || HasChar((*t_faces)[t_pieces.back().face], t_char));
        if (t_keep)
            t_face = t_pieces.back().face;
        else
        {
            // The requested face unless it lacks the character; then the first that has it.
            while (t_face < t_faces->size() && !HasChar((*t_faces)[t_face], t_char))
                t_face++;
            // No face has the character, so the first one draws its missing-glyph shape and the
            // character still stays in the run's text.
            if (t_face == t_faces->size())
                t_face = 0;
        }
        if (!t_pieces.empty() && t_pieces.back().face == t_face)
            t_pieces.back().length += t_size;
        else
            t_pieces.push_back(Piece{t_face, t_at, t_size});
        t_at += t_size;
    }
    double t_size = p_font.size > 0 ? p_font.size : 12;
    double t_pen = 0;
    std::vector<ZVPdfTextRun> t_runs;
    for (const Piece &t_piece : t_pieces)
    {
        FT_Face t_face = FaceOf((*t_faces)[t_piece.face]);
        if (t_face == nullptr)
            return false;
        // FreeType sizes are in 64ths of a point, and at 72 dpi a point is one unit, so 12 becomes
        // 768. The cached face may still have another request's size, and HarfBuzz takes its scale
        // from the face, so this comes before the font is created.
        FT_Set_Char_Size(t_face, 0, FT_F26Dot6(t_size * 64), 72, 72);
        hb_font_t *t_font = hb_ft_font_create_referenced(t_face);
        hb_buffer_t *t_buffer = hb_buffer_create();
        // The piece is passed as a text of its own, so cluster values count bytes from the piece's
        // start and match t_run.text.
        hb_buffer_add_utf8(t_buffer, p_text + t_piece.start, int(t_piece.length), 0, int(t_piece.length));
        hb_buffer_guess_segment_properties(t_buffer);
        if (p_right_to_left)
            hb_buffer_set_direction(t_buffer, HB_DIRECTION_RTL);
        hb_shape(t_font, t_buffer, nullptr, 0);
        unsigned int t_count = 0;
        hb_glyph_info_t *t_infos = hb_buffer_get_glyph_infos(t_buffer, &t_count);
        hb_glyph_position_t *t_positions = hb_buffer_get_glyph_positions(t_buffer, &t_count);
        ZVPdfTextRun t_run;
        t_run.face = t_face;
        t_run.text.assign(p_text + t_piece.start, t_piece.length);
        // Read back from the buffer because the direction may have been guessed from the script,
        // even when the caller did not ask for right to left.
        t_run.right_to_left = HB_DIRECTION_IS_BACKWARD(hb_buffer_get_direction(t_buffer));
        for (unsigned int i = 0; i < t_count; i++)
        {
            // Positions come back in 64ths, so an advance of 448 is 7 units. HarfBuzz's y axis
            // points up and cairo's down, hence the minus sign.
            t_run.glyphs.push_back(ZVPdfGlyph{t_infos[i].codepoint, t_pen + t_positions[i].x_offset / 64.0,
                                              -t_positions[i].y_offset / 64.0, t_infos[i].cluster});
            t_pen += t_positions[i].x_advance / 64.0;
        }
        hb_buffer_destroy(t_buffer);
        hb_font_destroy(t_font);
        t_runs.push_back(std::move(t_run));
    }
    // Right-to-left text ends at its origin: the whole line moves left by its width.
    if (p_right_to_left)
        for (ZVPdfTextRun &t_run : t_runs)
            for (ZVPdfGlyph &t_glyph : t_run.glyphs)
                t_glyph.x -= t_pen;
    // Handed over only when every piece has been shaped, so a failure leaves the caller's vector
    // empty and not half filled.
    r_runs = std::move(t_runs);
    return true;
}
