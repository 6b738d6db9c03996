#include "win32/BoxText.h"

#include <vector>

namespace pelavoro::win32 {
namespace {

// After these a Japanese line may break.
bool EndsAPhrase(wchar_t c) {
  return std::wstring_view(L"、。，．・：；！？）」』】〕〉》").find(c) != std::wstring_view::npos;
}

struct Piece {
  std::wstring text;
  bool afterSpace = false;  // a space stood before it (and goes where the line breaks)
  bool path = false;
};

// A path begins with a drive ("C:\") or a share ("\\").
bool StartsAPath(std::wstring_view rest) {
  if (rest.starts_with(L"\\\\")) return true;
  return rest.size() >= 3 && rest[1] == L':' && rest[2] == L'\\' &&
         ((rest[0] >= L'A' && rest[0] <= L'Z') || (rest[0] >= L'a' && rest[0] <= L'z'));
}

// The paragraph's pieces, between which a line may break.
std::vector<Piece> PiecesOf(std::wstring_view paragraph) {
  std::vector<Piece> pieces;
  std::size_t at = 0;
  bool afterSpace = false;
  while (at < paragraph.size()) {
    if (paragraph[at] == L' ') {
      afterSpace = true;
      ++at;
      continue;
    }
    std::size_t end = at;
    const bool path = StartsAPath(paragraph.substr(at));
    if (path) {
      // A path may hold spaces; it ends where a Japanese word follows one.
      while (end < paragraph.size() && !(paragraph[end] == L' ' && end + 1 < paragraph.size() &&
                                         paragraph[end + 1] >= 0x80)) {
        ++end;
      }
      while (end > at && paragraph[end - 1] == L' ') --end;
    } else {
      while (end < paragraph.size() && paragraph[end] != L' ' && !EndsAPhrase(paragraph[end])) {
        ++end;
      }
      if (end < paragraph.size() && EndsAPhrase(paragraph[end])) ++end;
    }
    pieces.push_back({std::wstring(paragraph.substr(at, end - at)), afterSpace, path});
    afterSpace = false;
    at = end;
  }
  return pieces;
}

// A path too wide for a line, in pieces that each end after a "\".
std::vector<Piece> SplitAtSeparators(const Piece& path) {
  std::vector<Piece> pieces;
  std::size_t at = 0;
  while (at < path.text.size()) {
    std::size_t end = path.text.find(L'\\', at + 1);
    end = end == std::wstring::npos ? path.text.size() : end + 1;
    pieces.push_back({path.text.substr(at, end - at), at == 0 && path.afterSpace, true});
    at = end;
  }
  return pieces;
}

std::wstring WrappedParagraph(std::wstring_view paragraph,
                              const std::function<int(std::wstring_view)>& measure, int width) {
  std::vector<Piece> pieces;
  for (const Piece& piece : PiecesOf(paragraph)) {
    if (piece.path && measure(piece.text) > width) {
      for (const Piece& part : SplitAtSeparators(piece)) pieces.push_back(part);
    } else {
      pieces.push_back(piece);
    }
  }
  std::wstring lines;
  std::wstring line;
  for (const Piece& piece : pieces) {
    const std::wstring longer = line + (piece.afterSpace ? L" " : L"") + piece.text;
    if (line.empty() || measure(longer) <= width) {
      line = line.empty() ? piece.text : longer;
    } else {
      lines += line + L'\n';
      line = piece.text;
    }
  }
  return lines + line;
}

}  // namespace

std::wstring WrappedBoxText(std::wstring_view text,
                            const std::function<int(std::wstring_view)>& measure, int width) {
  std::wstring wrapped;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find(L'\n', at);
    wrapped += WrappedParagraph(text.substr(at, end - at), measure, width);
    if (end == std::wstring_view::npos) break;
    wrapped += L'\n';
    at = end + 1;
  }
  return wrapped;
}

}  // namespace pelavoro::win32
