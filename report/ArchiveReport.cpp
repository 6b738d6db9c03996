#include "report/ArchiveReport.h"

#include <cstdint>
#include <string_view>

#include "file/PathText.h"
#include "html/SiteNames.h"
#include "report/MessageText.h"
#include "text/ByteString.h"

namespace pelavoro {
namespace {

std::string Count(std::size_t n) { return DecimalText(static_cast<std::int64_t>(n)); }

// "1 log", "2 logs"
std::string Counted(std::size_t n, std::string_view one, std::string_view many) {
  // Zero takes the plural: 0 gives "0 logs", 1 gives "1 log".
  return Count(n) + " " + std::string(n == 1 ? one : many);
}

// Whether a message that another log of its log id had too is written
// once: a Maildir's file, a page's article.
bool WritesOnce(MailFormat format) {
  return format == MailFormat::Maildir || format == MailFormat::Html;
}

// Messages written.
std::size_t Written(const ArchiveSummary& summary) {
  return WritesOnce(summary.format) ? summary.messages - summary.repeated : summary.messages;
}

std::string BoxPath(const std::filesystem::path& path) { return MarkedText(ShownPathText(path)); }

// Where the messages went, as the summary's first line says it, with its
// particle; set off by a blank only after a path.
std::string Place(const ArchiveSummary& summary) {
  const std::string folder = BoxPath(summary.outputFolder);
  switch (summary.format) {
    case MailFormat::Eml:
      return folder + " のログごとのフォルダに";
    case MailFormat::Mbox:
      return folder + " のログごとの mbox ファイルに";
    case MailFormat::Maildir:
      return "Maildir " + folder + " に";
    case MailFormat::Html:
      return folder + " のブラウザで読むページ (HTML)に";
  }
  return folder;
}

std::string JapaneseSummary(const ArchiveSummary& summary) {
  std::string text;
  if (summary.cancelled) text += "変換を中止しました.\r\n";
  if (summary.usersFileInTheWay) {
    // The reason names the file; nothing else was tried.
    text += "サイトのファイルの名前を持つファイルがあるため, " + Count(summary.logs) +
            "個のログのどれも変換せず, " + BoxPath(summary.outputFolder) +
            " には何も書き出しませんでした.";
  } else if (summary.earlierKept) {
    text += kEarlierPagesKept;
  } else {
    text += Count(summary.logs) + "個のログのうち " + Count(summary.converted) + "個を変換し, " +
            Count(Written(summary)) + "個のメッセージを " + Place(summary) + "書き出しました.";
  }
  if (summary.stopTooLate) text += "\r\n" + std::string(kStopTooLate);
  if (!summary.failed.empty() && !summary.usersFileInTheWay) {
    text += "\r\n" + Count(summary.failed.size()) + "個は変換できませんでした (詳細を参照).";
  }
  if (!summary.skipped.empty()) {
    text += "\r\nログではない " + Count(summary.skipped.size()) + "個のファイルは飛ばしました.";
  }
  if (summary.ownIds > 0) {
    text += "\r\n" + Count(summary.ownIds) +
            "個のメッセージは, 同じログ ID の別のログにその番号があったため, 別の ID にしました.";
  }
  if (summary.repeated > 0 && WritesOnce(summary.format)) {
    text += "\r\n" + Count(summary.repeated) +
            "個のメッセージは別のログにもあったため, 1 度だけ書き出しました.";
  }
  return text;
}

}  // namespace

std::string LogFailureLine(const LogOutcome& outcome, Language language) {
  if (const auto* stopped = std::get_if<Cancelled>(&outcome.result)) {
    if (stopped->earlierKept) {
      return ShownPathText(outcome.log) + (language == Language::Japanese
                                               ? ": 中止しました. 以前のページはそのままです"
                                               : ": stopped, the earlier pages left as they were");
    }
    return ShownPathText(outcome.log) +
           (language == Language::Japanese
                ? ": 中止しました. " + Count(stopped->count) + "個のメッセージは書き出し済みです"
                : ": stopped, " + Counted(stopped->count, "whole message", "whole messages") +
                      " kept");
  }
  if (const auto* out = std::get_if<OutOfMemory>(&outcome.result);
      out != nullptr && !out->earlierKept) {
    return PathText(outcome.log) + ": " + OutOfMemoryText(*out, language) +
           (language == Language::Japanese
                ? ". " + Count(out->written) + "個のメッセージは書き出し済みです"
                : ", " + Counted(out->written, "whole message", "whole messages") + " kept");
  }
  const RunReport report = ReportOf(outcome.result, language);
  std::string why = report.reason;
  if (why.empty()) {
    why = std::holds_alternative<NotALog>(outcome.result)
              ? (language == Language::Japanese ? "ログファイルではありません" : "not a log")
              : DisplayedMessage(report.message);
  }
  // An I/O failure names its own file; other reasons are the log's.
  if (std::holds_alternative<IoFailure>(outcome.result)) return why;
  return ShownPathText(outcome.log) + ": " + why;
}

std::string SkippedLine(const SkippedFile& file, Language language) {
  const bool japanese = language == Language::Japanese;
  if (file.notAFile) {
    return (japanese ? "普通のファイルではないので飛ばしました: " : "skipped, not a plain file: ") +
           ShownPathText(file.path);
  }
  return (japanese ? "ログではないので飛ばしました: " : "skipped, not a log: ") +
         ShownPathText(file.path);
}

RunReport ArchiveReportOf(const ArchiveSummary& summary, Language language) {
  RunReport report;
  // The summary is the program's own text, Japanese as the one-log run's
  // is (and the desktop's box); what went wrong follows `language`.
  report.message = JapaneseSummary(summary);
  if (summary.refused) {
    // Nothing was tried: the reason is all there is to say.
    report.message = IoFailureText(*summary.refused, language) + ".";
    report.box = ReportBox::Error;
    report.exitStatus = kExitUsage;
    return report;
  }
  // No log to try is no success: said as such, with what was named.
  const bool noLog = summary.logs == 0 && summary.failed.empty() && !summary.cancelled;
  if (noLog) {
    std::string named;
    for (const std::filesystem::path& input : summary.inputs) {
      named += (named.empty() ? "" : ", ") + BoxPath(input);
    }
    report.message = named + " にログが見つかりません.";
  }
  for (const LogOutcome& failed : summary.failed) {
    if (!report.reason.empty()) report.reason += "\n";
    report.reason += LogFailureLine(failed, language);
  }
  for (const SkippedFile& skipped : summary.skipped) {
    if (!report.reason.empty()) report.reason += "\n";
    report.reason += SkippedLine(skipped, language);
  }
  if (summary.cancelled) {
    report.exitStatus = kExitInterrupted;
  } else if (!summary.failed.empty()) {
    report.exitStatus = ReportOf(summary.failed.front().result, language).exitStatus;
  } else if (noLog) {
    report.exitStatus = kExitNotALog;
  }
  report.box = summary.failed.empty() && !noLog ? ReportBox::Message : ReportBox::Error;
  report.openFolder = summary.messages > 0;
  if (report.openFolder && summary.format == MailFormat::Html) {
    report.openFolder = false;
    report.openPage = summary.outputFolder / std::string(kIndexPage);
  }
  return report;
}

}  // namespace pelavoro
