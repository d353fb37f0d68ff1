#pragma once
// A print job recorded on an enhanced metafile: the device context stands in for a printer, and
// every text output comes back with the position it was drawn at and the font it was drawn in.

#include <string>
#include <vector>

#include "log/win32api.h"

struct PRINTEDTEXT {
    POINT at;
    std::wstring text;
    std::wstring face;
    LONG height;
};

class METAFILETEXT {
public:
    // On the screen's resolution, as the printer's stand-in.
    METAFILETEXT() : dc(CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr)) {}
    ~METAFILETEXT() { Close(); }
    METAFILETEXT(const METAFILETEXT&) = delete;
    METAFILETEXT& operator=(const METAFILETEXT&) = delete;

    HDC Dc() const { return dc; }
    // Ends the recording and reads every text output back, in order.
    std::vector<PRINTEDTEXT> Close()
    {
        std::vector<PRINTEDTEXT> texts;
        if (!dc)
            return texts;
        HENHMETAFILE recorded = CloseEnhMetaFile(dc);
        dc = nullptr;
        READING reading;
        reading.texts = &texts;
        EnumEnhMetaFile(nullptr, recorded, Record, &reading, nullptr);
        DeleteEnhMetaFile(recorded);
        return texts;
    }
    // The texts without their positions, one after the other.
    static std::wstring Joined(const std::vector<PRINTEDTEXT>& texts)
    {
        std::wstring all;
        for (const PRINTEDTEXT& t : texts)
            all += t.text;
        return all;
    }

private:
    struct FONT {
        DWORD handle;
        std::wstring face;
        LONG height;
    };
    struct READING {
        std::vector<PRINTEDTEXT>* texts = nullptr;
        POINT current{};
        std::vector<FONT> fonts;
        FONT selected{};
    };

    // Text drawn with the current position as reference records (0, 0): the position is the
    // one the last move set.
    static int CALLBACK Record(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data)
    {
        auto* reading = reinterpret_cast<READING*>(data);
        switch (record->iType) {
        case EMR_MOVETOEX:
            reading->current = POINT{reinterpret_cast<const EMRMOVETOEX*>(record)->ptl.x,
                                     reinterpret_cast<const EMRMOVETOEX*>(record)->ptl.y};
            break;
        case EMR_EXTCREATEFONTINDIRECTW: {
            auto* font = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(record);
            reading->fonts.push_back(
                {font->ihFont, font->elfw.elfLogFont.lfFaceName, font->elfw.elfLogFont.lfHeight});
            break;
        }
        case EMR_SELECTOBJECT: {
            DWORD handle = reinterpret_cast<const EMRSELECTOBJECT*>(record)->ihObject;
            for (const FONT& font : reading->fonts)
                if (font.handle == handle)
                    reading->selected = font;
            break;
        }
        case EMR_EXTTEXTOUTW: {
            auto* out = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
            auto* chars = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) +
                                                           out->emrtext.offString);
            reading->texts->push_back({reading->current, std::wstring(chars, out->emrtext.nChars),
                                       reading->selected.face, reading->selected.height});
            break;
        }
        default:
            break;
        }
        return 1;
    }

    HDC dc;
};
