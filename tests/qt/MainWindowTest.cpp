#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QtTest>

#include "PipedLog.h"
#include "qt/BoxText.h"
#include "qt/Unit1.h"
#include "qt/Unit2.h"
#include "report/RunReport.h"
#include "tests/support/TestSupport.h"

namespace pelavoro {

// One main window with its prefix dialog, over stand-in services and a
// temporary folder that holds the settings file, the desktop and the logs.
struct Program {
  // Declared first, because members are made in the order of declaration and the paths below are
  // built from it. They go in reverse order, so the window is gone before the services it uses and
  // before this folder.
  testing::TempDir dir;
  std::filesystem::path iniPath = dir / "Pelavoro.ini";
  std::filesystem::path desktopPath = dir / "Desktop";
  std::filesystem::path output = desktopPath / "~EML";
  Settings settings{iniPath};
  testing::FakeDesktop desktop{desktopPath.string()};
  testing::FakeOpener opener;
  testing::FakePresenter presenter;
  testing::FakeChooser chooser;
  testing::FakeProgress progress;
  // The window works on the fakes above themselves, not on copies, so a test may still change an
  // answer or a callback once the window exists.
  TForm1 form{{settings, desktop, opener, presenter, chooser, progress}};
  TPrefixDlg prefixDialog{settings, presenter};

  // The desktop folder is made here but ~EML is not, so a test can tell whether a run created the
  // output folder.
  Program() {
    std::filesystem::create_directory(desktopPath);
    form.AttachPrefixDialog(prefixDialog);
  }
  // Puts a log of the given bytes in the logs folder, made when first needed, and returns its
  // path. The name is taken as bytes and need not be UTF-8.
  std::filesystem::path Log(std::string_view name, std::string_view bytes) {
    std::filesystem::create_directories(dir / "logs");
    testing::WriteBytes(dir / "logs" / name, bytes);
    return dir / "logs" / name;
  }
};

// One message with the number 00007: a header line, a date line and one line of text. It comes out
// as 00007.eml, and a test that needs other numbers replaces the first five characters.
const std::string kLog =
    "00007/00001 ID00000007Seven            A subject\r\n"
    "(  8)  97/03/14 12:34\r\n"
    "text\r\n";

// Qt Test runs each private slot as a test, except one whose name ends in _data: that one fills
// the table of rows for the test of the same name.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Pins the designed window to the letter, with its captions, the button's place, the Tab order
  // and the order of the menu items. A deliberate change of design has to be made here as well.
  void windowHasItsCaptionsControlsAndMenus() {
    Program program;
    TForm1& form = program.form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Pelavoro ver. 1.2"));
    QCOMPARE(form.Label2->text(), QStringLiteral("ﾃﾞｽｸﾄｯﾌﾟ/~eml フォルダに書き出します."));
    QCOMPARE(form.Label3->text(), QStringLiteral("その後 Outlook Express 5 にドラッグ&"));
    QCOMPARE(form.Label1->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QCOMPARE(form.Button1->geometry(), QRect(70, 122, 230, 33));
    QVERIFY(form.Button1->isDefault());
    QCOMPARE(form.Button1->nextInFocusChain(), form.Button2);
    QCOMPARE(form.findChild<QPushButton*>("Button2")->text(), QStringLiteral("終了"));
    QCOMPARE(form.File1->title(), QStringLiteral("ファイル(&F)"));
    QCOMPARE(form.File1->actions(), (QList<QAction*>{form.Open1, form.N1, form.Exit1}));
    QVERIFY(form.N1->isSeparator());
    QCOMPARE(form.SubjectPrefix->text(), QStringLiteral("件名に発言番号付加(&P)..."));
    QCOMPARE(form.About2->text(), QStringLiteral("バージョン情報(&A)..."));
    QCOMPARE(form.MainMenu1->actions().size(), 3);
    QCOMPARE(form.windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
  }

  // The chooser's answer is empty unless a test sets it, which stands for a cancelled choice: the
  // window asks once and leaves neither settings nor output behind.
  void cancelWritesNothing() {
    Program program;
    program.form.Button1->click();
    QCOMPARE(program.chooser.choices.size(), std::size_t{1});
    QVERIFY(program.chooser.choices[0].startFolder.empty());  // the system's default folder
    QVERIFY(!std::filesystem::exists(program.iniPath));
    QVERIFY(!std::filesystem::exists(program.output));
    QVERIFY(program.presenter.messages.empty());
  }

  void fileThatIsNoLogStillSavesFolderAndCreatesOutput() {
    Program program;
    program.chooser.answer = {program.Log("notes.txt", "no log here\r\n")};
    bool readyBeforeMessage = false;
    // Runs while the message is being given, and so shows that the folder was saved and ~EML made
    // before it. A look after the click could not tell the order.
    program.presenter.onMessage = [&] {
      readyBeforeMessage = std::filesystem::is_directory(program.output) &&
                           program.settings.LoadInitialDir() == (program.dir / "logs/").string();
    };
    program.form.Button1->click();
    QCOMPARE(program.presenter.messages, std::vector<std::string>{std::string(kNotALogMessage)});
    QVERIFY(readyBeforeMessage);
    QVERIFY(testing::FileNames(program.output).empty());
    // With no message written there is nothing to show, so the file manager must not be started.
    QVERIFY(program.opener.opened.empty());
  }

  void conversionUsesDialogPrefixRememberedFolderAndLastChoice() {
    Program program;
    // The yen sign stands where Japanese fonts and keyboards have the backslash, so "¥#" must work
    // as "\#": message 00007 gets the subject "[00007] A subject".
    program.prefixDialog.Edit1->setText(QStringLiteral("[¥#]"));
    program.prefixDialog.CheckBox1->setChecked(true);  // not saved: the controls count
    const auto log = program.Log("forum.log", kLog);
    program.chooser.answer = {log};
    program.form.Open1->trigger();
    QCOMPARE(program.presenter.messages.size(), std::size_t{1});
    QCOMPARE(program.presenter.messages[0], "1" + std::string(kFilesWrittenMessage));
    QCOMPARE(program.opener.opened, std::vector<std::filesystem::path>{program.output});
    const std::string message = testing::ReadBytes(program.output / "00007.eml");
    QVERIFY(message.find("\r\nSubject: [00007] A subject\r\n") != std::string::npos);

    // The next choice starts in the remembered folder with the last path.
    program.chooser.answer.clear();
    // The key goes to the window and not to a button, so the default button has to take it. The
    // answer was cleared, so this second choice is a cancel and no further run follows.
    QTest::keyClick(&program.form, Qt::Key_Return);
    QCOMPARE(program.chooser.choices.size(), std::size_t{2});
    QCOMPARE(program.chooser.choices[1].startFolder, program.dir / "logs");
    QCOMPARE(program.chooser.choices[1].preselected, log);
  }

  // Here the key goes to the button itself. Exactly one choice may follow: the button and the
  // window must not both act on the same key.
  void enterOnTheFocusedButtonStartsAConversion() {
    Program program;
    QTest::keyClick(program.form.Button1, Qt::Key_Return);
    QCOMPARE(program.chooser.choices.size(), std::size_t{1});
  }

  void aboutBeginsWithTheCaption() {
    Program program;
    program.form.About2->trigger();
    QCOMPARE(program.presenter.messages.size(), std::size_t{1});
    const std::string& about = program.presenter.messages[0];
    QCOMPARE(about, std::string("Pelavoro ver. 1.2\r\n\r\n作成者: Pelavoro project"));
  }

  // The log's folder is saved before the conversion. When that fails the run must end there, with
  // the error alone and no ~EML folder.
  void settingsWriteFailureIsShownAndNoConversionRuns() {
    Program program;
    std::filesystem::create_directory(program.iniPath);  // cannot be replaced by a file
    program.chooser.answer = {program.Log("forum.log", kLog)};
    program.form.Button1->click();
    QCOMPARE(program.presenter.errors,
             std::vector<std::string>{program.iniPath.string() + " に書き込めません"});
    QVERIFY(program.presenter.messages.empty());
    QVERIFY(!std::filesystem::exists(program.output));
  }

  void badDateShowsErrorBoxAndProgramGoesOn() {
    Program program;
    program.chooser.answer = {
        program.Log("bad.log", "00007/00001 ID\r\n(  8)  97/02/30 12:34\r\n")};
    QSignalSpy endRequests(&program.form, &TForm1::programEndRequested);
    program.form.Button1->click();
    QCOMPARE(program.presenter.errors,
             std::vector<std::string>{"'97/02/30 12:34' は日付または時刻ではありません"});
    QCOMPARE(program.presenter.details,
             std::vector<std::string>{"ログの 2 行目の発言 00007 の日付は実在しません"});
    // A bad date ends only this run; a failure to write, in the next test, asks for the program's
    // end.
    QCOMPARE(endRequests.count(), 0);
  }

  void ioFailureShowsMessageThenEndsProgram() {
    Program program;
    // A plain file stands where the output folder should be, so the folder cannot be made.
    testing::WriteBytes(program.output, "not a folder");  // no message file can be made
    program.chooser.answer = {program.Log("forum.log", kLog)};
    // The spy is set before the click, because the signal comes while the click is still being
    // handled.
    QSignalSpy endRequests(&program.form, &TForm1::programEndRequested);
    program.form.Button1->click();
    QCOMPARE(program.presenter.errors, std::vector<std::string>{std::string(kIoFailureMessage)});
    QCOMPARE(program.presenter.details.size(), std::size_t{1});
    QCOMPARE(endRequests.count(), 1);
  }

  // A log that cannot be opened is noticed before any output is made: the window is enabled again,
  // no end is requested and there is no ~EML folder.
  void typedNameOfNoReadableFileIsSaidAndTheWindowStays() {
    Program program;
    program.chooser.answer = {program.dir / "gone.log"};  // a typed name is taken as it is
    QSignalSpy endRequests(&program.form, &TForm1::programEndRequested);
    program.form.Button1->click();
    QCOMPARE(program.presenter.errors,
             std::vector<std::string>{(program.dir / "gone.log").string() + " を開けません"});
    QCOMPARE(program.presenter.details, std::vector<std::string>{"No such file or directory"});
    QCOMPARE(endRequests.count(), 0);
    QVERIFY(program.form.isEnabled());
    QVERIFY(!std::filesystem::exists(program.output));
  }

  void withoutADesktopFolderNothingIsCreated() {
    Program program;
    // A desktop without a path. The second window shares the other services with the first, so
    // their records are read from the same Program.
    testing::FakeDesktop none{""};
    TForm1 form{{program.settings, none, program.opener, program.presenter, program.chooser,
                 program.progress}};
    program.chooser.answer = {program.Log("forum.log", kLog)};
    QSignalSpy endRequests(&form, &TForm1::programEndRequested);
    form.Button1->click();
    QCOMPARE(program.presenter.errors, std::vector<std::string>{std::string(kIoFailureMessage)});
    QCOMPARE(program.presenter.details[0], std::string("デスクトップフォルダが見つかりません"));
    // An empty desktop path joined with "/~EML" would name a folder in the root of the file
    // system.
    QVERIFY(!std::filesystem::exists("/~EML"));
    QCOMPARE(endRequests.count(), 1);
  }

  void mainWindowIgnoresInputWhileDialogShown() {
    Program program;
    program.form.show();
    bool ignored = false;
    // The trigger below returns only when the dialog closes, so the attempts are queued now and
    // run inside the dialog's own event loop.
    QTimer::singleShot(0, &program.prefixDialog, [&] {
      QTest::mouseClick(program.form.Button1, Qt::LeftButton);
      QTest::keyClick(&program.form, Qt::Key_Return);
      // The menu bar is a third way in besides the button and the Return key. The click lands in
      // the middle of the About menu's title.
      QTest::mouseClick(
          program.form.MainMenu1, Qt::LeftButton, {},
          program.form.MainMenu1->actionGeometry(program.form.About1->menuAction()).center());
      // Taken before the dialog closes: a choice or a message by now would mean that some input
      // got through to the window.
      ignored = program.chooser.choices.empty() && program.presenter.messages.empty();
      program.prefixDialog.Edit1->setText(QStringLiteral("x\\#"));
      // Saves the template and closes the dialog. Without it the trigger below would not return.
      program.prefixDialog.OKBtn->click();
    });
    program.form.SubjectPrefix->trigger();
    QVERIFY(ignored);
    QVERIFY(program.form.isEnabled());
    QCOMPARE(program.settings.LoadPrefixSettings().prefixTemplate, std::string("x\\#"));
  }

  // A box's lines break only at a space or after Japanese punctuation:
  // never inside a word ("い." is never alone) nor inside a path, which is
  // whole on one line; a line is wider than the box's width only when it is
  // one piece.
  void boxTextBreaksOnlyWhereAReaderExpects_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("characters");  // the width, in full-width characters
    QTest::newRow("folder")
        << QStringLiteral(
               "フォルダ /home/taro/Desktop/~EML を開けません: フォルダを開くプログラム "
               "(ファイルマネージャ) がありません.")
        << QStringLiteral("/home/taro/Desktop/~EML") << 10;
    // The path holds a space, so a rule that breaks at each space would split it: breaking has to
    // know where a path ends.
    QTest::newRow("path with a space")
        << QStringLiteral(
               "ブラウザが見つかりません.\n/home/taro/My Logs/doc/manual-ja.html "
               "をブラウザで開いてください.")
        << QStringLiteral("/home/taro/My Logs/doc/manual-ja.html") << 8;
    // There is no space and no punctuation before the last character, so the text must stay one
    // line although it is far wider than six characters.
    QTest::newRow("one word") << QStringLiteral(
                                     "ログファイルを選択してからもう一度変換してください.")
                              << QString() << 6;
    QTest::newRow("punctuation")
        << QStringLiteral(
               "変換を中止しました、書き出したメッセージは残っています。次を始められます。")
        << QString() << 10;
    QTest::newRow("summary")
        << QStringLiteral(
               "2個のログのうち 1個を変換し, 1個のメッセージを /tmp/x/~EML のログごとのフォルダに"
               "書き出しました.")
        << QStringLiteral("/tmp/x/~EML") << 12;
  }
  void boxTextBreaksOnlyWhereAReaderExpects() {
    QFETCH(QString, text);
    QFETCH(QString, path);
    QFETCH(int, characters);
    const QFontMetrics metrics(DesignedFont(13));
    // The width is measured in the font the text is wrapped for, as that many あ side by side, so
    // the rows do not depend on pixel sizes.
    const int width = metrics.horizontalAdvance(QString(characters, u'あ'));
    const QString wrapped = WrappedBoxText(text, metrics, width);
    const QStringList lines = wrapped.split(u'\n');
    static const QString kPunctuation = QStringLiteral("、。，．・：；！？）」』】〕〉》");
    // Put together again, the lines give the text: each break is at a space
    // (which went) or after punctuation, or a line of the text's own.
    qsizetype at = 0;
    // The place moves over each line and over the space or line end dropped after it. For "ab cd"
    // shown as "ab" and "cd" it goes 0, 2, 3, 5, and 5 is the text's size. A lost, doubled or
    // changed character breaks the comparison.
    for (qsizetype i = 0; i < lines.size(); ++i) {
      QVERIFY2(text.mid(at, lines[i].size()) == lines[i], qPrintable(wrapped));
      at += lines[i].size();
      // No break follows the last line, and the place is then the end of the text, where there is
      // no character to look at.
      if (i + 1 == lines.size()) break;
      if (text[at] == u' ' || text[at] == u'\n') {
        ++at;
      } else {
        // Nothing was dropped at this break, so it is right only if the character just before it
        // is punctuation.
        QVERIFY2(kPunctuation.contains(text[at - 1]), qPrintable(wrapped));
      }
    }
    QCOMPARE(at, text.size());
    if (!path.isEmpty()) {
      QVERIFY2(std::any_of(lines.begin(), lines.end(),
                           [&path](const QString& line) { return line.contains(path); }),
               qPrintable(wrapped));
    }
    for (const QString& line : lines) {
      // Tells whether a line that is too wide could have been broken: not if it is the path, nor
      // if it has no space and no punctuation before its last character. Punctuation at the very
      // end does not count, as the line already breaks there.
      const bool onePiece =
          line == path ||
          (!line.contains(u' ') && std::none_of(line.begin(), line.end() - 1,
                                                [](QChar c) { return kPunctuation.contains(c); }));
      QVERIFY2(metrics.horizontalAdvance(line) <= width || onePiece, qPrintable(line));
    }
    // Without a lower bound a text that was never broken could pass in the narrow rows; only the
    // single word may stay on one line.
    QVERIFY(lines.size() >=
            (QString(QTest::currentDataTag()) == QStringLiteral("one word") ? 1 : 2));
    if (QString(QTest::currentDataTag()) == QStringLiteral("one word")) QCOMPARE(wrapped, text);
  }

  // The box shows those lines whole: its label is as wide as the longest.
  void boxShowsItsLinesWhole() {
    QtMessagePresenter presenter(QStringLiteral("Pelavoro"));
    const QString path =
        QStringLiteral("/home/taro/Desktop/") + QString(40, u'x') + QStringLiteral("/~EML");
    QString text;
    int labelWidth = 0;
    int pathWidth = 0;
    // ShowError returns only when its box is closed, so the look at the box is queued first. The
    // values are copied out because the box is gone by the time they are checked.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      // The name Qt itself gives to the text label inside a QMessageBox.
      auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      QVERIFY(label != nullptr);
      text = label->text();
      labelWidth = label->contentsRect().width();
      // Measured with the label's own font, because the box may use another than the test would
      // guess.
      pathWidth = label->fontMetrics().horizontalAdvance(path);
      box->accept();
    });
    presenter.ShowError(
        ("フォルダ " + path +
         " を開けません: フォルダを開くプログラム (ファイルマネージャ) がありません")
            .toStdString());
    QVERIFY2(text.split(u'\n').contains(path), qPrintable(text));
    QVERIFY2(labelWidth >= pathWidth, qPrintable(QString::number(labelWidth)));
  }

  // A path wider than the screen is still read whole: the box stays on the
  // screen, and the path breaks only after its "/"s.
  void aPathWiderThanTheScreenBreaksOnlyAfterItsSeparators() {
    QtMessagePresenter presenter(QStringLiteral("Pelavoro"));
    QString path = QStringLiteral("/home/taro/");
    // Twelve long folder names make the path wider than the screen, so that it has to break
    // somewhere.
    for (int i = 0; i < 12; ++i) path += QStringLiteral("パソコン通信の思い出のフォルダ%1/").arg(i);
    path += QStringLiteral("読めないログ_パソコン通信の思い出.log");
    QStringList lines;
    int labelWidth = 0, boxWidth = 0, widestLine = 0;
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      QVERIFY(label != nullptr);
      lines = label->text().split(u'\n');
      labelWidth = label->contentsRect().width();
      boxWidth = box->frameGeometry().width();
      for (const QString& line : lines) {
        widestLine = std::max(widestLine, label->fontMetrics().horizontalAdvance(line));
      }
      box->accept();
    });
    presenter.ShowError((path + QStringLiteral(" を開けません")).toStdString());
    // The three checks belong together: the box fits the screen, no line is cut by its label, and
    // there are at least three lines, so the path really was broken.
    QVERIFY2(boxWidth <= screenWidth, qPrintable(QString::number(boxWidth)));
    QVERIFY2(widestLine <= labelWidth, qPrintable(lines.join(u'|')));
    QVERIFY2(lines.size() > 2, qPrintable(lines.join(u'|')));
    QString joined;
    // A break after "/" takes no character away, so the lines joined with nothing between them
    // must give back the path and the message. The presenter adds the final ".": " を開けません" is
    // shown as " を開けません.".
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
      QVERIFY2(lines[i].endsWith(u'/'), qPrintable(lines.join(u'|')));
      joined += lines[i];
    }
    QCOMPARE(joined + lines.back(), path + QStringLiteral(" を開けません."));
  }

  // The details show a path whole too: their lines break as the text's do,
  // and their area is wide enough that it does not break them again.
  void detailsKeepAPathWholeInAnAreaWideEnough() {
    QtMessagePresenter presenter(QStringLiteral("Pelavoro"));
    const QString path = QStringLiteral("/home/taro/Desktop/~EML/65182.eml");
    QString detail;
    int linesShown = 0, blocks = 0;
    bool wideEnough = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      for (QAbstractButton* button : box->buttons()) {
        // The button that shows the details is found by its role, not by its caption. The text
        // area has to be shown before its lines can be measured.
        if (box->buttonRole(button) == QMessageBox::ActionRole) button->click();  // 詳細を表示
      }
      // Lets Qt show the area and lay it out before it is looked for and measured.
      QApplication::processEvents();
      auto* area = box->findChild<QTextEdit*>();
      QVERIFY(area != nullptr && area->isVisible());
      detail = box->detailedText();
      // A block is one line of the text as given, and its layout says on how many rows it is
      // drawn. Equal sums mean that the area did not wrap a line a second time.
      for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next()) {
        ++blocks;
        linesShown += block.layout()->lineCount();
      }
      wideEnough = area->viewport()->width() >= area->document()->idealWidth();
      box->accept();
    });
    presenter.ShowError(
        "I/O エラー.\r\nプログラムを終了します.",
        (path + QStringLiteral(" に書き込めません: デバイスに空き領域がありません")).toStdString());
    const QStringList detailLines = detail.split(u'\n');
    // The path must begin a line and be followed by its space, so it is neither split nor pushed
    // behind other text.
    QVERIFY2(std::any_of(detailLines.begin(), detailLines.end(),
                         [&path](const QString& line) { return line.startsWith(path + u' '); }),
             qPrintable(detail));
    QCOMPARE(linesShown, blocks);
    QVERIFY(wideEnough);
  }

  // The final "." is added to the box's text but not to the detail, which is shown as it was
  // given.
  void errorBoxKeepsItsTextAndShowsTheReasonAsDetail() {
    QtMessagePresenter presenter(QStringLiteral("Pelavoro"));
    QString text, detail, title;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      text = box->text();
      detail = box->detailedText();
      title = box->windowTitle();
      box->accept();
    });
    presenter.ShowError("'97/02/30 12:34' は日付または時刻ではありません",
                        "message 00007 at line 2 of the log has no real date");
    QCOMPARE(text, QStringLiteral("'97/02/30 12:34' は日付または時刻ではありません."));
    QCOMPARE(detail, QStringLiteral("message 00007 at line 2 of the log has no real date"));
    QCOMPARE(title, QStringLiteral("Pelavoro"));
  }

  void labelsAreDrawnNavy() {
    Program program;
    program.form.show();
    // The window must really be on the screen before its label is drawn into an image.
    QVERIFY(QTest::qWaitForWindowExposed(&program.form));
    const QImage drawn = program.form.Label1->grab().toImage();
    int navy = 0;
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) {
        const QColor pixel = drawn.pixelColor(x, y);
        // Smoothed letters have edges between navy and the background, so a range is counted and
        // not the one colour. The pure (0, 0, 128) passes, while black has too little blue and a
        // light grey too much red.
        navy += pixel.red() < 60 && pixel.green() < 60 && pixel.blue() > 90 ? 1 : 0;
      }
    }
    // More than a few stray pixels are asked for, so that the letters themselves must be navy.
    QVERIFY2(navy > 20, qPrintable(QString::number(navy)));
  }

  // A close asked for under the open dialog is put off, not lost: the window stays until the
  // dialog is finished and its text saved, and then closes without being asked again.
  void closingWhileThePrefixDialogIsShownWaitsForIt() {
    Program program;
    program.form.show();
    bool stillOpen = false;
    QTimer::singleShot(0, &program.prefixDialog, [&] {
      // Asked for from inside the dialog's event loop, while the menu item's trigger is still
      // running.
      program.form.close();
      stillOpen = program.form.isVisible() && program.prefixDialog.isVisible();
      program.prefixDialog.Edit1->setText(QStringLiteral("kept"));
      program.prefixDialog.OKBtn->click();
    });
    program.form.SubjectPrefix->trigger();
    QVERIFY(stillOpen);
    QCOMPARE(program.settings.LoadPrefixSettings().prefixTemplate, std::string("kept"));
    QVERIFY(!program.form.isVisible());  // ended once the dialog was hidden
  }

  void droppedLogConvertsAsIfChosen() {
    Program program;
    const auto log = program.Log("dropped.log", kLog);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(log.string()))});
    // The events are made by hand and sent to the window, so no mouse and no file manager are
    // needed.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&program.form, &enter);
    // A real drag delivers its drop only to a window that accepted it on entering, so a refusal
    // here would make the drop below meaningless.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&program.form, &drop);
    QVERIFY(std::filesystem::exists(program.output / "00007.eml"));
    QCOMPARE(program.settings.LoadInitialDir(), (program.dir / "logs/").string());
    // The log came with the drop, so the chooser must not have been asked.
    QVERIFY(program.chooser.choices.empty());
  }

  // A log named in Shift_JIS (an old CD's), dropped as a file manager drops
  // it (its bytes percent-encoded in the URL): converted, and remembered by
  // its own folder.
  void droppedLogNamedInShiftJisConverts() {
    Program program;
    const auto log = program.Log("\x89\xEF\x8B\x63.log", kLog);  // 会議.log
    QMimeData data;
    // The name's bytes are no UTF-8 and would be lost on the way through a QString, so they are
    // encoded straight from the path. The "/" is left out of the encoding to keep the separators;
    // the bytes 89, EF and 8B become %89%EF%8B.
    data.setUrls({QUrl::fromEncoded(
        "file://" + QByteArray::fromStdString(log.string()).toPercentEncoding("/"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&program.form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&program.form, &drop);
    QCOMPARE(program.presenter.errors, std::vector<std::string>{});
    QVERIFY(std::filesystem::exists(program.output / "00007.eml"));
    // Only the log's own name is in Shift_JIS. Its folder is plain text and is remembered as such.
    QCOMPARE(program.settings.LoadInitialDir(), (program.dir / "logs/").string());
  }

  // A folder of logs (and a log beside it) dropped together: taken at the
  // drag, one run, a folder per log in ~EML.
  void droppedFolderAndLogConvertInOneRun() {
    Program program;
    const auto log = program.Log("a.log", kLog);
    const auto folder = program.dir / "forum";
    std::filesystem::create_directories(folder);
    // Both logs hold message 00007, so in one common folder the second 00007.eml would clash with
    // the first.
    testing::WriteBytes(folder / "b.log", kLog);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(TextOfPath(log)), QUrl::fromLocalFile(TextOfPath(folder))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&program.form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&program.form, &drop);
    QVERIFY(std::filesystem::exists(program.output / "a" / "00007.eml"));
    QVERIFY(std::filesystem::exists(program.output / "b" / "00007.eml"));
    QCOMPARE(program.presenter.messages.size(), std::size_t{1});
    // One wait and one message for two logs: they are converted as a single run, not one after the
    // other with a box for each.
    QCOMPARE(program.progress.waits, 1);
  }

  void logGivenAtStartConverts() {
    Program program;
    // Skips the chooser but otherwise runs as after a choice, with the wait, the message and the
    // opened folder.
    program.form.ConvertGivenLog(program.Log("given.log", kLog));
    QCOMPARE(program.presenter.messages,
             std::vector<std::string>{"1" + std::string(kFilesWrittenMessage)});
    QCOMPARE(program.opener.opened, std::vector<std::filesystem::path>{program.output});
    QCOMPARE(program.progress.waits, 1);
  }

  void aMissingDesktopFolderIsMadeFirst() {
    Program program;
    // The folder is still empty and can be removed on its own. The run must then make both the
    // desktop folder and ~EML in it.
    std::filesystem::remove(program.desktopPath);
    program.form.ConvertGivenLog(program.Log("given.log", kLog));
    QCOMPARE(program.presenter.messages,
             std::vector<std::string>{"1" + std::string(kFilesWrittenMessage)});
    QVERIFY(std::filesystem::is_regular_file(program.output / "00007.eml"));
  }

  void outputFormDialogKeepsItsChoiceAndTheRunUsesIt() {
    Program program;
    TOutputFormDlg& dialog = *program.form.OutputFormDlg;
    // Without a settings file the dialog begins with Shift_JIS and .eml.
    QVERIFY(dialog.ShiftJisBtn->isChecked() && dialog.EmlBtn->isChecked());
    dialog.Utf8Btn->setChecked(true);
    dialog.MboxBtn->setChecked(true);
    dialog.OKBtn->click();
    // A second dialog made after the OK can know the choice only from the settings, so this checks
    // that it was stored and not just left in the controls.
    TOutputFormDlg reopened(program.settings, program.presenter);
    QVERIFY(reopened.Utf8Btn->isChecked() && reopened.MboxBtn->isChecked());
    program.form.ConvertGivenLog(program.Log("forum.log", kLog));
    // The mbox form makes one file named after the log, so forum.log gives forum.mbox, and the
    // message names that file.
    QCOMPARE(program.presenter.messages.back(), "1個のメッセージを mbox ファイル " +
                                                    (program.output / "forum.mbox").string() +
                                                    " に書き出しました.");
  }

  // Html chosen in the dialog: the pages are written and the browser, not
  // the file manager, shows the index.
  void htmlChosenOpensTheIndexInTheBrowser() {
    Program program;
    TOutputFormDlg& dialog = *program.form.OutputFormDlg;
    QCOMPARE(dialog.HtmlBtn->text(), QStringLiteral("HTML（ブラウザで読む）"));
    dialog.HtmlBtn->setChecked(true);
    dialog.OKBtn->click();
    TOutputFormDlg reopened(program.settings, program.presenter);
    QVERIFY(reopened.HtmlBtn->isChecked());
    program.form.ConvertGivenLog(program.Log("forum.log", kLog));
    // The log's site has a place of its own in ~EML.
    const std::filesystem::path index = program.output / "forum" / "index.html";
    QVERIFY(std::filesystem::is_regular_file(index));
    // The fake opener keeps folders and pages apart: nothing may be listed as a folder, and the
    // index must be the only page.
    QVERIFY(program.opener.opened.empty());
    QCOMPARE(program.opener.pages, std::vector<std::filesystem::path>{index});
  }

  // Pages are always UTF-8: the encoding is greyed while html is chosen, and
  // what was stored for the mail forms stays.
  void theEncodingIsGreyedWhileHtmlIsChosen() {
    Program program;
    TOutputFormDlg& dialog = *program.form.OutputFormDlg;
    QVERIFY(dialog.ShiftJisBtn->isEnabled() && dialog.Utf8Btn->isEnabled());
    dialog.Utf8Btn->setChecked(true);
    dialog.HtmlBtn->setChecked(true);
    QVERIFY(!dialog.EncodingBox->isEnabled());
    QVERIFY(!dialog.ShiftJisBtn->isEnabled() && !dialog.Utf8Btn->isEnabled());
    // Each mail form is chosen in turn, with html in between, so that the encoding must come back
    // for all three and be greyed again each time.
    for (QRadioButton* mail : {dialog.EmlBtn, dialog.MboxBtn, dialog.MaildirBtn}) {
      mail->setChecked(true);
      QVERIFY2(dialog.Utf8Btn->isEnabled(), qPrintable(mail->text()));
      dialog.HtmlBtn->setChecked(true);
      QVERIFY(!dialog.Utf8Btn->isEnabled());
    }
    dialog.OKBtn->click();
    const OutputSettings stored = program.settings.LoadOutputSettings();
    QCOMPARE(stored.format, MailFormat::Html);
    // Greying a button does not uncheck it, so the OK stores UTF-8 together with html.
    QCOMPARE(stored.encoding, MailEncoding::Utf8);
    // Shown again from the settings file: greyed, the encoding still checked.
    TOutputFormDlg reopened(program.settings, program.presenter);
    QVERIFY(!reopened.Utf8Btn->isEnabled() && reopened.Utf8Btn->isChecked());
    reopened.MboxBtn->setChecked(true);
    QVERIFY(reopened.Utf8Btn->isEnabled() && reopened.Utf8Btn->isChecked());
  }

  // The run waits for the rest of a piped log until Cancel has been pressed.
  void cancelFromTheProgressStopsTheRun() {
    Program program;
    std::filesystem::create_directories(program.dir / "logs");
    // The pipe holds nothing at first and gives its two messages only when released.
    testing::PipedLog log(program.dir / "logs/forum.log", "", kLog + kLog);
    // Takes the place of the progress dialog. Cancel comes before the release, so the run cannot
    // have read a message before it was stopped, and the count is surely 0.
    program.progress.onWait = [&log](RunWatch& run) {
      run.RequestCancel();
      log.Release();
    };
    program.form.ConvertGivenLog(log.path());
    QCOMPARE(program.presenter.messages,
             std::vector<std::string>{"変換を中止しました.\r\n0個のメッセージは書き出し済みです."});
    QVERIFY(testing::FileNames(program.output).empty());
    QVERIFY(program.opener.opened.empty());
  }

  // With the mbox form as well, the count said is what is there.
  void cancelPartWayKeepsTheWholeMessagesOfTheMbox() {
    Program program;
    TOutputFormDlg& dialog = *program.form.OutputFormDlg;
    dialog.MboxBtn->setChecked(true);
    dialog.OKBtn->click();
    std::string first;
    for (int number = 1; number <= 3000; ++number) {
      // Adding 100000 and dropping the first digit pads the number to five digits: 1 gives 100001
      // and then "00001", 3000 gives "03000". It replaces the "00007" that the next line cuts off.
      const std::string digits = std::to_string(100000 + number).substr(1);
      first += digits + kLog.substr(5);
    }
    // As much again is held back in the pipe, so the log is not at its end when Cancel comes.
    const std::string rest = first;
    std::filesystem::create_directories(program.dir / "logs");
    testing::PipedLog log(program.dir / "logs/forum.log", first, rest);
    // Waits until the whole first part has been read, then cancels, and only then lets the rest
    // through: the run stops part way whatever the speed of the machine.
    program.progress.onWait = [&log, size = first.size()](RunWatch& run) {
      while (run.BytesRead() < size) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      run.RequestCancel();
      log.Release();
    };
    program.form.ConvertGivenLog(log.path());
    QCOMPARE(program.presenter.messages.size(), std::size_t{1});
    const std::string& said = program.presenter.messages.back();
    const std::string prefix = "変換を中止しました.\r\n";
    QVERIFY2(said.starts_with(prefix), said.c_str());
    // The number stands right after the prefix, and stoul stops at the first character that is no
    // digit.
    const std::size_t count = std::stoul(said.substr(prefix.size()));
    // More than 3000 would mean that the run went on into the part released after Cancel.
    QVERIFY(count > 0 && count <= 3000);
    const std::string mbox = testing::ReadBytes(program.output / "forum.mbox");
    std::size_t separators = 0;
    // Counts the separators in the file, which are "From ID" at the start of a line: at the file's
    // beginning or right after a line end. They must agree with the number the message gave.
    for (std::size_t at = 0; (at = mbox.find("From ID", at)) != std::string::npos; ++at) {
      if (at == 0 || mbox[at - 1] == '\n') ++separators;
    }
    QCOMPARE(separators, count);
    // No temporary file may stay beside the mbox after a cancelled run.
    QCOMPARE(testing::FileNames(program.output), std::vector<std::string>{"forum.mbox"});
  }

  // The window's thread goes on while a run waits: after half a second the
  // progress dialog shows over the main window, and its Cancel reaches the run.
  // Meanwhile the main window's controls and menus take no input, but no
  // modal dialog blocks the window: its close box must reach it.
  void progressDialogShowsAndItsCancelReachesTheRun() {
    Program program;
    program.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.form));
    // Shared by both threads, and declared before the conversion so that it is still there when
    // the thread is joined.
    RunWatch run;
    // Stands in for a conversion: it reports every 5 ms until Report returns false after Cancel. A
    // thousand steps bound it to some seconds, so a lost Cancel fails the checks below instead of
    // hanging the test. Finish is what lets Wait return.
    std::jthread conversion([&run] {
      for (int step = 0; step < 1000 && run.Report(10, 100); ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      run.Finish();
    });
    QElapsedTimer clock;
    clock.start();
    qint64 shownAfter = -1;
    int value = -1;
    bool centred = false;
    bool heldBack = false;
    QTimer poll;  // runs only if the window's thread goes on meanwhile
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = program.form.findChild<QProgressDialog*>(QStringLiteral("ProgressDlg"));
      // The dialog may exist before it is shown, so it is looked at only once visible, and only
      // the first time.
      if (dialog == nullptr || !dialog->isVisible() || shownAfter >= 0) return;
      shownAfter = clock.elapsed();
      value = dialog->value();
      // Over the main window, not in a corner of the screen.
      centred = dialog->parentWidget() == &program.form;
      // Controls and menus are disabled one by one because a modal dialog would also keep the
      // close box from reaching the window.
      heldBack = !program.form.Button1->isEnabled() && !program.form.MainMenu1->isEnabled() &&
                 dialog->windowModality() == Qt::NonModal && !dialog->isModal();
      // The dialog's only button is its Cancel. The click must come through RunWatch to the other
      // thread, whose next Report then ends its loop.
      dialog->findChild<QPushButton*>()->click();
    });
    poll.start(20);
    // Returns once the run has finished, and handles events meanwhile; otherwise the poll timer
    // above would never fire.
    QtRunProgress().Wait(run);
    QVERIFY(run.Done() && run.CancelRequested());
    // The clock started before Wait, so a dialog shown earlier than half a second would be caught
    // here. A run that is over sooner need not show one.
    QVERIFY2(shownAfter >= 500, qPrintable(QString::number(shownAfter)));
    // The run reports 10 of 100 bytes, a tenth, and the bar then stands at 100.
    QCOMPARE(value, 100);
    QVERIFY(centred);
    QVERIFY(heldBack);
    // The main window has to take input again as soon as the wait is over.
    QVERIFY(program.form.Button1->isEnabled() && program.form.MainMenu1->isEnabled());
  }

  // A log with no size (a pipe): the bar only shows that the run is busy,
  // and the text says how many messages are written so far.
  void progressOfALogWithoutSizeIsABusyBarWithTheMessagesSoFar() {
    Program program;
    program.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.form));
    RunWatch run;
    std::jthread conversion([&run] {
      // Four messages are begun but only three are said to be written: the last one begun is still
      // being read.
      for (int message = 0; message < 4; ++message) run.MessageBegun();
      // The second number is the log's size, and 0 means that it is not known, although the bytes
      // read go on growing.
      for (int step = 0; step < 1000 && run.Report(1000 + step, 0); ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      run.Finish();
    });
    int maximum = -1;
    QString label;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = program.form.findChild<QProgressDialog*>(QStringLiteral("ProgressDlg"));
      if (dialog == nullptr || !dialog->isVisible() || maximum >= 0) return;
      maximum = dialog->maximum();
      label = dialog->labelText();
      dialog->findChild<QPushButton*>()->click();
    });
    poll.start(20);
    QtRunProgress().Wait(run);
    // Qt draws a bar whose minimum and maximum are both 0 as busy, without a percentage.
    QCOMPARE(maximum, 0);
    QCOMPARE(label,
             QStringLiteral("ログファイルを変換しています...\n3個のメッセージを書き出しました."));
  }

  // Once an html run has read its log it puts its pages together: a busy bar
  // and a text of its own say so, never a full bar while work remains.
  void progressOfAnHtmlRunsPagesIsAStageOfItsOwn() {
    Program program;
    program.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.form));
    RunWatch run;
    // Set before the thread starts, so that the text is there when the first report says the log
    // is read.
    run.SetFinalStage(kWritingPagesText);
    std::jthread conversion([&run] {
      // The whole log is read from the first report on, 100 of 100, but the run is not finished:
      // this is the time in which the pages are written.
      for (int step = 0; step < 1000 && run.Report(100, 100); ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      run.Finish();
    });
    int maximum = -1;
    QString label;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = program.form.findChild<QProgressDialog*>(QStringLiteral("ProgressDlg"));
      if (dialog == nullptr || !dialog->isVisible() || maximum >= 0) return;
      maximum = dialog->maximum();
      label = dialog->labelText();
      dialog->findChild<QPushButton*>()->click();
    });
    poll.start(20);
    QtRunProgress().Wait(run);
    // Not a full bar but Qt's busy one, with its maximum at 0.
    QCOMPARE(maximum, 0);
    QCOMPARE(label, QStringLiteral("ログファイルを変換しています...\nページを書き出しています..."));
  }

  // The four lines say the chosen form; the classic form keeps the design's.
  // Each label is tall enough for its font's line (no descender cut).
  void descriptionFollowsTheOutputFormAndFitsItsFont() {
    Program program;
    for (QLabel* label : {program.form.Label1, program.form.Label4}) {
      QVERIFY(label->height() >= label->sizeHint().height());
    }
    TOutputFormDlg& dialog = *program.form.OutputFormDlg;
    // The menu item below runs the dialog and returns only after OK, so the choice is queued to be
    // made inside it.
    QTimer::singleShot(0, &dialog, [&dialog] {
      dialog.MboxBtn->setChecked(true);
      dialog.OKBtn->click();
    });
    program.form.OutputForm->trigger();
    QVERIFY(program.form.Label1->text().contains(QStringLiteral("mbox")));
    QVERIFY(program.form.Label3->text().contains(QStringLiteral(".mbox")));
    QTimer::singleShot(0, &dialog, [&dialog] {
      dialog.EmlBtn->setChecked(true);
      dialog.OKBtn->click();
    });
    program.form.OutputForm->trigger();
    // Back to .eml, the label must have the design's words again and not keep a trace of the mbox
    // text.
    QCOMPARE(program.form.Label1->text(),
             QStringLiteral("Nifty のログファイルを *.eml に変換して"));
    QCOMPARE(program.form.Label4->text(), QStringLiteral("ドロップできます."));
  }

  // Each output form's lines are drawn whole inside the designed window:
  // every label as wide as its text in the real font, ending a margin short
  // of the window's right edge.
  void eachFormsDescriptionShowsWholeInTheWindow_data() {
    QTest::addColumn<bool>("utf8");
    // The object name of the form's radio button, by which the test finds it in the dialog.
    QTest::addColumn<QString>("format");
    QTest::newRow(".eml Shift_JIS") << false << QStringLiteral("EmlBtn");
    QTest::newRow(".eml UTF-8") << true << QStringLiteral("EmlBtn");
    QTest::newRow("mbox Shift_JIS") << false << QStringLiteral("MboxBtn");
    QTest::newRow("mbox UTF-8") << true << QStringLiteral("MboxBtn");
    QTest::newRow("Maildir") << true << QStringLiteral("MaildirBtn");
    QTest::newRow("HTML") << true << QStringLiteral("HtmlBtn");
  }
  void eachFormsDescriptionShowsWholeInTheWindow() {
    QFETCH(bool, utf8);
    QFETCH(QString, format);
    Program program;
    TOutputFormDlg& dialog = *program.form.OutputFormDlg;
    // Queued for the dialog that the menu item opens. The row's values are copied, and the
    // encoding is set first because html greys its buttons.
    QTimer::singleShot(0, &dialog, [&dialog, utf8, format] {
      (utf8 ? dialog.Utf8Btn : dialog.ShiftJisBtn)->setChecked(true);
      dialog.findChild<QRadioButton*>(format)->setChecked(true);
      dialog.OKBtn->click();
    });
    program.form.OutputForm->trigger();
    for (QLabel* label :
         {program.form.Label1, program.form.Label2, program.form.Label3, program.form.Label4}) {
      const int window = program.form.width() - 12;  // the client area less a margin
      // The size hint is what the text needs in the font really in use, so a narrower label would
      // cut its text.
      QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
      // A QRect's right() is the last column inside it: a label at 20 of width 300 ends at 319.
      // The message therefore adds 1 to say how many pixels are too many.
      QVERIFY2(label->geometry().right() < window,
               qPrintable(QStringLiteral("%1: %2 px past the window's margin")
                              .arg(label->text())
                              .arg(label->geometry().right() + 1 - window)));
    }
  }

  // Menus, boxes and the file dialog take the windows' typeface.
  void menusAndBoxesUseTheDesignedTypeface() {
    // Sets the typeface for the whole application, before the window and the boxes are made, so
    // that they start with it.
    UseDesignedTypeface();
    Program program;
    const QString family = DesignedFont(13).families().constFirst();
    QCOMPARE(program.form.File1->font().families().constFirst(), family);
    QMessageBox box;
    QCOMPARE(box.font().families().constFirst(), family);
    QFileDialog dialog;
    QCOMPARE(dialog.font().families().constFirst(), family);
    // Puts the default font back, since the application is shared with the tests that follow.
    QApplication::setFont(QFont());
  }

  // F1 opens the manual; "使い方(H)..." sits in the About menu before the About item.
  void f1OpensTheManual() {
    Program program;
    const auto manual = program.dir / "manual-ja.html";
    testing::WriteBytes(manual, "<html></html>");
    // A window that is also told where the manual is, over the same fakes; the one inside Program
    // was made without it.
    TForm1 form{{program.settings, program.desktop, program.opener, program.presenter,
                 program.chooser, program.progress, manual}};
    QCOMPARE(form.About1->actions(), (QList<QAction*>{form.Help1, form.About2}));
    QCOMPARE(form.Help1->text(), QStringLiteral("使い方(&H)..."));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(&form, Qt::Key_F1);
    // The manual is a page and goes to the browser, so it is recorded among the pages and not
    // among the opened folders.
    QCOMPARE(program.opener.pages, std::vector<std::filesystem::path>{manual});
  }

  // The logs converted last follow the File menu's own items and convert again.
  void recentLogsFollowTheFileMenusItems() {
    Program program;
    const auto log = program.Log("forum.log", kLog);
    program.form.ConvertGivenLog(log);
    // The recent logs are put into the menu when it is about to show. The signal is sent by hand,
    // so no menu has to pop up.
    emit program.form.File1->aboutToShow();
    const QList<QAction*> items = program.form.File1->actions();
    // The menu's own three items, a separator and the one log make five.
    QCOMPARE(items.size(), 5);
    QCOMPARE(items.mid(0, 3),
             (QList<QAction*>{program.form.Open1, program.form.N1, program.form.Exit1}));
    QVERIFY(items[3]->isSeparator());
    // The "&1" makes the digit the item's key in the open menu; after it comes the log's whole
    // path.
    QCOMPARE(items[4]->text(), QStringLiteral("&1 ") + TextOfPath(log));
    // The first run's files are removed, so the message found below can only come from the menu
    // item.
    std::filesystem::remove_all(program.output);
    items[4]->trigger();
    QVERIFY(std::filesystem::exists(program.output / "00007.eml"));
  }

  void chooserShowsEveryFile() {
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "1997");
    testing::WriteBytes(dir / "forum.log", kLog);
    QFileDialog dialog;
    ConfigureLogFileDialog(dialog, FileChoice{dir.path(), dir / "forum.log"});
    QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("すべてのファイル (*.*)")});
    QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFiles);
    // The model must filter by "*": taken literally, "*.*" would hide a file whose name has no
    // dot.
    QCOMPARE(dialog.findChild<QFileSystemModel*>()->nameFilters(), QStringList{"*"});
    QCOMPARE(dialog.directory().absolutePath(), TextOfPath(dir.path()));
    // Names, sizes and dates readable at the first size.
    QCOMPARE(dialog.viewMode(), QFileDialog::Detail);
    QVERIFY(dialog.width() >= 760);
    const auto* details = dialog.findChild<QTreeView*>("treeView");
    const QHeaderView* header = details->header();
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
    QCOMPARE(header->sectionResizeMode(3), QHeaderView::ResizeToContents);
    // In Japanese whatever the locale: a folder's type and the dates.
    QTRY_COMPARE(details->model()->rowCount(details->rootIndex()), 2);
    // Finds a row by its name, because the order of the rows is not what is tested here. An
    // unknown name gives an invalid index.
    const auto row = [details](const QString& name) {
      const QModelIndex root = details->rootIndex();
      for (int i = 0; i < details->model()->rowCount(root); ++i) {
        const QModelIndex index = details->model()->index(i, 0, root);
        if (index.data().toString() == name) return index;
      }
      return QModelIndex();
    };
    const QModelIndex folder = row(QStringLiteral("1997"));
    // The Japanese texts come from the delegate that draws the cells, not from the model, so they
    // are asked of the delegate. Column 1 is the size, 2 the type and 3 the date.
    const auto* shown = dynamic_cast<const FileColumnsInJapanese*>(details->itemDelegate());
    QVERIFY(shown != nullptr);
    QCOMPARE(shown->ShownText(folder.siblingAtColumn(2)), QStringLiteral("フォルダ"));
    QCOMPARE(shown->ShownText(row(QStringLiteral("forum.log")).siblingAtColumn(1)),
             QString::number(kLog.size()) + QStringLiteral(" バイト"));
    const QString date = shown->ShownText(folder.siblingAtColumn(3));
    // The folder was made just now, so only the form of its date is fixed: year, month and day
    // with slashes, then an hour of one or two digits.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}$"))
                 .match(date)
                 .hasMatch(),
             qPrintable(date));
  }
};

}  // namespace pelavoro

// Makes the QApplication and runs the slots. The class with Q_OBJECT stands in a .cpp, so its
// generated code has to be included after it.
QTEST_MAIN(pelavoro::MainWindowTest)
#include "MainWindowTest.moc"
