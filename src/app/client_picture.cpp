#include "client_picture.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

namespace {
// A frame at a display's usual rate: showing the picture more often costs time and
// shows nothing more.
constexpr qint64 kFrameMilliseconds = 16;
}  // namespace

ClientPicture::ClientPicture(QWidget& window) : window_(window) {}

void ClientPicture::Reset(QSize size, QColor background, const QRect& whiteArea) {
  image_ = QImage(size, QImage::Format_RGB32);
  image_.fill(background);
  if (!image_.isNull()) QPainter(&image_).fillRect(whiteArea, Qt::white);
  dirty_ = QRect();
}

bool ClientPicture::Contains(std::int32_t x, std::int32_t y) const {
  return x >= 0 && y >= 0 && x < image_.width() && y < image_.height();
}

void ClientPicture::SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) {
  if (!Contains(x, y)) return;
  // The colour value holds red in its low byte; the image holds blue there.
  reinterpret_cast<QRgb*>(image_.scanLine(y))[x] =
      qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  dirty_ |= QRect(x, y, 1, 1);
}

void ClientPicture::InvertPixel(std::int32_t x, std::int32_t y) {
  if (!Contains(x, y)) return;
  reinterpret_cast<QRgb*>(image_.scanLine(y))[x] ^= 0x00FFFFFF;
  dirty_ |= QRect(x, y, 1, 1);
}

void ClientPicture::RowPainted() {
  if (sinceShown_.isValid() && sinceShown_.elapsed() < kFrameMilliseconds) return;
  ShowNow();
}

void ClientPicture::Flush() {
  if (dirty_.isEmpty()) return;
  window_.update(dirty_);
  dirty_ = QRect();
}

void ClientPicture::ShowNow() {
  if (!dirty_.isEmpty()) window_.repaint(dirty_);
  dirty_ = QRect();
  // The window system's own requests (a part of the window uncovered) are answered too;
  // pointer, keyboard and close requests stay queued until the command has ended.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  sinceShown_.restart();
}
