#include "flow/ProgramFlow.h"

#include <exception>
#include <optional>
#include <thread>
#include <utility>
#include <variant>

#include "conversion/ArchivePlan.h"
#include "file/FileFailure.h"
#include "file/FileHandle.h"
#include "file/PathText.h"
#include "flow/AboutInfo.h"
#include "flow/Handlers.h"
#include "flow/RunWatch.h"
#include "flow/WindowDesign.h"
#include "mail/OutputFolder.h"
#include "platform/Cores.h"
#include "platform/Memory.h"
#include "report/ArchiveReport.h"
#include "report/MessageText.h"
#include "report/RunReport.h"

namespace pelavoro {

std::string ProgramFlow::CurrentPrefix() const {
  // The dialog's controls count, not the settings file.
  return prefixDialog_ != nullptr ? prefixDialog_->CurrentPrefix() : std::string();
}

void ProgramFlow::Button1Click() {
  if (running_ != nullptr) return;
  RunHandler(services_.presenter, [this] {
    const std::string prefix = CurrentPrefix();
    const std::vector<std::filesystem::path> chosen =
        services_.fileChooser.ChooseLogFiles({services_.settings.LoadInitialFolder(), lastChosen_});
    if (chosen.empty()) return;
    lastChosen_ = chosen.front();
    if (chosen.size() == 1) {
      // A typed name may name nothing readable: said, and the program goes on.
      if (CanBeReadAsLog(chosen.front())) ConvertChosenLog(chosen.front(), prefix);
    } else {
      ConvertChosenLogs(chosen, prefix);
    }
  });
  EndIfAsked();
}

void ProgramFlow::ConvertGivenLog(const std::filesystem::path& logPath) {
  if (running_ != nullptr) return;
  RunHandler(services_.presenter, [this, &logPath] {
    if (!CanBeReadAsLog(logPath)) return;
    lastChosen_ = logPath;  // the next file choice starts from it
    ConvertChosenLog(logPath, CurrentPrefix());
  });
  EndIfAsked();
}

void ProgramFlow::ConvertGivenLogs(const std::vector<std::filesystem::path>& paths) {
  if (running_ != nullptr || paths.empty()) return;
  if (IsSingleLog(paths)) {
    ConvertGivenLog(paths.front());
    return;
  }
  RunHandler(services_.presenter, [this, &paths] {
    lastChosen_ = paths.front();
    ConvertChosenLogs(paths, CurrentPrefix());
  });
  EndIfAsked();
}

bool ProgramFlow::CanBeReadAsLog(const std::filesystem::path& logPath) {
  int error = 0;
  switch (CheckLogAccess(logPath, error)) {
    case LogAccess::Folder:
      services_.presenter.ShowError(MarkedText(ShownPathText(logPath)) +
                                    " はファイルではありません");
      return false;
    case LogAccess::NotOpened:
      services_.presenter.ShowError(MarkedText(ShownPathText(logPath)) + " を開けません",
                                    ErrorText(error));
      return false;
    case LogAccess::Readable:
      break;
  }
  return true;
}

std::filesystem::path ProgramFlow::OutputFolder() {
  const std::filesystem::path desktop = services_.desktop.ReadDesktopPath();
  if (desktop.empty()) {
    // Never the root of the file system: nothing is created.
    ReportRun(IoFailure{FileAction::FindDesktop, "this user", 0}, {});
    return {};
  }
  // A fresh account may have no desktop folder yet: it is made, with the
  // folders above it, as the desktop's user-dirs tool would make it.
  std::error_code notMade;
  std::filesystem::create_directories(desktop, notMade);  // a failure shows as ~EML's
  return desktop / "~EML";
}

void ProgramFlow::ConvertChosenLog(const std::filesystem::path& logPath,
                                   const std::string& prefix) {
  const std::filesystem::path outputFolder = OutputFolder();
  if (outputFolder.empty()) return;
  services_.settings.SaveInitialDir(logPath);
  const OutputSettings output = services_.settings.LoadOutputSettings();
  ConversionRequest request{logPath, {outputFolder, prefix, output.encoding, output.format}};
  // Html: ~EML is held too while the run writes, as a run over several logs
  // holds it, for such a run writes the same place.
  std::optional<pelavoro::OutputFolder> desktopFolder;
  std::optional<FolderLock> desktopLock;
  std::string place;  // the log's own folder in ~EML, when the run made it
  if (output.format == MailFormat::Html) {
    try {
      CreateFolderIfMissing(outputFolder);
      desktopFolder.emplace(outputFolder);
      desktopLock.emplace(*desktopFolder);
    } catch (const IoFailureError& failure) {
      ReportRun(failure.Failure(), outputFolder);
      return;
    }
    // Every forum numbers from 00001: one log's site in ~EML would take
    // another's pages, index and search. Each log's goes into the place a
    // run over several logs gives it, which the same log finds again.
    const ArchivePlan plan = PlanArchive({logPath}, request.output, {}, SystemFileTree{});
    if (!plan.logs.empty() && !plan.logs.front().place.empty()) {
      try {
        const pelavoro::OutputFolder placeFolder(*desktopFolder, plan.logs.front().place);
        if (placeFolder.Made()) place = plan.logs.front().place;
        request.output.folder = placeFolder.Path();
        request.folderAboveHeld = true;
      } catch (const IoFailureError& failure) {
        desktopLock.reset();
        ReportRun(failure.Failure(), outputFolder);
        return;
      }
    }
  }
  RunWatch watch;
  if (output.format == MailFormat::Html) watch.SetFinalStage(kWritingPagesText);
  request.progress = [&watch](std::uint64_t read, std::uint64_t size) {
    return watch.Report(read, size);
  };
  request.messageBegun = [&watch] { watch.MessageBegun(); };
  const ConversionResult result = RunOffTheWindowThread<ConversionResult>(
      watch, [&request] { return ConvertLogFile(request); });
  // ~EML stays, as it does for every form; only a place made for a log that
  // wrote nothing goes again, as in a run over several logs.
  if (!place.empty() && !std::holds_alternative<MessagesWritten>(result)) {
    desktopFolder->RemoveEmptyFolder(place);
  }
  desktopLock.reset();  // not held while the report's box is shown
  ReportRun(result, request.output.folder);
  // Offered again only when it converted; after the report, so that a
  // settings write that fails cannot hide what the run did.
  if (std::holds_alternative<MessagesWritten>(result)) services_.settings.SaveRecentLog(logPath);
}

void ProgramFlow::ConvertChosenLogs(const std::vector<std::filesystem::path>& paths,
                                    const std::string& prefix) {
  const std::filesystem::path outputFolder = OutputFolder();
  if (outputFolder.empty()) return;
  services_.settings.SaveInitialDir(paths.front());
  const OutputSettings output = services_.settings.LoadOutputSettings();
  KeepFreedMemoryForReuse();
  ArchiveRequest request{.inputs = paths,
                         .output = {outputFolder, prefix, output.encoding, output.format},
                         .workers = UsableCores()};
  RunWatch watch;
  if (output.format == MailFormat::Html) watch.SetFinalStage(kWritingPagesText);
  request.progress = [&watch](const ArchiveProgress& progress) {
    watch.MessagesWrittenSoFar(progress.messages);
    return watch.Report(progress.bytesRead, progress.bytes);
  };
  std::vector<std::filesystem::path> converted;  // in the order they converted
  request.logDone = [&converted](const LogOutcome& done) {
    if (std::holds_alternative<MessagesWritten>(done.result)) converted.push_back(done.log);
  };
  const ArchiveSummary summary =
      RunOffTheWindowThread<ArchiveSummary>(watch, [&request] { return ConvertArchive(request); });
  // Another run holds the output folder: no log was tried.
  for (const LogOutcome& failed : summary.failed) {
    if (SayFolderHeld(failed.result)) return;
  }
  // One box for the whole run; the logs that failed are its details.
  Report(ArchiveReportOf(summary, Language::Japanese), outputFolder);
  services_.settings.SaveRecentLogs(converted);
}

template <typename Result>
Result ProgramFlow::RunOffTheWindowThread(RunWatch& watch, const std::function<Result()>& convert) {
  std::optional<Result> result;
  std::exception_ptr failure;
  {
    running_ = &watch;
    // However the wait ends, the run is asked to stop before it is joined.
    struct Stopping {
      ProgramFlow& flow;
      RunWatch& watch;
      ~Stopping() {
        watch.RequestCancel();
        flow.running_ = nullptr;
      }
    };
    std::jthread run([&] {
      try {
        result.emplace(convert());
      } catch (...) {
        failure = std::current_exception();
      }
      watch.Finish();
    });
    const Stopping stopping{*this, watch};
    services_.progress.Wait(watch);
  }
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}

bool ProgramFlow::SayFolderHeld(const ConversionResult& result) {
  const auto* failure = std::get_if<IoFailure>(&result);
  if (failure == nullptr || failure->action != FileAction::FolderInUse) return false;
  // No fault of this program nor of the disk: the other run ends, and this
  // one can be started again; the box says why on its own, and the program
  // goes on.
  services_.presenter.ShowError(MarkedText(IoFailureText(*failure, Language::Japanese)));
  return true;
}

void ProgramFlow::ReportRun(const ConversionResult& result,
                            const std::filesystem::path& outputFolder) {
  if (SayFolderHeld(result)) return;
  // Everything the desktop program says is Japanese, the reasons too.
  Report(ReportOf(result, Language::Japanese), outputFolder);
}

void ProgramFlow::Report(const RunReport& report, const std::filesystem::path& outputFolder) {
  if (report.box == ReportBox::Error) {
    services_.presenter.ShowError(report.message, report.reason);
  } else {
    services_.presenter.ShowMessage(report.message, report.reason);
  }
  // Once the person has asked the program to end, it ends after the box: no
  // other program's window pops up.
  if (!endAsked_) {
    if (report.openFolder) ShowFolder(outputFolder);
    if (!report.openPage.empty()) ShowWebPage(report.openPage);
  }
  if (report.endProgram) end_.EndProgram(kExitIoFailure);
}

void ProgramFlow::SubjectPrefixClick() {
  if (prefixDialog_ == nullptr || running_ != nullptr) return;
  RunHandler(services_.presenter, [this] { prefixDialog_->ShowPrefixDialog(); });
  EndIfAsked();
}

std::array<std::string_view, 4> ProgramFlow::DescriptionLines() const {
  const OutputSettings output = services_.settings.LoadOutputSettings();
  switch (output.format) {
    case MailFormat::Mbox:
      return form1::kMboxLines;
    case MailFormat::Maildir:
      return form1::kMaildirLines;
    case MailFormat::Html:
      return form1::kHtmlLines;
    case MailFormat::Eml:
      break;
  }
  if (output.encoding == MailEncoding::Utf8) return form1::kUtf8EmlLines;
  return {form1::kLabel1.text, form1::kLabel2.text, form1::kLabel3.text, form1::kLabel4.text};
}

std::vector<std::filesystem::path> ProgramFlow::RecentLogs() const {
  std::vector<std::filesystem::path> logs;
  for (const std::string& log : services_.settings.LoadRecentLogs()) {
    logs.push_back(PathFromUtf8(log));
  }
  return logs;
}

void ProgramFlow::RecentLogClick(const std::filesystem::path& log) {
  if (running_ != nullptr) return;
  std::error_code unknown;
  if (std::filesystem::status(log, unknown).type() == std::filesystem::file_type::not_found) {
    RunHandler(services_.presenter, [this, &log] {
      services_.presenter.ShowError(MarkedText(ShownPathText(log)) + kGoneRecentLogText);
      services_.settings.ForgetRecentLog(log);
    });
    return;
  }
  ConvertGivenLog(log);
}

namespace {

// `log` as a menu shows it: a long folder loses its middle, the file's name
// stays whole, so that the menu keeps a width a screen holds.
std::string ShortenedPath(const std::filesystem::path& log) {
  constexpr std::size_t kMostCharacters = 60;
  const std::string text = ShownPathText(log);
  std::vector<std::size_t> starts;  // of each character (UTF-8)
  for (std::size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) starts.push_back(at);
  }
  if (starts.size() <= kMostCharacters) return text;
  const std::string name = ShownPathText(log.filename());
  std::size_t nameCharacters = 0;
  for (const char byte : name) nameCharacters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  const std::size_t folderCharacters = starts.size() - nameCharacters;
  // What the folder may keep besides "…": its start and its end, halved.
  const std::size_t kept =
      kMostCharacters > nameCharacters + 1 ? kMostCharacters - nameCharacters - 1 : 0;
  const std::size_t head = (kept + 1) / 2;
  const std::size_t tail = kept - head;
  const std::size_t tailFrom = starts[folderCharacters - tail];
  return text.substr(0, starts[head]) + "…" + text.substr(tailFrom);
}

}  // namespace

std::string ProgramFlow::RecentLogItem(std::size_t index, const std::filesystem::path& log) {
  return "&" + std::to_string(index + 1) + " " + MarkedText(ShortenedPath(log));
}

void ProgramFlow::Help1Click() {
  RunHandler(services_.presenter, [this] {
    std::error_code unknown;
    if (!std::filesystem::is_regular_file(services_.manual, unknown)) {
      services_.presenter.ShowError(
          "使い方のファイル " + MarkedText(ShownPathText(services_.manual)) + " が見つかりません");
      return;
    }
    ShowWebPage(services_.manual);
  });
}

namespace {

// Why a folder or a page was not shown, as the person reads it.
std::string WhyNotShown(const ShowOutcome& outcome) {
  switch (outcome.why) {
    case NotShown::NoProgram:
      return "フォルダを開くプログラム (ファイルマネージャ) がありません";
    case NotShown::NotStarted:
      return outcome.program + " を起動できません: " + ErrorText(outcome.error);
    case NotShown::Failed:
      return outcome.program + " が失敗しました (終了コード " + std::to_string(outcome.error) + ")";
    case NotShown::None:
      break;
  }
  return {};
}

}  // namespace

void ProgramFlow::ShowFolder(const std::filesystem::path& folder) {
  const ShowOutcome outcome = services_.folderOpener.OpenFolder(folder);
  if (outcome.why == NotShown::None) return;
  services_.presenter.ShowError("フォルダ " + MarkedText(ShownPathText(folder)) +
                                " を開けません: " + WhyNotShown(outcome));
}

void ProgramFlow::ShowWebPage(const std::filesystem::path& page) {
  if (services_.folderOpener.OpenPage(page)) return;
  services_.presenter.ShowMessage("ブラウザが見つかりません.\r\n" +
                                  MarkedText(ShownPathText(page)) + " をブラウザで開いてください.");
}

void ProgramFlow::About2Click(std::string_view caption) {
  RunHandler(services_.presenter, [this, caption] {
    const std::string text = std::string(caption) + "\r\n\r\n作成者: " + kAuthorName;
    services_.presenter.ShowMessage(text);
  });
}

void ProgramFlow::RequestEnd() {
  // What was typed in the shown prefix dialog is not lost, and a run stops
  // with whole files only: the end waits for them.
  if (running_ != nullptr) {
    endAsked_ = true;
    running_->RequestCancel();
    return;
  }
  if (prefixDialog_ != nullptr && prefixDialog_->Shown()) {
    endAsked_ = true;
    return;
  }
  end_.EndProgram(kExitFilesWritten);
}

void ProgramFlow::EndIfAsked() {
  if (std::exchange(endAsked_, false)) end_.EndProgram(kExitFilesWritten);
}

}  // namespace pelavoro
