// The colours of the owner-drawn interface, shared by every control of the toolkit.
#pragma once

#include <QColor>

namespace uicolors {

inline constexpr QColor Panel{208, 216, 224};       // panels, bars, strips
inline constexpr QColor ViewBack{241, 243, 246};    // image view background
inline constexpr QColor Column{160, 176, 192};      // command column, progress frame
inline constexpr QColor Line{113, 124, 136};        // lines and frames
inline constexpr QColor Text{57, 62, 68};           // text and focused frame
inline constexpr QColor HotFill{241, 243, 246};     // a control under the mouse
inline constexpr QColor CheckedFrame{135, 148, 161};
inline constexpr QColor CheckedFill{231, 235, 239};
inline constexpr QColor CheckedHotFill{249, 250, 251};
inline constexpr QColor DisabledText{128, 128, 128};
inline constexpr QColor NeutralGrey{127, 127, 127}; // a glyph pixel that leaves the background
inline constexpr QColor MaskOlive{128, 128, 0};     // mask colour of the action image lists

} // namespace uicolors
