// The window manager's frame around a top-level window's client area.
#pragma once

#include <QMargins>
#include <QRect>
#include <QWidget>

namespace korvan::app {

// As far as it is known: none until the window manager has framed the window.
inline QMargins FrameMargins(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

}  // namespace korvan::app
