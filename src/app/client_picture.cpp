// SPDX-License-Identifier: GPL-3.0-or-later
#include "client_picture.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace {
// The image's pixel for a colour value: the colour value holds red in its low byte, the
// image blue.
QRgb ImagePixel(std::uint32_t colour) {
  return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// A frame at a display's usual rate: showing the picture more often costs time and
// shows nothing more.
constexpr qint64 kFrameMilliseconds = 16;
}  // namespace

ClientPicture::ClientPicture(QWidget& window) : window_(window) {}

void ClientPicture::Reset(QSize size, QColor background, const QRect& whiteArea) {
  image_ = QImage(size, QImage::Format_RGB32);
  image_.fill(background);
  if (!image_.isNull()) QPainter(&image_).fillRect(whiteArea, Qt::white);
  width_ = image_.width();
  height_ = image_.height();
  pixels_ = nullptr;
  changed_.Take();
}

bool ClientPicture::Contains(std::int32_t x, std::int32_t y) const {
  return x >= 0 && y >= 0 && x < width_ && y < height_;
}

QRgb& ClientPicture::Pixel(std::int32_t x, std::int32_t y) {
  // scanLine() would check for sharing and count a detach at every pixel, which took a
  // third of a render pass's time on the window's thread. The pixels' address is kept
  // instead and looked up again (detaching) only when a copy of the image shares them,
  // such as a snapshot of the picture taken between two commands.
  if (pixels_ == nullptr || !image_.isDetached()) {
    pixels_ = reinterpret_cast<QRgb*>(image_.bits());
    pixelsPerLine_ = image_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  }
  return pixels_[y * pixelsPerLine_ + x];
}

void ClientPicture::SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) {
  if (!Contains(x, y)) return;
  Pixel(x, y) = ImagePixel(colour);
  changed_.Add(x, x, y);
}

void ClientPicture::SetPixels(std::int32_t x, std::int32_t y, const std::uint32_t* colours,
                              std::int32_t count) {
  const mandel::ClippedRun run = mandel::ClipRun(x, count, width_);
  if (y < 0 || y >= height_ || run.From == run.To) return;
  QRgb* const pixels = &Pixel(run.From, y);
  const std::uint32_t* const source = colours + (run.From - x);
  for (std::int32_t i = 0; i < run.To - run.From; ++i) pixels[i] = ImagePixel(source[i]);
  changed_.Add(run.From, run.To - 1, y);
}

void ClientPicture::InvertPixel(std::int32_t x, std::int32_t y) {
  if (!Contains(x, y)) return;
  Pixel(x, y) ^= 0x00FFFFFF;
  changed_.Add(x, x, y);
}

void ClientPicture::RowPainted() {
  if (sinceShown_.isValid() && sinceShown_.elapsed() < kFrameMilliseconds) return;
  ShowNow();
}

void ClientPicture::Flush() {
  const QRegion changed = changed_.Take();
  if (!changed.isEmpty()) window_.update(changed);
}

void ClientPicture::ShowNow() {
  const QRegion changed = changed_.Take();
  if (!changed.isEmpty()) window_.repaint(changed);
  // The window system's own requests (a part of the window uncovered) are answered too;
  // pointer, keyboard and close requests stay queued until the command has ended.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  sinceShown_.restart();
}
