#pragma once
// The pictures of the main window's picture buttons (transport, the top
// strip's commands, tempo and key steps, the list lock), drawn here as plain
// shapes in the bar's light colour so they read on its dark face.

#include <QIcon>

#include <string>

namespace zv::shell {

// The picture of the named button; a null icon for a button that shows a
// caption instead.
QIcon ButtonPicture(const std::string& control);

}  // namespace zv::shell
