/*
 * Turns a failed file step into one line of text, in English or Japanese, and into the exception
 * that carries it. ThrowIoFailure packs the action, path and error number into an IoFailure, and
 * the IoFailureError made from it builds its what() text with IoFailureText. It keeps the record
 * too, so a catcher can take it from Failure() and word it again in the other language. Each
 * language has its own table of phrases, and an action added to FileAction needs an entry in both.
 */
#include "file/FileFailure.h"

#include <utility>

#include "file/FileHandle.h"
#include "file/PathText.h"

namespace pelavoro {

// The path follows after one space, so some phrases end in a comma or a colon that leads into it.
// The views point at string literals and stay valid for the whole run.
std::string_view FileActionText(FileAction action) {
  switch (action) {
    case FileAction::Open:
      return "cannot open";
    case FileAction::Read:
      return "cannot read";
    case FileAction::Create:
      return "cannot create";
    case FileAction::Write:
      return "cannot write";
    case FileAction::SetTime:
      return "cannot set the time of";
    case FileAction::Close:
      return "cannot close";
    case FileAction::Rename:
      return "cannot rename";
    case FileAction::Lock:
      return "cannot lock";
    case FileAction::OpenFolder:
      return "cannot open the folder";
    case FileAction::FolderInUse:
      return "another conversion is writing into";
    case FileAction::PlaceTaken:
      return "another file took the place of";
    case FileAction::FindDesktop:
      return "cannot find the desktop folder of";
    case FileAction::WriteIntoInput:
      return "cannot write into the folder the logs are read from,";
    case FileAction::LockNotAFile:
      return "the lock file is no plain file, cannot lock with";
    case FileAction::LockNotOurs:
      return "a file of the user's has the lock's name, left as it is:";
    case FileAction::LogHasTheName:
      return "the log itself would be written over, left as it is:";
    case FileAction::NotOurFile:
      return "a file of the user's has the name of a page of the site, left as it is:";
    case FileAction::LogChanged:
      return "the log was cut short or written to while it was read, nothing after its last whole "
             "message taken:";
  }
  // Reached only by a value that is no enumerator. The switch has no default, so a compiler that
  // warns about unhandled enumerators can point at an action added without words.
  return "cannot use";
}

namespace {

// The same in Japanese: the words before and after the path.
std::pair<std::string_view, std::string_view> JapaneseAction(FileAction action) {
  // The path stands inside the Japanese sentence, so each phrase comes in two halves: for Open the
  // first is empty and the path leads, for OpenFolder a word goes before it. The spaces around the
  // path belong to the halves.
  switch (action) {
    case FileAction::Open:
      return {"", " を開けません"};
    case FileAction::Read:
      return {"", " を読めません"};
    case FileAction::Create:
      return {"", " を作れません"};
    case FileAction::Write:
      return {"", " に書き込めません"};
    case FileAction::SetTime:
      return {"", " の日時を設定できません"};
    case FileAction::Close:
      return {"", " を閉じられません"};
    case FileAction::Rename:
      return {"", " の名前を変えられません"};
    case FileAction::Lock:
      return {"", " をロックできません"};
    case FileAction::OpenFolder:
      return {"フォルダ ", " を開けません"};
    case FileAction::FolderInUse:
      return {"別の変換が ", " に書き込んでいます"};
    case FileAction::PlaceTaken:
      return {"別のファイルが ", " に置かれました"};
    case FileAction::FindDesktop:
      return {"デスクトップフォルダが見つかりません", ""};  // whose goes without saying
    case FileAction::WriteIntoInput:
      return {"ログを読むフォルダ ", " には書き出せません"};
    case FileAction::LockNotAFile:
      return {"", " は普通のファイルではないので, ロックに使えません"};
    case FileAction::LockNotOurs:
      return {"", " はロック用のファイルではないので, そのままにしました"};
    case FileAction::LogHasTheName:
      return {"ログ自身が ", " なので, 書き出さずにそのままにしました"};
    case FileAction::NotOurFile:
      return {"", " は Pelavoro が書いたページではないので, 書き出さずにそのままにしました"};
    case FileAction::LogChanged:
      return {"ログ ",
              " が読んでいる間に短くなったか書き換えられたので, 最後の完全な発言までにしました"};
  }
  return {"", " を使えません"};
}

}  // namespace

// The base class is initialized before failure_, so the text is made while `failure` is still
// whole and only then is it moved. No language is passed, so what() is in English.
IoFailureError::IoFailureError(IoFailure failure)
    : std::runtime_error(IoFailureText(failure)), failure_(std::move(failure)) {}

void ThrowIoFailure(FileAction action, const std::filesystem::path& path, int error) {
  throw IoFailureError(IoFailure{action, path, error});
}

std::string IoFailureText(const IoFailure& failure, Language language) {
  std::string text;
  if (language == Language::Japanese) {
    const auto [before, after] = JapaneseAction(failure.action);
    // The Japanese sentence for the desktop is complete without a path, so the path is left out
    // here; the English one still names it.
    text = failure.action == FileAction::FindDesktop
               ? std::string(before)
               : std::string(before) + ShownPathText(failure.path) + std::string(after);
  } else {
    text = std::string(FileActionText(failure.action)) + " " + ShownPathText(failure.path);
  }
  // 0: the action says it all, no error of the system is behind it.
  if (failure.error != 0) text += ": " + ErrorText(failure.error);
  // The clauses from here on depend on their own fields alone, so several can follow one another
  // in the same text.
  if (failure.removed > 0) {
    const std::string count = std::to_string(failure.removed);
    text += language == Language::Japanese
                ? "（この変換が作った " + count + " 個のファイルは消しました）"
                : " (the " + count + " files this run had made there were removed)";
  }
  if (failure.earlierKept) {
    text += language == Language::Japanese ? "（以前のページはそのままです）"
                                           : " (the earlier pages are left as they were)";
  }
  // An unset optional is not equal to 0, so three cases are told apart: 0 says that nothing was
  // written whole, 3 gives the count and the place, and unset adds nothing.
  if (failure.wholeMessages == 0u) {
    text += language == Language::Japanese ? "（書き出し済みのメッセージはありません）"
                                           : " (no message had been written whole)";
  } else if (failure.wholeMessages) {
    const std::string count = std::to_string(*failure.wholeMessages);
    const std::string where = ShownPathText(failure.wholeIn);
    text += language == Language::Japanese
                ? "（書き出し済みの " + count + " 個のメッセージは " + where + " にあります）"
                : " (the " + count + (count == "1" ? " message" : " messages") +
                      " written whole before it " + (count == "1" ? "is" : "are") + " in " + where +
                      ")";
  }
  return text;
}

}  // namespace pelavoro
