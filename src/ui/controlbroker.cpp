/*
 * Hands out glyph pictures by number through one shared broker and answers with a plain grey
 * picture when none can be used.
 */
#include "ui/controlbroker.h"

#include "ui/colors.h"
#include "ui/glyphs.h"

#include <QFile>

TNEControlBroker::TNEControlBroker()
{
    InitGlyphResources();
}

void TNEControlBroker::GetGlyph(int index, QImage &bitmap) const
{
    if (index >= 0) {
        const QImage loaded = ReadGlyphResource(GlyphResourceName(index));
        // Callers cut the picture into two 16 x 16 halves, so another size is treated as missing.
        if (!loaded.isNull() && loaded.width() == 32 && loaded.height() == 16) {
            bitmap = loaded.convertToFormat(QImage::Format_BGR888);
            return;
        }
    }
    bitmap = QImage(32, 16, QImage::Format_BGR888);
    bitmap.fill(uicolors::NeutralGrey);
}

TNEControlBroker &ControlBroker()
{
    static TNEControlBroker broker;
    return broker;
}
