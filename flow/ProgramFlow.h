// What the main window does, whichever toolkit draws it: a conversion from
// the file chooser, a dropped log or the command line, run on its own thread
// while the window stays alive; its report; the About text; the end.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/ConvertArchive.h"
#include "conversion/ConvertLogFile.h"
#include "flow/FrontEnd.h"
#include "flow/PrefixDialogFlow.h"
#include "platform/DesktopFolder.h"
#include "platform/FolderOpener.h"
#include "report/RunReport.h"
#include "settings/Settings.h"

namespace pelavoro {

class RunWatch;

// Said after the path of a recent log that is gone.
inline constexpr char kGoneRecentLogText[] = " が見つかりません. 最近使ったログの一覧から外します";

// What the flow works with; the program passes the real services, tests
// pass stand-ins.
struct ProgramServices {
  const Settings& settings;
  const DesktopFolder& desktop;
  const FolderOpener& folderOpener;
  MessagePresenter& presenter;
  FileChooser& fileChooser;
  RunProgress& progress;
  // The Japanese manual (HTML) that F1 opens in the browser.
  std::filesystem::path manual{};
};

class ProgramFlow {
 public:
  ProgramFlow(const ProgramServices& services, ProgramEnd& end) : services_(services), end_(end) {}

  // The prefix dialog is created after the main window, as at start-up.
  void AttachPrefixDialog(PrefixDialogFlow& prefixDialog) { prefixDialog_ = &prefixDialog; }

  // One conversion: the prefix, the file chooser in the remembered folder,
  // then the run and its report. A typed name that cannot be read is said,
  // as a given log's is.
  void Button1Click();
  // A log given otherwise than through the file chooser (dropped on the
  // window, or named on the command line) converts as if it had been chosen;
  // one that is no file or cannot be opened is said, and nothing is written.
  void ConvertGivenLog(const std::filesystem::path& logPath);
  // Several logs or folders of logs given at once (dropped, or named on the
  // command line): one run over all of them. One log alone converts as
  // ConvertGivenLog does.
  void ConvertGivenLogs(const std::vector<std::filesystem::path>& paths);
  // Files and folders dropped on the window.
  void DropFiles(const std::vector<std::filesystem::path>& paths) { ConvertGivenLogs(paths); }
  void SubjectPrefixClick();
  // The logs converted last, newest first, for the File menu.
  std::vector<std::filesystem::path> RecentLogs() const;
  // A recent log chosen in the File menu converts as a given log does; one
  // that is gone is said and taken off the list.
  void RecentLogClick(const std::filesystem::path& log);
  // The File menu's item for the recent log at `index` (from 0): "&1 path".
  static std::string RecentLogItem(std::size_t index, const std::filesystem::path& log);
  // Shows `folder` in the file manager; when it cannot be shown, a box names
  // it and says why, and the program goes on.
  void ShowFolder(const std::filesystem::path& folder);
  // Opens the HTML page `page` in a browser, never in this program; with no
  // browser, or when it fails, a box names the page's file and says why.
  void ShowWebPage(const std::filesystem::path& page);
  // Opens the manual in the desktop's browser (F1).
  void Help1Click();
  // The About text, which begins with the main window's caption.
  void About2Click(std::string_view caption);
  // The person asks to end the program (button, menu, close box). It ends at
  // once, or when the prefix dialog is hidden, or when the run has stopped.
  void RequestEnd();
  bool Running() const { return running_ != nullptr; }
  // The main window's four lines for the stored output form: the design's
  // for the classic form, the chosen form and where it goes for the others.
  std::array<std::string_view, 4> DescriptionLines() const;

 private:
  void ConvertChosenLog(const std::filesystem::path& logPath, const std::string& prefix);
  void ConvertChosenLogs(const std::vector<std::filesystem::path>& paths,
                         const std::string& prefix);
  // ~EML on the desktop, the desktop folder made when missing; empty (and
  // said) when the desktop is not known.
  std::filesystem::path OutputFolder();
  // Runs `convert` on a thread of its own while the window waits on `watch`.
  template <typename Result>
  Result RunOffTheWindowThread(RunWatch& watch, const std::function<Result()>& convert);
  // A run into a folder another run holds is said in a box of its own;
  // true when `result` is that.
  bool SayFolderHeld(const ConversionResult& result);
  void ReportRun(const ConversionResult& result, const std::filesystem::path& outputFolder);
  void Report(const RunReport& report, const std::filesystem::path& outputFolder);
  // What cannot be read as a file (missing, a folder, not to be opened) is
  // said with its reason; nothing is written.
  bool CanBeReadAsLog(const std::filesystem::path& logPath);
  std::string CurrentPrefix() const;
  void EndIfAsked();

  ProgramServices services_;
  ProgramEnd& end_;
  PrefixDialogFlow* prefixDialog_ = nullptr;
  std::filesystem::path lastChosen_;  // the path chosen last since start
  RunWatch* running_ = nullptr;
  bool endAsked_ = false;
};

}  // namespace pelavoro
