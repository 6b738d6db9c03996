/*
 * Shows the subject prefix dialog and blocks its caller until the dialog is hidden. The controls
 * themselves hold the current values; `flow_` reads and writes them through ShownValues and
 * ShowValues, and hides the dialog through HideDialog. ShowUntilHidden runs its own event loop,
 * which ends on any kind of hiding, so the buttons, Esc and the close box need no separate signal
 * to it.
 */
#include "qt/Unit2.h"

#include <algorithm>
#include <limits>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "qt/Placement.h"

namespace pelavoro {
// Members are initialised in the order the class declares them, whatever the order here. Moving a
// control in the class therefore changes the Tab order, and `flow_` has to stay declared after the
// controls it works on through this view.
TPrefixDlg::TPrefixDlg(const Settings& settings, MessagePresenter& presenter)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      Label1(Make<QLabel>(this, prefixdlg::kLabel1)),
      Label2(Make<QLabel>(this, prefixdlg::kLabel2)),
      Edit1(Place(new QLineEdit(this), prefixdlg::kEdit1)),
      CheckBox1(Make<QCheckBox>(this, prefixdlg::kCheckBox1)),
      OKBtn(Make<QPushButton>(this, prefixdlg::kOKBtn)),
      CancelBtn(Make<QPushButton>(this, prefixdlg::kCancelBtn)),
      flow_(settings, presenter, *this) {
  setObjectName(QStringLiteral("PrefixDlg"));
  setWindowTitle(DesignText(prefixdlg::kCaption));
  setFixedSize(prefixdlg::kClientWidth, prefixdlg::kClientHeight);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  // Children inherit this font; the loop below then gives the labels, the edit field and the check
  // box their own.
  setFont(DesignedFont(prefixdlg::kButtonFontHeight));
  // The casts give the braced list a single element type, without which the loop does not compile.
  for (QWidget* control : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                           static_cast<QWidget*>(Edit1), static_cast<QWidget*>(CheckBox1)}) {
    control->setFont(DesignedFont(prefixdlg::kFontHeight));
  }
  // The widths fit the designed font; a substitute font may need more room.
  for (QWidget* control : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                           static_cast<QWidget*>(CheckBox1)}) {
    // Runs after the fonts are set, since the hint depends on them. A width only grows: 100 with a
    // hint of 120 becomes 120, with a hint of 80 it stays 100.
    control->resize(std::max(control->width(), control->sizeHint().width()), control->height());
  }
  OKBtn->setDefault(true);
  OKBtn->setAutoDefault(true);
  CancelBtn->setAutoDefault(true);
  // The order of creation makes Tab go round OK, Cancel, Edit1, CheckBox1.
  Edit1->setMaxLength(std::numeric_limits<int>::max());  // the template has no length limit
  Edit1->installEventFilter(this);

  connect(OKBtn, &QPushButton::clicked, this, &TPrefixDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TPrefixDlg::CancelBtnClick);
  // Comes last, so that the controls are complete if `flow_` calls back to fill them.
  FormCreate();
}

PrefixValues TPrefixDlg::ShownValues() const {
  // The text is returned even when the box is not ticked; the flag beside it says whether it
  // counts.
  return {Edit1->text().toStdString(), CheckBox1->isChecked()};
}

void TPrefixDlg::ShowValues(const PrefixValues& values) {
  Edit1->setText(QString::fromStdString(values.templateText));
  CheckBox1->setChecked(values.effective);
}

void TPrefixDlg::ShowUntilHidden() {
  // Centred on the first showing alone; later the dialog reappears where the user left it.
  if (!shownBefore_) {
    shownBefore_ = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  show();
  raise();
  activateWindow();
  OKBtn->setFocus();
  // Stands in for a modal dialog: the main window takes no input while the loop below handles
  // events. The loop sleeps until an event arrives instead of spinning. Without a prior
  // SetMainWindow nothing is disabled.
  if (mainWindow_ != nullptr) mainWindow_->setEnabled(false);
  while (isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  if (mainWindow_ != nullptr) mainWindow_->setEnabled(true);
}

void TPrefixDlg::reject() {
  // Esc presses the cancel button.
  CancelBtn->click();
}

// QDialog's own closeEvent would call reject() and so press the cancel button, which is why it is
// not called here.
void TPrefixDlg::closeEvent(QCloseEvent* event) {
  // The close box only hides the dialog: nothing is saved or discarded.
  event->accept();
}

bool TPrefixDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 && event->type() == QEvent::FocusIn) {
    // Select after the mouse press that gave the focus has placed the cursor.
    QTimer::singleShot(0, Edit1, &QLineEdit::selectAll);
  }
  // The event is passed on, so Edit1 still handles the focus change itself.
  return QDialog::eventFilter(watched, event);
}

}  // namespace pelavoro
