#pragma once

namespace ombrel {

/// Blocks the UI thread for `milliseconds` while still delivering paint, timer and posted
/// events, but no keyboard or mouse input: the window keeps painting during the pause after
/// "ERASE!", yet the user cannot act on it. The main frame may use it for
/// IVarionHost::WaitKeepingUiPainted.
void VarionUiWait(int milliseconds);

} // namespace ombrel
