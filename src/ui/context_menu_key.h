#pragma once
// Shift+F10 opens the focused control's context menu, as the Menu key does:
// keyboards without a Menu key have no other way to it.

namespace strovex {

// From now on, for the whole application; again is harmless.
void enableShiftF10ContextMenu();

} // namespace strovex
