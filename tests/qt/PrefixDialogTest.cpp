/*
 * Drives a TPrefixDlg through its public widgets and checks it from three sides: what the widgets
 * show, what CurrentPrefix() gives, and the bytes left in the settings file. Each test builds its
 * own Settings, presenter and dialog, so only the folder and the ini path are shared, and init()
 * clears that path before each test. FakePresenter records boxes instead of opening them; one test
 * uses the real presenter, because there the box's parent window is what counts.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "PipedLog.h"
#include "qt/Unit2.h"
#include "tests/support/TestSupport.h"

namespace pelavoro {

class PrefixDialogTest : public QObject {
  Q_OBJECT

 private:
  // Must stay above iniPath_, whose initializer uses it: members are initialized in the order of
  // declaration.
  testing::TempDir dir_;
  std::filesystem::path iniPath_ = dir_ / "Pelavoro.ini";
  std::string Ini() const {
    // ReadBytes throws on a missing file; the placeholder lets QCOMPARE fail with a readable
    // difference instead.
    return std::filesystem::exists(iniPath_) ? testing::ReadBytes(iniPath_) : "(none)";
  }

 private slots:
  // remove() accepts a missing path and also takes an empty folder, such as the one
  // failedWriteBoxIsOwnedByTheDialog puts here.
  void init() { std::filesystem::remove(iniPath_); }

  void startsWithDefaultsAndTheParts() {
    const Settings settings(iniPath_);
    testing::FakePresenter presenter;
    TPrefixDlg dialog(settings, presenter);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.Edit1->text(), QStringLiteral("[\\#]"));
    QVERIFY(!dialog.CheckBox1->isChecked());
    // The field already holds a template, but with the box unchecked no prefix is in use.
    QCOMPARE(dialog.CurrentPrefix(), std::string());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("件名の前に付ける文字列の指定"));
    QCOMPARE(dialog.size(), QSize(302, 191));
    QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(dialog.Label2->text(), QStringLiteral("指定文字列中の \\# は発言番号に置換されます."));
    QCOMPARE(dialog.CheckBox1->text(), QStringLiteral("使用する場合チェックを付けてください"));
    QCOMPARE(dialog.CancelBtn->text(), QStringLiteral("キャンセル"));
    QCOMPARE(dialog.Edit1->geometry(), QRect(51, 72, 201, 21));
    // QLineEdit stops at 32767 characters by default, so this holds only if the dialog raises the
    // limit.
    QVERIFY(dialog.Edit1->maxLength() > 100000);
    QVERIFY(dialog.OKBtn->isDefault());
    // Tab goes round OK, Cancel, the edit field and the check box.
    QList<QWidget*> tabOrder;
    // The focus chain is a ring. Collecting five stops for four widgets brings OKBtn up twice,
    // which proves that Tab returns to the start with no further stop between.
    for (QWidget* w = dialog.OKBtn; tabOrder.size() < 5; w = w->nextInFocusChain()) {
      if (w->focusPolicy() & Qt::TabFocus) tabOrder.append(w);
    }
    QCOMPARE(tabOrder, (QList<QWidget*>{dialog.OKBtn, dialog.CancelBtn, dialog.Edit1,
                                        dialog.CheckBox1, dialog.OKBtn}));
    // Looks the field up by its object name, which is separate from the C++ member's name.
    QCOMPARE(dialog.findChild<QLineEdit*>("Edit1"), dialog.Edit1);
  }

  void okStoresEmptyTemplateWithSwitchOn() {
    const Settings settings(iniPath_);
    testing::FakePresenter presenter;
    TPrefixDlg dialog(settings, presenter);
    dialog.show();
    dialog.Edit1->clear();
    dialog.CheckBox1->setChecked(true);
    dialog.OKBtn->click();
    QVERIFY(!dialog.isVisible());
    // Compares the whole file, so the CR LF line ends and the order of the keys are checked too.
    QCOMPARE(Ini(), std::string("[Subject Prefix]\r\nPrefix=\r\nEffective=1\r\n"));
    QCOMPARE(dialog.CurrentPrefix(), std::string());  // an empty prefix means none
  }

  void templateIsStoredAsTyped() {
    const Settings settings(iniPath_);
    testing::FakePresenter presenter;
    TPrefixDlg dialog(settings, presenter);
    dialog.Edit1->setText(QStringLiteral("【¥#】"));
    dialog.CheckBox1->setChecked(true);
    // The run gets it as typed, and so does the (UTF-8) settings file.
    QCOMPARE(dialog.CurrentPrefix(), std::string("【¥#】"));
    dialog.OKBtn->click();
    // A second dialog over the same settings shows that the text came back through them, not from
    // the first dialog's widgets.
    TPrefixDlg again(settings, presenter);
    QCOMPARE(again.Edit1->text(), QStringLiteral("【¥#】"));
    QVERIFY(again.CheckBox1->isChecked());
  }

  // With the classic Shift_JIS form chosen, OK names the characters that
  // will become "?"; the template is saved as typed all the same.
  void okWarnsOfCharactersShiftJisLacks() {
    const Settings settings(iniPath_);
    testing::FakePresenter presenter;
    TPrefixDlg dialog(settings, presenter);
    dialog.show();
    dialog.Edit1->setText(QStringLiteral("€😀【¥#】"));
    dialog.CheckBox1->setChecked(true);
    dialog.OKBtn->click();
    // Of the six characters typed only the first two are named, in typed order; comparing the
    // whole vector also proves that there was just one message.
    QCOMPARE(presenter.messages, std::vector<std::string>{PrefixLossWarning("€😀")});
    QVERIFY(!dialog.isVisible());
    TPrefixDlg again(settings, presenter);
    QCOMPARE(again.Edit1->text(), QStringLiteral("€😀【¥#】"));
  }

  // Three texts keep the states apart: "saved" is in the file, "typed" survives the close box, and
  // "more" is dropped by Esc. Cancel goes back to "saved", not to the "typed" that the field held
  // when the dialog was shown again.
  void closeBoxKeepsEditsUnsavedAndCancelRestoresSaved() {
    const Settings settings(iniPath_);
    settings.SavePrefixSettings("saved", false);
    testing::FakePresenter presenter;
    TPrefixDlg dialog(settings, presenter);
    dialog.show();
    dialog.Edit1->setText(QStringLiteral("typed"));
    dialog.CheckBox1->setChecked(true);
    dialog.close();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(Ini(), std::string("[Subject Prefix]\r\nPrefix=saved\r\nEffective=0\r\n"));
    QCOMPARE(dialog.CurrentPrefix(), std::string("typed"));  // the next run uses it

    dialog.show();
    QCOMPARE(dialog.Edit1->text(), QStringLiteral("typed"));
    dialog.Edit1->setText(QStringLiteral("more"));
    QTest::keyClick(&dialog, Qt::Key_Escape);  // Esc presses Cancel
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.Edit1->text(), QStringLiteral("saved"));
    QVERIFY(!dialog.CheckBox1->isChecked());
  }

  void failedWriteShowsErrorAndKeepsDialogShown() {
    // The folder "missing" is never made, so the file inside it cannot be created.
    const Settings settings(dir_ / "missing" / "Pelavoro.ini");
    testing::FakePresenter presenter;
    TPrefixDlg dialog(settings, presenter);
    dialog.show();
    dialog.OKBtn->click();
    QVERIFY(dialog.isVisible());
    // QCOMPARE leaves the test on failure, so errors[0] is not reached when the list is empty.
    QCOMPARE(presenter.errors.size(), std::size_t{1});
    QCOMPARE(presenter.errors[0],
             (dir_ / "missing" / "Pelavoro.ini").string() + " に書き込めません");
  }

  // The error box opens over the dialog that asked (which stays above all
  // windows), not behind it.
  void failedWriteBoxIsOwnedByTheDialog() {
    std::filesystem::create_directory(iniPath_);  // cannot become a file
    const Settings settings(iniPath_);
    QtMessagePresenter presenter(QStringLiteral("Pelavoro"));
    TPrefixDlg dialog(settings, presenter);
    dialog.show();
    dialog.activateWindow();
    // Activation arrives through the event loop; clicking before it would leave open which window
    // is active when the box appears.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QWidget* owner = nullptr;
    // Queued before the click, because a modal box runs its own event loop inside click(), and
    // only something already waiting can look at the box and dismiss it.
    QTimer::singleShot(0, &dialog, [&owner] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      owner = box->parentWidget();
      box->accept();
    });
    dialog.OKBtn->click();
    std::filesystem::remove(iniPath_);
    QCOMPARE(owner, static_cast<QWidget*>(&dialog));
  }

  void showKeepsMainWindowDisabledUntilHidden() {
    const Settings settings(iniPath_);
    testing::FakePresenter presenter;
    TPrefixDlg dialog(settings, presenter);
    QWidget mainWindow;
    mainWindow.show();
    bool disabledWhileShown = false;
    // ShowPrefixDialog() is expected to return only once the dialog is hidden, so the state in
    // between is read from a timer, which then ends it with Cancel. The flag starts false, so a
    // timer that has not run by then fails the test as well.
    QTimer::singleShot(0, &dialog, [&] {
      disabledWhileShown = !mainWindow.isEnabled() && dialog.isVisible();
      dialog.CancelBtn->click();
    });
    dialog.SetMainWindow(&mainWindow);
    dialog.ShowPrefixDialog();
    QVERIFY(disabledWhileShown);
    QVERIFY(mainWindow.isEnabled());
    QVERIFY(!dialog.isVisible());
  }
};

}  // namespace pelavoro

// Supplies main() with a QApplication and runs the private slots as tests. The .moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(pelavoro::PrefixDialogTest)
#include "PrefixDialogTest.moc"
