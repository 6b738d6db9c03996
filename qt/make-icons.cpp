// Writes the program icon for the desktop's icon theme: make-icons FOLDER
// writes FOLDER/32x32/pelavoro.png, FOLDER/128x128/... and, for every other
// size a desktop asks for, FOLDER/scalable/pelavoro.svg (one square a pixel).
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>

#include "flow/ProgramIcon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make-icons FOLDER\n", stderr);
    return 64;
  }
  const QImage icon(pelavoro::kProgramIconXpm);
  for (int size : {32, 128}) {
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/%1x%1").arg(size);
    QDir().mkpath(folder);
    // The 32x32 picture grown without smoothing keeps its pixel look.
    const QImage scaled = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!scaled.save(folder + QStringLiteral("/pelavoro.png"))) return 1;
  }
  // The scalable picture: each pixel of the picture a square, drawn crisp.
  QDir().mkpath(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/scalable"));
  QFile svg(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/scalable/pelavoro.svg"));
  if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  QString text = QStringLiteral(
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" "
                     "shape-rendering=\"crispEdges\">\n")
                     .arg(icon.width())
                     .arg(icon.height());
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) {
      const QColor pixel = icon.pixelColor(x, y);
      if (pixel.alpha() == 0) continue;
      text += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"1\" height=\"1\" fill=\"%3\"/>\n")
                  .arg(x)
                  .arg(y)
                  .arg(pixel.name());
    }
  }
  text += QStringLiteral("</svg>\n");
  return svg.write(text.toUtf8()) > 0 && svg.flush() ? 0 : 1;
}
