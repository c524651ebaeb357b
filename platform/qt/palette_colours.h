// The desktop's colour scheme as the layer's system colours. Under a light
// scheme the layer keeps its own light colours, so that the program looks
// exactly as it always has; under a dark one (window colour darker than its
// text) the system colours come from Qt's palette. A change of the desktop's
// palette is passed on at once: the colours are read again and every
// top-level window receives WM_SYSCOLORCHANGE and is repainted.
#pragma once

class QPalette;

namespace platform::qt
{

// True when the palette's window colour is darker than its text.
bool PaletteIsDark(const QPalette& palette);

// Sets the layer's system colours from `palette`.
void UseSystemColoursOf(const QPalette& palette);

// Reads the application's palette into the system colours and tells every
// top-level window.
void SystemPaletteChanged();

} // namespace platform::qt
