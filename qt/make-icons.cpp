// Writes the program icon as PNG files for the desktop's icon theme:
// make-icons FOLDER writes FOLDER/32x32/pelavoro.png and FOLDER/128x128/....
#include <QDir>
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
  return 0;
}
