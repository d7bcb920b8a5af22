// Font lookup through fontconfig: the requested family, weight, slant and language become a pattern,
// and the best match gives the file, face index and any synthetic emboldening or shear.
#include "platform/text/FontLocator.h"

#include "platform/TextEncoding.h"

#include "platform/text/FontFace.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace platform {

namespace {

// Lets every early return in the functions below release its pattern. `unique_ptr` skips the
// deleter for null, so a failed create or match needs no special case.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// Fontconfig's configuration for the life of the program; finishing it at exit frees what the library keeps.
class FontconfigSession {
public:
    FontconfigSession() : m_ready(FcInit() != FcFalse) {}
    ~FontconfigSession()
    {
        // Finishes the library only if initialisation succeeded, so the two calls stay paired.
        if (m_ready)
            FcFini();
    }
    // A copy would finish the library a second time from its own destructor.
    FontconfigSession(const FontconfigSession&) = delete;
    FontconfigSession& operator=(const FontconfigSession&) = delete;
    bool Ready() const { return m_ready; }

private:
    bool m_ready;
};

const FcChar8* Fc(const char* s)
{
    return reinterpret_cast<const FcChar8*>(s);
}

// An empty `family` is left out of the pattern, so the result is the face the configuration picks
// by default for this style. `LocateFont` uses that as its yardstick for unknown names. Null means
// the pattern or the match failed.
PatternPtr Match(const std::string& family, const FontRequest& request)
{
    PatternPtr pattern(FcPatternCreate());
    if (!pattern)
        return nullptr;
    if (!family.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY, Fc(family.c_str()));
    // Fontconfig has its own weight scale, so the OpenType class is converted first: 400 becomes
    // 80 and 700 becomes 200.
    FcPatternAddDouble(pattern.get(), FC_WEIGHT, FcWeightFromOpenTypeDouble(request.weight));
    FcPatternAddInteger(pattern.get(), FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (request.russian) {
        FcLangSet* langs = FcLangSetCreate();
        FcLangSetAdd(langs, Fc("ru"));
        // The pattern stores its own copy of the language set, so the local one must still be
        // destroyed.
        FcPatternAddLangSet(pattern.get(), FC_LANG, langs);
        FcLangSetDestroy(langs);
    }
    // Configuration rules, aliases included, must run first, then the defaults fill what is still
    // unset; `FcFontMatch` expects both done.
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern))
        return nullptr;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch)
        return nullptr;
    return match;
}

std::string StringOf(const FcPattern* p, const char* object)
{
    // The pointer received here belongs to the pattern; returning a `std::string` copies the text
    // so it outlives the match. A missing value gives an empty string.
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, 0, &value) != FcResultMatch || !value)
        return {};
    return reinterpret_cast<const char*>(value);
}

int IndexOf(const FcPattern* p)
{
    // Stays 0, the first face, when the pattern has no index.
    int index = 0;
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    return index;
}

// The index counts too, because one collection file can hold several faces.
bool SameFace(const FcPattern* a, const FcPattern* b)
{
    return StringOf(a, FC_FILE) == StringOf(b, FC_FILE) && IndexOf(a) == IndexOf(b);
}

bool HasFamily(const FcPattern* p, const std::string& family)
{
    FcChar8* value = nullptr;
    // A face may list several family names, so each is tried until fontconfig reports no further
    // value.
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        if (value && FcStrCmpIgnoreCase(value, Fc(family.c_str())) == 0)
            return true;
    }
    return false;
}

std::optional<FontLocation> LocationOf(const FcPattern* match)
{
    FontLocation location;
    location.file = StringOf(match, FC_FILE);
    if (location.file.empty())
        return std::nullopt;
    location.index = IndexOf(match);
    location.family = StringOf(match, FC_FAMILY);
    FcBool embolden = FcFalse;
    if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch)
        location.embolden = embolden != FcFalse;
    FcMatrix* matrix = nullptr;
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix) {
        // An identity matrix needs no shear and leaves the flag false; an `xy` of 0.2, for
        // example, sets it.
        location.hasMatrix = !(matrix->xx == 1 && matrix->xy == 0 && matrix->yx == 0 && matrix->yy == 1);
        location.matrix[0] = matrix->xx;
        location.matrix[1] = matrix->xy;
        location.matrix[2] = matrix->yx;
        location.matrix[3] = matrix->yy;
    }
    return location;
}

}

std::optional<FontLocation> LocateFont(const FontRequest& request)
{
    // Built on the first call and kept until exit; the patterns below are locals, gone before the
    // library is finished.
    static const FontconfigSession session;
    if (!session.Ready()) {
        TraceFont("fontconfig cannot be initialised");
        return std::nullopt;
    }
    const std::string family = Utf8FromWide(request.face);
    PatternPtr match = Match(family, request);
    // A substitute under another name is kept if it differs from the default face, since an alias
    // must have led to it.
    if (match && !family.empty() && !HasFamily(match.get(), family)) {
        // A match equal to the one for no family at all means the name was not recognised.
        PatternPtr generic = Match({}, request);
        if (generic && SameFace(match.get(), generic.get())) {
            TraceFont("no font for face \"" + family + "\"; using " + kFallbackFamily);
            match = Match(kFallbackFamily, request);
        }
    }
    // Catches a failed first match as well as a failed fallback lookup, which overwrites `match`.
    if (!match) {
        TraceFont("fontconfig finds no font for face \"" + family + "\"");
        return std::nullopt;
    }
    return LocationOf(match.get());
}

std::string Utf8FromWide(std::wstring_view text)
{
    return WideToUtf8(text);
}

}
