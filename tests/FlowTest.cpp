// The desktop program's flow without any window: what a click, a drop, the
// prefix and output-form dialogs and an end request do, on both systems.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "file/FileHandle.h"
#include "file/PathText.h"
#include "flow/OutputFormFlow.h"
#include "flow/PrefixDialogFlow.h"
#include "flow/ProgramFlow.h"
#include "flow/RunWatch.h"
#include "mail/OutputFolder.h"
#include "report/MessageText.h"
#include "report/RunReport.h"
#include "tests/support/FlowFakes.h"
#include "tests/support/TestSupport.h"

namespace pelavoro {
namespace {

class FakePrefixView : public PrefixDialogView {
 public:
  PrefixValues ShownValues() const override { return values; }
  void ShowValues(const PrefixValues& shown) override { values = shown; }
  void HideDialog() override { shown = false; }
  // Returns as soon as the hook does, whether or not the dialog was hidden, so a test cannot hang.
  // `shown` stays true unless the hook presses something that leads to HideDialog.
  void ShowUntilHidden() override {
    shown = true;
    if (whileShown) whileShown();
  }
  // Stands for the controls in both directions: a test assigns it to type, and the flow overwrites
  // it through ShowValues.
  PrefixValues values;
  bool shown = false;
  std::function<void()> whileShown;  // what the person does in the dialog
};

class FakeOutputView : public OutputFormView {
 public:
  OutputSettings ChosenForm() const override { return chosen; }
  // Replaces `chosen`, so a test that calls FormShow must make its choice after that call.
  void ShowForm(const OutputSettings& form) override { chosen = form; }
  void CloseDialog() override { closed = true; }
  OutputSettings chosen;
  bool closed = false;
};

// One message numbered 00007, so a conversion gives the single file 00007.eml and a count of 1.
const std::string kLog =
    "00007/00001 ID00000007Seven            A subject\r\n"
    "(  8)  97/03/14 12:34\r\n"
    "text\r\n";

// The flow with its prefix dialog over stand-ins and a temporary folder
// holding the settings file, the desktop and the logs.
struct Program {
  // Declared first because the paths below are built from it; it is also destroyed last, after
  // everything that uses the folder.
  testing::TempDir dir;
  std::filesystem::path iniPath = dir / "Pelavoro.ini";
  std::filesystem::path desktopPath = dir / "Desktop";
  std::filesystem::path output = desktopPath / "~EML";
  Settings settings{iniPath};
  testing::FakeDesktop desktop{desktopPath};
  testing::FakeOpener opener;
  testing::FakePresenter presenter;
  testing::FakeChooser chooser;
  testing::FakeProgress progress;
  testing::FakeEnd end;
  FakePrefixView prefixView;
  PrefixDialogFlow prefixDialog{settings, presenter, prefixView};
  ProgramFlow flow{{settings, desktop, opener, presenter, chooser, progress}, end};

  // FormCreate puts the stored values, or the defaults, into prefixView. A test therefore types
  // its own values after construction, or they would be overwritten.
  Program() {
    prefixDialog.FormCreate();
    flow.AttachPrefixDialog(prefixDialog);
  }
  std::filesystem::path Log(std::string_view name, std::string_view bytes) {
    std::filesystem::create_directories(dir / "logs");
    testing::WriteBytes(dir / "logs" / name, bytes);
    return dir / "logs" / name;
  }
};

TEST(Flow, CancellingTheChooserWritesNothing) {
  Program program;
  program.flow.Button1Click();
  ASSERT_EQ(program.chooser.choices.size(), 1u);
  // With nothing stored yet there is no remembered folder to start in.
  EXPECT_TRUE(program.chooser.choices[0].startFolder.empty());  // the system's default
  EXPECT_FALSE(std::filesystem::exists(program.iniPath));
  EXPECT_FALSE(std::filesystem::exists(program.desktopPath / "~EML"));
  EXPECT_TRUE(program.presenter.messages.empty());
  EXPECT_EQ(program.progress.waits, 0);
}

TEST(Flow, AChosenLogConvertsWithTheDialogsPrefixAndIsRemembered) {
  Program program;
  program.prefixView.values = {"[¥#]", true};  // typed, not saved: the controls count
  const auto log = program.Log("forum.log", kLog);
  program.chooser.answer = {log};
  program.flow.Button1Click();
  EXPECT_EQ(program.presenter.messages,
            std::vector<std::string>{"1" + std::string(kFilesWrittenMessage)});
  EXPECT_EQ(program.opener.opened, std::vector<std::filesystem::path>{program.output});
  EXPECT_EQ(program.progress.waits, 1);
  // The ¥# of the template becomes the message number, so [¥#] gives [00007] before the subject.
  // The leading line break ties the match to the start of a header line.
  EXPECT_NE(testing::ReadBytes(program.output / "00007.eml").find("\r\nSubject: [00007] A subject"),
            std::string::npos);
  EXPECT_TRUE(program.end.statuses.empty());

  // The next choice starts in the remembered folder, with the last path.
  program.chooser.answer.clear();
  program.flow.Button1Click();
  // A cancelled choice is recorded too, so the second entry shows what the chooser was offered.
  ASSERT_EQ(program.chooser.choices.size(), 2u);
  EXPECT_EQ(program.chooser.choices[1].startFolder, program.dir / "logs");
  EXPECT_EQ(program.chooser.choices[1].preselected, log);
}

TEST(Flow, ARememberedFolderLosesOneFinalSeparatorUnlessADriveEndsBeforeIt) {
  const struct {
    std::string stored;
    std::string startFolder;
  } cases[] = {
      {"/logs/", "/logs"},
      {"/", "/"},
      {"x:/", "x:/"},
      {"/logs", "/logs"},
  };
  for (const auto& row : cases) {
    Program program;
    // Written after the flow was built, so the stored folder has to be read at the click.
    IniFile(program.iniPath).Write("Initial Dir", "Dir", row.stored);
    program.flow.Button1Click();
    ASSERT_EQ(program.chooser.choices.size(), 1u);
    EXPECT_EQ(program.chooser.choices[0].startFolder.generic_string(), row.startFolder)
        << row.stored;
  }
}

// The log's folder is saved and ~EML made before the message is shown, and
// it stays, made or there.
TEST(Flow, AFileThatIsNoLogStillSavesItsFolderAndMakesTheOutputFolder) {
  for (const bool there : {false, true}) {
    Program program;
    if (there) std::filesystem::create_directories(program.output);
    program.chooser.answer = {program.Log("notes.txt", "no log here\r\n")};
    bool readyBeforeMessage = false;
    program.presenter.onMessage = [&] {
      readyBeforeMessage =
          std::filesystem::is_directory(program.output) &&
          std::filesystem::path(program.settings.LoadInitialDir()) == program.dir / "logs" / "";
    };
    program.flow.Button1Click();
    EXPECT_EQ(program.presenter.messages, std::vector<std::string>{std::string(kNotALogMessage)});
    EXPECT_TRUE(readyBeforeMessage);
    EXPECT_TRUE(std::filesystem::is_directory(program.output));
    EXPECT_TRUE(testing::FileNames(program.output).empty());
    EXPECT_TRUE(program.opener.opened.empty());
  }
}

TEST(Flow, AnIoFailureIsToldInJapaneseThenTheProgramEnds) {
  Program program;
  std::filesystem::create_directories(program.desktopPath);
  testing::WriteBytes(program.output, "not a folder");  // no message file can be made
  program.chooser.answer = {program.Log("forum.log", kLog)};
  program.flow.Button1Click();
  EXPECT_EQ(program.presenter.errors, std::vector<std::string>{std::string(kIoFailureMessage)});
  EXPECT_EQ(program.presenter.details.size(), 1u);
  EXPECT_EQ(program.end.statuses, std::vector<int>{kExitIoFailure});
}

// A log named on the command line, dropped, or typed in the file chooser
// may be anything: what is no readable file is said with its reason (a
// path's "&" shown as it is), nothing is written, the program goes on.
TEST(Flow, ALogThatCannotBeReadIsRefusedAndTheProgramGoesOn) {
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed in the file chooser" : "given");
    Program program;
    const auto logs = program.dir / "logs";
    std::filesystem::create_directories(logs);
    for (const auto& path : {program.dir / "gone & lost.log", logs}) {
      if (typed) {
        program.chooser.answer = {path};
        program.flow.Button1Click();
      } else {
        program.flow.ConvertGivenLog(path);
      }
    }
    EXPECT_EQ(
        program.presenter.errors,
        (std::vector<std::string>{PathText(program.dir / "gone && lost.log") + " を開けません",
                                  PathText(logs) + " はファイルではありません"}));
    EXPECT_EQ(program.presenter.details[0], ErrorText(testing::kNoSuchFile));
    EXPECT_TRUE(program.presenter.messages.empty());
    EXPECT_TRUE(program.end.statuses.empty());
    EXPECT_FALSE(std::filesystem::exists(program.iniPath));
    EXPECT_FALSE(std::filesystem::exists(program.output));
    EXPECT_EQ(program.progress.waits, 0);
  }
}

// Several logs chosen together, or a folder dropped: one run, a folder per
// log in ~EML, one box that sums it up with the failed logs as its details;
// the program goes on.
TEST(Flow, SeveralLogsOrAFolderConvertInOneRunWithOneBox) {
  Program program;
  const auto notes = program.Log("notes.txt", "no log here\r\n");
  program.chooser.answer = {program.Log("a.log", kLog), notes};
  program.flow.Button1Click();
  ASSERT_EQ(program.presenter.errors.size(), 1u);
  EXPECT_EQ(program.presenter.errors[0], "2個のログのうち 1個を変換し, 1個のメッセージを " +
                                             PathText(program.output) +
                                             " のログごとのフォルダに書き出しました.\r\n"
                                             "1個は変換できませんでした (詳細を参照).");
  EXPECT_EQ(program.presenter.details[0], PathText(notes) + ": ログファイルではありません");
  EXPECT_EQ(testing::FileNames(program.output / "a"), std::vector<std::string>{"00007.eml"});
  EXPECT_EQ(program.progress.waits, 1);

  const auto folder = program.dir / "forum";
  std::filesystem::create_directories(folder / "1997");
  testing::WriteBytes(folder / "1997" / "x.log", kLog);
  testing::WriteBytes(folder / "y.log", kLog);
  program.flow.DropFiles({folder});
  ASSERT_EQ(program.presenter.messages.size(), 1u);
  EXPECT_EQ(program.presenter.messages[0], "2個のログのうち 2個を変換し, 2個のメッセージを " +
                                               PathText(program.output) +
                                               " のログごとのフォルダに書き出しました.");
  EXPECT_EQ(testing::FileNames(program.output), (std::vector<std::string>{"a", "x", "y"}));
  EXPECT_EQ(program.opener.opened.size(), 2u);
  EXPECT_TRUE(program.end.statuses.empty());
}

TEST(Flow, ASettingsWriteFailureIsShownAndNoConversionRuns) {
  Program program;
  std::filesystem::create_directory(program.iniPath);  // cannot become a file
  program.chooser.answer = {program.Log("forum.log", kLog)};
  program.flow.Button1Click();
  EXPECT_EQ(program.presenter.errors,
            std::vector<std::string>{PathText(program.iniPath) + " に書き込めません"});
  // Why, in the box's details: the folder in the file's place is no file.
  ASSERT_EQ(program.presenter.details.size(), 1u);
  EXPECT_FALSE(program.presenter.details[0].empty());
  EXPECT_EQ(program.progress.waits, 0);
  EXPECT_FALSE(std::filesystem::exists(program.output));
  EXPECT_TRUE(program.end.statuses.empty());
}

TEST(Flow, TheRunUsesTheStoredOutputForm) {
  Program program;
  FakeOutputView view;
  OutputFormFlow dialog(program.settings, program.presenter, view);
  dialog.FormShow();
  EXPECT_EQ(view.chosen.format, MailFormat::Eml);
  // Set after FormShow, which has just filled the view with the stored form. The dialog and the
  // flow share one Settings, so OK is enough for the next run to see the choice.
  view.chosen = {MailEncoding::Utf8, MailFormat::Mbox};
  dialog.OKBtnClick();
  EXPECT_TRUE(view.closed);
  program.flow.ConvertGivenLog(program.Log("forum.log", kLog));
  EXPECT_TRUE(std::filesystem::is_regular_file(program.output / "forum.mbox"));
}

// Html: the browser shows the site's index instead of the folder; with no
// browser a box names the file to open.
TEST(Flow, PagesOpenInTheBrowserOrABoxNamesTheIndex) {
  for (const bool browser : {true, false}) {
    Program program;
    program.opener.browser = browser;
    program.settings.SaveOutputSettings({MailEncoding::ShiftJis, MailFormat::Html});
    program.flow.ConvertGivenLog(program.Log("forum.log", kLog));
    const std::filesystem::path site = program.output / "forum";
    EXPECT_TRUE(std::filesystem::is_regular_file(site / "00007.html"));
    EXPECT_TRUE(program.opener.opened.empty());
    EXPECT_EQ(program.opener.pages, std::vector<std::filesystem::path>{site / "index.html"});
    ASSERT_EQ(program.presenter.messages.size(), browser ? 1u : 2u);
    EXPECT_EQ(program.presenter.messages[0], "1個のメッセージを " + PathText(site) +
                                                 " にブラウザで読むページ (HTML)で書き出しました.");
    if (!browser) {
      EXPECT_EQ(program.presenter.messages[1], "ブラウザが見つかりません.\r\n" +
                                                   PathText(site / "index.html") +
                                                   " をブラウザで開いてください.");
    }
  }
}

// Html converted again and stopped: the box says the earlier pages stay as
// they were, and they do; no page is opened.
TEST(Flow, AStoppedRerunOfPagesSaysTheEarlierPagesStay) {
  Program program;
  program.settings.SaveOutputSettings({MailEncoding::ShiftJis, MailFormat::Html});
  std::string log;
  for (int i = 1; i <= 12000; ++i) {
    char head[96];
    std::snprintf(head, sizeof head, "%05d/00001 ID00000007Seven            Subject %d\r\n", i, i);
    log += std::string(head) + "(  8)  97/03/14 12:34\r\ntext of a message\r\n";
  }
  const auto path = program.Log("forum.log", log);
  program.flow.ConvertGivenLog(path);
  const std::filesystem::path site = program.output / "forum";
  ASSERT_TRUE(std::filesystem::is_regular_file(site / "00007.html"));
  std::map<std::string, std::string> before;
  for (const auto& entry : std::filesystem::directory_iterator(site)) {
    before[entry.path().filename().string()] = testing::ReadBytes(entry.path());
  }
  program.presenter.messages.clear();
  program.opener.pages.clear();
  program.progress.onWait = [&](RunWatch& run) {
    while (!run.Done() && run.MessagesWritten() == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    run.RequestCancel();
  };
  program.flow.ConvertGivenLog(path);
  ASSERT_EQ(program.presenter.messages.size(), 1u);
  EXPECT_EQ(program.presenter.messages[0], "変換を中止しました.\r\n以前のページはそのままです.");
  std::map<std::string, std::string> after;
  for (const auto& entry : std::filesystem::directory_iterator(site)) {
    after[entry.path().filename().string()] = testing::ReadBytes(entry.path());
  }
  EXPECT_TRUE(after == before);
  EXPECT_TRUE(program.opener.pages.empty());
}

// Every forum numbers its messages from 00001: in html each log's site has a
// place of its own in ~EML, so that a second forum never takes the first
// one's pages, index or search, and the same log again replaces its own.
TEST(Flow, EachLogsPagesKeepAPlaceOfTheirOwn) {
  Program program;
  program.settings.SaveOutputSettings({MailEncoding::Utf8, MailFormat::Html});
  const std::string other =
      "00007/00001 ID00000009Other            Another forum's seven\r\n"
      "(  8)  98/08/01 09:00\r\n"
      "other text\r\n";
  const auto first = program.Log("forumA.log", kLog);
  // ~EML is held while the pages are written, and free again once the box says so.
  bool freeWhileSaid = false;
  program.presenter.onMessage = [&] {
    const OutputFolder folder(program.output);
    const FolderLock held(folder);
    freeWhileSaid = true;
  };
  program.flow.ConvertGivenLog(first);
  program.presenter.onMessage = nullptr;
  EXPECT_TRUE(freeWhileSaid);
  // Something of the person's where a place would go is never written into.
  testing::WriteBytes(program.output / "forumB", "mine");
  program.flow.ConvertGivenLog(program.Log("forumB.log", other));
  EXPECT_EQ(testing::ReadBytes(program.output / "forumB"), "mine");
  const std::string firstPage = testing::ReadBytes(program.output / "forumA" / "00007.html");
  EXPECT_NE(firstPage.find("A subject"), std::string::npos);
  EXPECT_NE(testing::ReadBytes(program.output / "forumA" / "index.html").find("A subject"),
            std::string::npos);
  const std::string secondPage = testing::ReadBytes(program.output / "forumB-2" / "00007.html");
  EXPECT_NE(secondPage.find("Another forum"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(program.output / "index.html"));
  EXPECT_FALSE(std::filesystem::exists(program.output / "00007.html"));

  // The same log again: its own place, replaced.
  testing::WriteBytes(first, std::string(kLog).replace(kLog.find("A subject"), 9, "Rewritten"));
  program.flow.ConvertGivenLog(first);
  EXPECT_NE(testing::ReadBytes(program.output / "forumA" / "00007.html").find("Rewritten"),
            std::string::npos);
  EXPECT_EQ(testing::FileNames(program.output),
            (std::vector<std::string>{"forumA", "forumB", "forumB-2"}));
  EXPECT_EQ(program.opener.pages,
            (std::vector<std::filesystem::path>{program.output / "forumA" / "index.html",
                                                program.output / "forumB-2" / "index.html",
                                                program.output / "forumA" / "index.html"}));
  EXPECT_TRUE(program.presenter.errors.empty());

  // Several logs at once: the site's own index over theirs, as before.
  program.flow.DropFiles({program.Log("x.log", kLog), program.Log("y.log", other)});
  EXPECT_TRUE(std::filesystem::is_regular_file(program.output / "x" / "00007.html"));
  EXPECT_EQ(program.opener.pages.back(), program.output / "index.html");

  // A file that is no log leaves no place of its own; an earlier log's stays.
  program.flow.ConvertGivenLog(program.Log("notes.txt", "no log here\r\n"));
  EXPECT_EQ(program.presenter.messages.back(), std::string(kNotALogMessage));
  EXPECT_FALSE(std::filesystem::exists(program.output / "notes"));
  EXPECT_TRUE(std::filesystem::is_regular_file(program.output / "forumA" / "00007.html"));
}

// The mail forms still write straight into ~EML.
TEST(Flow, MailFormsWriteIntoTheDesktopFolderItself) {
  for (const auto& [format, written] :
       {std::pair{MailFormat::Eml, "00007.eml"}, std::pair{MailFormat::Mbox, "forum.mbox"},
        std::pair{MailFormat::Maildir, "new"}}) {
    Program program;
    program.settings.SaveOutputSettings({MailEncoding::Utf8, format});
    program.flow.ConvertGivenLog(program.Log("forum.log", kLog));
    EXPECT_TRUE(std::filesystem::exists(program.output / written)) << written;
    EXPECT_EQ(program.opener.opened, std::vector<std::filesystem::path>{program.output});
  }
}

TEST(Flow, AFailedOutputFormWriteKeepsTheDialogOpen) {
  Program program;
  std::filesystem::create_directory(program.iniPath);
  FakeOutputView view;
  OutputFormFlow dialog(program.settings, program.presenter, view);
  view.chosen = {MailEncoding::Utf8, MailFormat::Maildir};
  dialog.OKBtnClick();
  EXPECT_FALSE(view.closed);
  EXPECT_EQ(program.presenter.errors.size(), 1u);
}

// The prefix kept from before is named too when the form becomes Shift_JIS.
TEST(Flow, SwitchingToShiftJisWarnsOfTheStoredPrefixsLostCharacters) {
  const struct {
    const char* description;
    MailEncoding before, chosen;
    PrefixValues stored;
    std::vector<std::string> messages;
    MailFormat formBefore = MailFormat::Eml, formChosen = MailFormat::Eml;
  } cases[] = {
      {"to Shift_JIS",
       MailEncoding::Utf8,
       MailEncoding::ShiftJis,
       {"€😀[\\#]", true},
       {PrefixLossWarning("€😀")}},
      {"to UTF-8", MailEncoding::ShiftJis, MailEncoding::Utf8, {"€😀[\\#]", true}, {}},
      {"Shift_JIS kept", MailEncoding::ShiftJis, MailEncoding::ShiftJis, {"€😀", true}, {}},
      // Pages are UTF-8 whatever encoding is stored for the mail forms.
      {"pages to Shift_JIS mail",
       MailEncoding::ShiftJis,
       MailEncoding::ShiftJis,
       {"€😀", true},
       {PrefixLossWarning("€😀")},
       MailFormat::Html,
       MailFormat::Eml},
      {"to pages",
       MailEncoding::Utf8,
       MailEncoding::ShiftJis,
       {"€😀", true},
       {},
       MailFormat::Eml,
       MailFormat::Html},
      {"switch off", MailEncoding::Utf8, MailEncoding::ShiftJis, {"€😀", false}, {}},
      {"nothing lost", MailEncoding::Utf8, MailEncoding::ShiftJis, {"【\\#】", true}, {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.description);
    Program program;
    program.settings.SaveOutputSettings({row.before, row.formBefore});
    program.settings.SavePrefixSettings(row.stored.templateText, row.stored.effective);
    FakeOutputView view;
    OutputFormFlow dialog(program.settings, program.presenter, view);
    view.chosen = {row.chosen, row.formChosen};
    dialog.OKBtnClick();
    EXPECT_TRUE(view.closed);
    EXPECT_EQ(program.presenter.messages, row.messages);
    EXPECT_EQ(program.settings.LoadOutputSettings().encoding, row.chosen);
  }
}

// A long path is shortened in the menu in its middle: the file's name whole.
TEST(Flow, ARecentLogsMenuItemKeepsTheNameAndShortensALongFolder) {
  const std::filesystem::path shortLog = std::filesystem::path("logs") / "R&D.log";
  EXPECT_EQ(ProgramFlow::RecentLogItem(0, shortLog), "&1 " + MarkedText(PathText(shortLog)));
  std::filesystem::path longLog = "top";
  for (int i = 1; i <= 9; ++i) longLog /= "とても長いフォルダの名前_" + std::to_string(i);
  longLog /= "long2.log";
  const std::string item = ProgramFlow::RecentLogItem(1, longLog);
  const std::string text = PathText(longLog);
  EXPECT_EQ(item.substr(0, 3), "&2 ");
  EXPECT_EQ(item.substr(3, 3), text.substr(0, 3));  // the start of the folder
  // The start and the end of the path itself, cut between characters.
  const std::size_t cut = item.find("…");
  ASSERT_NE(cut, std::string::npos) << item;
  EXPECT_EQ(text.substr(0, cut - 3), item.substr(3, cut - 3));
  const std::string end = item.substr(cut + std::string_view("…").size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end) << item;
  const std::string name = PathText(std::filesystem::path("_9") / "long2.log");
  EXPECT_EQ(item.substr(item.size() - name.size()), name) << item;
  std::size_t characters = 0;
  for (const char byte : item) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  EXPECT_LE(characters, 3 + 60u) << item;
  // A name longer than the menu's room is kept whole all the same.
  const std::string longName(70, 'n');
  EXPECT_EQ(ProgramFlow::RecentLogItem(0, longLog.parent_path() / longName), "&1 …" + longName);
}

// A folder with no log in it (empty, or only files that are no log) is a
// failure that names it; no folder is shown.
TEST(Flow, AFolderWithNoLogIsSaidAndNothingIsShown) {
  for (const bool withNotes : {false, true}) {
    SCOPED_TRACE(withNotes ? "a file that is no log" : "empty");
    Program program;
    const std::filesystem::path folder = program.dir / "empty folder";
    std::filesystem::create_directory(folder);
    if (withNotes) testing::WriteBytes(folder / "notes.txt", "no log\r\n");
    program.flow.ConvertGivenLogs({folder});
    EXPECT_TRUE(program.presenter.messages.empty());
    ASSERT_EQ(program.presenter.errors.size(), 1u);
    EXPECT_EQ(program.presenter.errors[0], PathText(folder) + " にログが見つかりません.");
    EXPECT_EQ(program.presenter.details[0].empty(), !withNotes);
    EXPECT_TRUE(program.opener.opened.empty());
    EXPECT_TRUE(program.end.statuses.empty());
  }
}

TEST(Flow, TheMainWindowsLinesSayTheChosenForm) {
  const struct {
    OutputSettings form;
    std::string_view first;
  } cases[] = {
      {{MailEncoding::ShiftJis, MailFormat::Eml}, "Nifty のログファイルを *.eml に変換して"},
      {{MailEncoding::Utf8, MailFormat::Eml}, "Nifty のログを *.eml (UTF-8) に変換して"},
      {{MailEncoding::ShiftJis, MailFormat::Mbox}, "Nifty のログファイルを mbox に変換して"},
      {{MailEncoding::Utf8, MailFormat::Maildir}, "Nifty のログファイルを Maildir に変換して"},
      {{MailEncoding::Utf8, MailFormat::Html}, "Nifty のログファイルを HTML に変換して"},
  };
  for (const auto& row : cases) {
    Program program;
    program.settings.SaveOutputSettings(row.form);
    EXPECT_EQ(program.flow.DescriptionLines()[0], row.first);
  }
}

// Every log that converted is offered again, however it was given, the
// latest first and at most four; one that failed is not; one that is gone
// is said and taken off when chosen.
TEST(Flow, ConvertedLogsAreOfferedAgainNewestFirst) {
  Program program;
  const auto a = program.Log("a.log", kLog);
  const auto b = program.Log("b.log", kLog);
  for (const auto& log : {a, b, a}) program.flow.ConvertGivenLog(log);
  EXPECT_EQ(program.flow.RecentLogs(), (std::vector<std::filesystem::path>{a, b}));

  const auto notes = program.Log("notes.txt", "no log here\r\n");
  program.flow.ConvertGivenLog(notes);  // not a log
  program.chooser.answer = {b, notes, program.Log("c.log", kLog)};
  program.flow.Button1Click();  // a multi-selection with a failure
  const auto c = program.dir / "logs" / "c.log";
  EXPECT_EQ(program.flow.RecentLogs(), (std::vector<std::filesystem::path>{c, b, a}));

  const auto forum = program.dir / "forum & co";  // "&" is doubled in a box's text
  std::filesystem::create_directories(forum);
  testing::WriteBytes(forum / "x.log", kLog);
  testing::WriteBytes(forum / "y.log", "nothing\r\n");
  testing::WriteBytes(forum / "z.log", kLog);
  program.flow.DropFiles({forum});
  EXPECT_EQ(program.flow.RecentLogs(),
            (std::vector<std::filesystem::path>{forum / "z.log", forum / "x.log", c, b}));

  const std::size_t boxes = program.presenter.errors.size();
  std::filesystem::remove(forum / "x.log");
  program.flow.RecentLogClick(forum / "x.log");
  ASSERT_EQ(program.presenter.errors.size(), boxes + 1);
  EXPECT_EQ(program.presenter.errors.back(),
            PathText(program.dir / "forum && co" / "x.log") + kGoneRecentLogText);
  EXPECT_EQ(program.flow.RecentLogs(), (std::vector<std::filesystem::path>{forum / "z.log", c, b}));
  EXPECT_FALSE(std::filesystem::exists(program.output / "x.log"));
  program.flow.RecentLogClick(c);  // still there: it converts again
  EXPECT_EQ(program.flow.RecentLogs(), (std::vector<std::filesystem::path>{c, forum / "z.log", b}));
  EXPECT_EQ(program.presenter.errors.size(), boxes + 1);
}

// A run into a folder another run holds says so; the program goes on, and
// a run started again once the folder is free converts.
TEST(Flow, AFolderAnotherRunHoldsIsSaidAndTheProgramGoesOn) {
  Program program;
  const auto log = program.Log("forum.log", kLog);
  const auto other = program.Log("other.log", kLog);
  std::filesystem::create_directories(program.output);
  {
    const OutputFolder folder(program.output);
    const FolderLock held(folder);
    program.flow.ConvertGivenLog(log);
    program.flow.ConvertGivenLogs({log, other});
    // Html goes into a place of the log's own, but not while another run
    // may be writing that place as one of its logs'.
    program.settings.SaveOutputSettings({MailEncoding::ShiftJis, MailFormat::Html});
    program.flow.ConvertGivenLog(log);
    program.settings.SaveOutputSettings({MailEncoding::ShiftJis, MailFormat::Eml});
  }
  const std::string said = "別の変換が " + PathText(program.output) + " に書き込んでいます";
  EXPECT_EQ(program.presenter.errors, (std::vector<std::string>{said, said, said}));
  EXPECT_EQ(program.presenter.details, (std::vector<std::string>{"", "", ""}));
  EXPECT_TRUE(program.end.statuses.empty());
  EXPECT_TRUE(program.flow.RecentLogs().empty());
  EXPECT_TRUE(program.opener.opened.empty());
  EXPECT_TRUE(program.opener.pages.empty());
  EXPECT_FALSE(std::filesystem::exists(program.output / "forum"));

  program.flow.ConvertGivenLog(log);
  EXPECT_EQ(program.presenter.messages.size(), 1u);
  EXPECT_EQ(testing::FileNames(program.output), std::vector<std::string>{"00007.eml"});
}

// F1 opens the manual in a browser; without one a box names the manual's
// file. A missing manual is said.
TEST(Flow, HelpOpensTheManualOrSaysItIsMissing) {
  Program program;
  program.flow.Help1Click();  // none given
  EXPECT_EQ(program.presenter.errors.size(), 1u);
  EXPECT_TRUE(program.opener.pages.empty());

  const auto manual = program.dir / "manual-ja.html";
  testing::WriteBytes(manual, "<html></html>");
  ProgramFlow flow({program.settings, program.desktop, program.opener, program.presenter,
                    program.chooser, program.progress, manual},
                   program.end);
  flow.Help1Click();
  EXPECT_EQ(program.opener.pages, std::vector<std::filesystem::path>{manual});
  EXPECT_TRUE(program.presenter.messages.empty());
  EXPECT_TRUE(program.opener.opened.empty());  // never handed to whatever opens files

  program.opener.browser = false;
  flow.Help1Click();
  ASSERT_EQ(program.presenter.messages.size(), 1u);
  EXPECT_EQ(program.presenter.messages[0],
            "ブラウザが見つかりません.\r\n" + PathText(manual) + " をブラウザで開いてください.");
  EXPECT_TRUE(program.end.statuses.empty());
}

// After a run, a folder the file manager cannot show is named with why;
// the program goes on.
TEST(Flow, AFolderThatCannotBeShownIsSaidWithWhy) {
  const struct {
    ShowOutcome outcome;
    std::string why;
  } cases[] = {
      {{NotShown::NoProgram, 0, "xdg-open"},
       "フォルダを開くプログラム (ファイルマネージャ) がありません"},
      {{NotShown::NotStarted, ENOENT, "xdg-open"},
       "xdg-open を起動できません: " + ErrorText(ENOENT)},
      {{NotShown::Failed, 4, "xdg-open"}, "xdg-open が失敗しました (終了コード 4)"},
  };
  for (const auto& row : cases) {
    Program program;
    program.opener.folderOutcome = row.outcome;
    program.flow.ConvertGivenLog(program.Log("forum.log", kLog));
    ASSERT_EQ(program.presenter.messages.size(), 1u) << row.why;  // the run's own box
    EXPECT_EQ(program.presenter.errors,
              std::vector<std::string>{"フォルダ " + PathText(program.output) +
                                       " を開けません: " + row.why});
    EXPECT_TRUE(program.end.statuses.empty());
  }
}

TEST(Flow, TheAboutTextBeginsWithTheCaption) {
  Program program;
  program.flow.About2Click("Pelavoro ver. 1.2");
  ASSERT_EQ(program.presenter.messages.size(), 1u);
  // Only what is real: no placeholder mail or home-page address.
  EXPECT_EQ(program.presenter.messages[0], "Pelavoro ver. 1.2\r\n\r\n作成者: Pelavoro project");
}

TEST(Flow, AnEndRequestEndsAtOnceOrWhenTheDialogIsHiddenOrTheRunHasStopped) {
  {
    Program program;
    program.flow.RequestEnd();
    EXPECT_EQ(program.end.statuses, std::vector<int>{kExitFilesWritten});
  }
  {
    Program program;
    program.prefixView.whileShown = [&] {
      program.flow.RequestEnd();
      EXPECT_TRUE(program.end.statuses.empty());  // what was typed is not lost
      program.prefixView.values.templateText = "kept";
      program.prefixDialog.OKBtnClick();
    };
    program.flow.SubjectPrefixClick();
    EXPECT_EQ(program.settings.LoadPrefixSettings().prefixTemplate, "kept");
    EXPECT_EQ(program.end.statuses, std::vector<int>{kExitFilesWritten});
  }
  {
    Program program;
    bool stopAsked = false;
    program.progress.onWait = [&](RunWatch& run) {
      program.flow.RequestEnd();
      stopAsked = run.CancelRequested();
      EXPECT_TRUE(program.end.statuses.empty());
    };
    program.flow.ConvertGivenLog(program.Log("forum.log", kLog));
    EXPECT_TRUE(stopAsked);
    EXPECT_EQ(program.presenter.messages.size(), 1u);  // the run's report first
    EXPECT_EQ(program.end.statuses, std::vector<int>{kExitFilesWritten});
  }
  // Asked to end during a run over several logs, in any form: the stopped
  // box, then the end; no folder or page is opened after it.
  for (const MailFormat format : {MailFormat::Eml, MailFormat::Html}) {
    Program program;
    program.settings.SaveOutputSettings({MailEncoding::Utf8, format});
    const auto a = program.Log("a.log", kLog);
    const auto b = program.Log("b.log", kLog);
    program.progress.onWait = [&](RunWatch& run) {
      // Once a message is written: the box then has a folder to offer.
      while (!run.Done() && run.MessagesWritten() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      program.flow.RequestEnd();
    };
    program.flow.ConvertGivenLogs({a, b});
    EXPECT_EQ(program.presenter.messages.size() + program.presenter.errors.size(), 1u);
    EXPECT_TRUE(program.opener.opened.empty());
    EXPECT_TRUE(program.opener.pages.empty());
    EXPECT_EQ(program.end.statuses, std::vector<int>{kExitFilesWritten});
  }
}

TEST(Flow, NothingElseStartsWhileARunGoesOn) {
  Program program;
  // These calls are nested inside the outer ConvertGivenLog. The chooser records even a cancelled
  // choice, so an empty list proves it was never opened.
  program.progress.onWait = [&](RunWatch&) {
    program.flow.Button1Click();
    program.flow.ConvertGivenLog(program.dir / "other.log");
    program.flow.SubjectPrefixClick();
  };
  program.flow.ConvertGivenLog(program.Log("forum.log", kLog));
  EXPECT_TRUE(program.chooser.choices.empty());
  EXPECT_FALSE(program.prefixView.shown);
  EXPECT_EQ(program.progress.waits, 1);
}

TEST(PrefixDialog, OkStoresCancelRestoresTheCloseBoxOnlyHides) {
  Program program;
  EXPECT_EQ(program.prefixView.values.templateText, "[\\#]");  // defaults at creation
  EXPECT_FALSE(program.prefixView.values.effective);
  // The switch is off by default, so the prefix is empty although the template is not.
  EXPECT_EQ(program.prefixDialog.CurrentPrefix(), "");

  // OK with an empty template and the switch on stores both.
  program.prefixView.shown = true;
  program.prefixView.values = {"", true};
  program.prefixDialog.OKBtnClick();
  EXPECT_FALSE(program.prefixView.shown);
  EXPECT_EQ(program.settings.LoadPrefixSettings().prefixTemplate, "");
  EXPECT_TRUE(program.settings.LoadPrefixSettings().effective);

  // The close box leaves edits unsaved but live; Cancel puts the stored back.
  program.prefixView.values = {"★\\#", true};
  // CurrentPrefix follows the controls and not the settings file, which still holds the empty
  // template.
  EXPECT_EQ(program.prefixDialog.CurrentPrefix(), "★\\#");
  program.prefixView.shown = true;
  program.prefixDialog.CancelBtnClick();
  EXPECT_FALSE(program.prefixView.shown);
  // Cancel brings back what the last OK stored, an empty template with the switch on, and not the
  // defaults from creation.
  EXPECT_EQ(program.prefixView.values.templateText, "");
  EXPECT_TRUE(program.prefixView.values.effective);
}

// With the classic Shift_JIS form chosen, OK names what will become "?" in
// the subjects; the template is saved as typed all the same. Nothing is said
// for UTF-8, a template Shift_JIS holds whole, or the switch off.
TEST(PrefixDialog, OkWarnsOfCharactersShiftJisLacksAndSavesAsTyped) {
  const struct {
    const char* description;
    MailEncoding encoding;
    PrefixValues typed;
    std::vector<std::string> messages;
    MailFormat format = MailFormat::Eml;
  } cases[] = {
      {"Shift_JIS", MailEncoding::ShiftJis, {"€😀[\\#]", true}, {PrefixLossWarning("€😀")}},
      {"UTF-8", MailEncoding::Utf8, {"€😀[\\#]", true}, {}},
      {"nothing lost", MailEncoding::ShiftJis, {"【\\#】¥", true}, {}},
      {"switch off", MailEncoding::ShiftJis, {"€", false}, {}},
      {"pages, always UTF-8", MailEncoding::ShiftJis, {"€", true}, {}, MailFormat::Html},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.description);
    Program program;
    program.settings.SaveOutputSettings({row.encoding, row.format});
    program.prefixView.shown = true;
    program.prefixView.values = row.typed;
    program.prefixDialog.OKBtnClick();
    EXPECT_EQ(program.presenter.messages, row.messages);
    EXPECT_EQ(program.settings.LoadPrefixSettings().prefixTemplate, row.typed.templateText);
    EXPECT_FALSE(program.prefixView.shown);
  }
  EXPECT_NE(PrefixLossWarning("€😀").find("「€😀」(U+20AC U+1F600)"), std::string::npos);
}

TEST(PrefixDialog, AFailedWriteIsShownAndTheDialogStaysWithTheInput) {
  Program program;
  std::filesystem::create_directory(program.iniPath);
  program.prefixView.shown = true;
  program.prefixView.values = {"x\\#", true};
  program.prefixDialog.OKBtnClick();
  EXPECT_TRUE(program.prefixView.shown);
  // After a failed write the controls are not reloaded from the settings, so the person can try
  // again without typing anew.
  EXPECT_EQ(program.prefixView.values.templateText, "x\\#");
  EXPECT_EQ(program.presenter.errors.size(), 1u);
}

}  // namespace
// The progress says an html run's page writing as a stage of its own, once
// the log is read; a mail form's run has none. The bar is never full while
// the run goes on.
TEST(Flow, AnHtmlRunsPagesAreAStageOfTheirOwn) {
  for (const MailFormat format : {MailFormat::Html, MailFormat::Eml}) {
    Program program;
    program.settings.SaveOutputSettings({MailEncoding::Utf8, format});
    std::string stage = "not asked";
    program.progress.onWait = [&stage](RunWatch& run) { stage = run.FinalStageText(); };
    program.flow.ConvertGivenLog(program.Log("forum.log", kLog));
    EXPECT_EQ(stage, format == MailFormat::Html ? kWritingPagesText : "");
  }
  RunWatch run;
  run.Report(100, 100);
  EXPECT_TRUE(run.InFinalStage());
  EXPECT_EQ(run.Share(1000), 999);
  run.Finish();
  EXPECT_FALSE(run.InFinalStage());
  EXPECT_EQ(run.Share(1000), 1000);
  RunWatch reading;
  reading.Report(50, 100);
  EXPECT_FALSE(reading.InFinalStage());
  EXPECT_EQ(reading.Share(1000), 500);
}

#ifndef _WIN32  // a Windows name is UTF-16, always text
// A name that is no UTF-8 (Shift_JIS, from an old CD) is shown decoded as
// code page 932 in the boxes, never as the bytes it is.
TEST(Flow, ANameInShiftJisIsShownDecoded) {
  Program program;
  const std::filesystem::path log = program.dir / "\x83\x8D\x83\x4F" / "\x89\xEF\x8B\x63.log";
  program.flow.ConvertGivenLog(log);
  EXPECT_EQ(program.presenter.errors,
            std::vector<std::string>{PathText(program.dir.path()) + "/ログ/会議.log を開けません"});
  EXPECT_EQ(ProgramFlow::RecentLogItem(0, log),
            "&1 " + PathText(program.dir.path()) + "/ログ/会議.log");
}
#endif

}  // namespace pelavoro
