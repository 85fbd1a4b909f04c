// The glyph source: reads the glyph pictures compiled into the program.
#pragma once

#include <QImage>

class TNEControlBroker {
public:
    // Registers the glyph resources.
    TNEControlBroker();

    // The 32 x 16 glyph picture of the number, 24-bit. -1, a number without picture or a
    // picture that cannot be read give the neutral grey (RGB 127,127,127) picture instead.
    void GetGlyph(int index, QImage &bitmap) const;
};

// The one glyph source of the program, made on first use.
TNEControlBroker &ControlBroker();
