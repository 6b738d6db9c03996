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
  bool path = false;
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
    pieces.push_back({paragraph.mid(at, end - at), afterSpace, path});
    afterSpace = false;
    at = end;
  }
  return pieces;
}

// A path too wide for any box, in pieces that each end after a "/", so that
// every part of it can be read.
std::vector<Piece> SplitAtSeparators(const Piece& path) {
  std::vector<Piece> pieces;
  qsizetype at = 0;
  while (at < path.text.size()) {
    qsizetype end = path.text.indexOf(u'/', at + 1);
    end = end < 0 ? path.text.size() : end + 1;
    pieces.push_back({path.text.mid(at, end - at), at == 0 && path.afterSpace, true});
    at = end;
  }
  return pieces;
}

QString WrappedParagraph(const QString& paragraph, const QFontMetrics& metrics, int width,
                         int widest) {
  std::vector<Piece> pieces;
  for (const Piece& piece : PiecesOf(paragraph)) {
    if (piece.path && metrics.horizontalAdvance(piece.text) > widest) {
      for (const Piece& part : SplitAtSeparators(piece)) pieces.push_back(part);
    } else {
      pieces.push_back(piece);
    }
  }
  QStringList lines;
  QString line;
  for (const Piece& piece : pieces) {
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

QString WrappedBoxText(const QString& text, const QFontMetrics& metrics, int width, int widest) {
  QStringList paragraphs = text.split(u'\n');
  for (QString& paragraph : paragraphs) {
    paragraph = WrappedParagraph(paragraph, metrics, width, widest);
  }
  return paragraphs.join(u'\n');
}

}  // namespace pelavoro
