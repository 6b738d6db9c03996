#include "qt/BoxText.h"

#include <QFontMetrics>
#include <QStringList>

#include <vector>

namespace pelavoro {
namespace {

// After these a Japanese line may break.
bool EndsAPhrase(QChar c) {
  static const QString kPunctuation = QStringLiteral("、。，．・：；！？）」』】〕〉》");
  return kPunctuation.contains(c);
}

struct Piece {
  QString text;
  bool afterSpace = false;  // a space stood before it (and goes where the line breaks)
};

// The paragraph's pieces, between which a line may break.
std::vector<Piece> PiecesOf(const QString& paragraph) {
  std::vector<Piece> pieces;
  const qsizetype size = paragraph.size();
  qsizetype at = 0;
  bool afterSpace = false;
  while (at < size) {
    if (paragraph[at] == u' ') {
      afterSpace = true;
      ++at;
      continue;
    }
    qsizetype end = at;
    const bool path = paragraph[at] == u'/' && (at == 0 || paragraph[at - 1] == u' ');
    if (path) {
      // A path may hold spaces; it ends where a Japanese word follows one.
      while (end < size &&
             !(paragraph[end] == u' ' && end + 1 < size && paragraph[end + 1].unicode() >= 0x80)) {
        ++end;
      }
      while (end > at && paragraph[end - 1] == u' ') --end;
    } else {
      while (end < size && paragraph[end] != u' ' && !EndsAPhrase(paragraph[end])) ++end;
      if (end < size && EndsAPhrase(paragraph[end])) ++end;
    }
    pieces.push_back({paragraph.mid(at, end - at), afterSpace});
    afterSpace = false;
    at = end;
  }
  return pieces;
}

QString WrappedParagraph(const QString& paragraph, const QFontMetrics& metrics, int width) {
  QStringList lines;
  QString line;
  for (const Piece& piece : PiecesOf(paragraph)) {
    const QString longer = line + (piece.afterSpace ? QStringLiteral(" ") : QString()) + piece.text;
    if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
      line = line.isEmpty() ? piece.text : longer;
    } else {
      lines.append(line);
      line = piece.text;
    }
  }
  lines.append(line);
  return lines.join(u'\n');
}

}  // namespace

QString WrappedBoxText(const QString& text, const QFontMetrics& metrics, int width) {
  QStringList paragraphs = text.split(u'\n');
  for (QString& paragraph : paragraphs) paragraph = WrappedParagraph(paragraph, metrics, width);
  return paragraphs.join(u'\n');
}

}  // namespace pelavoro
