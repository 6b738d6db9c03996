#include "qt/Unit1.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <array>
#include <system_error>
#include <utility>
#include <vector>

#include "file/PathText.h"
#include "flow/Handlers.h"
#include "flow/ProgramIcon.h"
#include "qt/Placement.h"
#include "qt/Unit2.h"

namespace pelavoro {
namespace {

constexpr int kClientWidth = 371;   // outer width 379 less the frame
constexpr int kClientHeight = 223;  // outer height 277 less frame, caption and menu bar

QLabel* NavyLabel(QWidget* parent, const ControlDesign& design) {
  auto* label = Place(new QLabel(LabelText(design.text), parent), design);
  // palette() returns a read-only reference, so the colour is changed in a copy and the copy is
  // set back.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
  label->setPalette(palette);
  // On the button-face client area a label would take the button text role.
  label->setForegroundRole(QPalette::WindowText);
  return label;
}

QPushButton* Button(QWidget* parent, const ControlDesign& design) {
  auto* button = Make<QPushButton>(parent, design);
  button->setAutoDefault(true);  // Enter presses the button that has the focus
  return button;
}

QAction* Item(QMenu* menu, const MenuDesign& design) {
  QAction* action = menu->addAction(DesignText(design.text));
  action->setObjectName(QString::fromLatin1(design.name));
  return action;
}

QMenu* Menu(QMenuBar* bar, const MenuDesign& design) {
  QMenu* menu = bar->addMenu(DesignText(design.text));
  menu->setObjectName(QString::fromLatin1(design.name));
  return menu;
}

// The local files of a drop; nothing when anything else (a folder, a web
// address) is in it: the drag then shows it cannot be dropped.
std::vector<std::filesystem::path> DroppedFiles(const QMimeData* data) {
  std::vector<std::filesystem::path> files;
  if (data == nullptr || !data->hasUrls()) return files;
  // Logs and folders of logs, all on this machine.
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return {};
    // The name's own bytes, as the file manager encoded them: a name in
    // Shift_JIS survives, where the decoded local file would have lost it.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    files.emplace_back(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
  return files;
}

QWidget* ClientArea(QMainWindow* window) {
  auto* client = new QWidget(window);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->setBackgroundRole(QPalette::Button);
  // A child widget does not paint its background role unless auto-fill is on. The window owns the
  // widget once it is the central one.
  client->setAutoFillBackground(true);
  window->setCentralWidget(client);
  return client;
}

}  // namespace

TForm1::TForm1(const MainWindowServices& services) : services_(services), flow_(services, *this) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(DesignText(form1::kCaption));
  setWindowIcon(QIcon(QPixmap(kProgramIconXpm)));
  setFont(DesignedFont(form1::kFontHeight));
  // Without this the window gets no drag events, and dragEnterEvent and dropEvent would not run.
  setAcceptDrops(true);
  createMenus();
  createControls();
  OutputFormDlg = new TOutputFormDlg(services.settings, services.presenter, this);
  createConnections();
  ShowDescription();
  // kClientHeight leaves the menu bar out, so its height is added back here: a bar with a hint of
  // 22 makes the window 371 by 245. The menus must exist by now, since they determine the hint.
  resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
}

void TForm1::createMenus() {
  // menuBar() creates the bar on its first call, and the window owns it.
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  File1 = Menu(MainMenu1, form1::kFile1);
  Open1 = Item(File1, form1::kOpen1);
  N1 = File1->addSeparator();
  N1->setObjectName(QStringLiteral("N1"));
  Exit1 = Item(File1, form1::kExit1);
  O1 = Menu(MainMenu1, form1::kO1);
  SubjectPrefix = Item(O1, form1::kSubjectPrefix);
  OutputForm = Item(O1, form1::kOutputForm);
  About1 = Menu(MainMenu1, form1::kAbout1);
  Help1 = Item(About1, form1::kHelp1);
  Help1->setShortcut(QKeySequence::HelpContents);  // F1
  About2 = Item(About1, form1::kAbout2);
}

void TForm1::createControls() {
  QWidget* client = ClientArea(this);
  Label1 = NavyLabel(client, form1::kLabel1);
  Label2 = NavyLabel(client, form1::kLabel2);
  Label3 = NavyLabel(client, form1::kLabel3);
  Label4 = NavyLabel(client, form1::kLabel4);
  Button1 = Button(client, form1::kButton1);
  Button2 = Button(client, form1::kButton2);
  Button1->setDefault(true);
  setTabOrder(Button1, Button2);
  // The window is not shown yet; Qt remembers the request and gives Button1 the focus once the
  // window becomes active.
  Button1->setFocus();
}

void TForm1::createConnections() {
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Open1, &QAction::triggered, this, &TForm1::Open1Click);
  connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
  connect(SubjectPrefix, &QAction::triggered, this, &TForm1::SubjectPrefixClick);
  connect(OutputForm, &QAction::triggered, this, &TForm1::OutputFormClick);
  connect(Help1, &QAction::triggered, this, &TForm1::Help1Click);
  // Refilling the list just before the menu opens keeps it current without a conversion having to
  // report anything to the menu.
  connect(File1, &QMenu::aboutToShow, this, &TForm1::ShowRecentLogs);
  connect(About2, &QAction::triggered, this, &TForm1::About2Click);
}

// Makes both links between window and dialog: the dialog learns which window to disable while it
// is shown, and this flow reaches the dialog's flow. Both sides keep using the other's object, so
// neither may be destroyed while the other is in use.
void TForm1::AttachPrefixDialog(TPrefixDlg& prefixDialog) {
  prefixDialog.SetMainWindow(this);
  flow_.AttachPrefixDialog(prefixDialog.Flow());
}

void TForm1::OutputFormClick() {
  RunHandler(services_.presenter, [this] { OutputFormDlg->ShowOutputFormDialog(); });
  // The lines depend on the stored output form, which the dialog may have changed; they are set
  // again even if it has not.
  ShowDescription();
}

void TForm1::ShowRecentLogs() {
  for (QAction* action : std::exchange(recentLogs_, {})) {
    File1->removeAction(action);
    action->deleteLater();
  }
  const std::vector<std::filesystem::path> logs = flow_.RecentLogs();
  if (logs.empty()) return;
  recentLogs_.append(File1->addSeparator());
  for (std::size_t i = 0; i < logs.size(); ++i) {
    QAction* action =
        File1->addAction(QString::fromStdString(ProgramFlow::RecentLogItem(i, logs[i])));
    action->setObjectName(QStringLiteral("RecentLog%1").arg(i + 1));
    connect(action, &QAction::triggered, this,
            [this, log = logs[i]] { flow_.RecentLogClick(log); });
    recentLogs_.append(action);
  }
}

void TForm1::ShowDescription() {
  const std::array<std::string_view, 4> lines = flow_.DescriptionLines();
  const std::array<QLabel*, 4> labels = {Label1, Label2, Label3, Label4};
  const std::array<const ControlDesign*, 4> designs = {&form1::kLabel1, &form1::kLabel2,
                                                       &form1::kLabel3, &form1::kLabel4};
  // The three arrays run in parallel: entry i is the text, the label and the design of the same
  // line, so their order must match.
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // The text is set before sizeHint() is read, as the hint depends on it. The larger value wins
    // in each direction: a design width of 200 with a hint of 230 gives 230, and a later hint of
    // 150 brings the label back to 200.
    labels[i]->setText(LabelText(lines[i]));
    // The design's places; a longer line, or a substitute font's wider
    // text or taller line, gets the room it needs.
    labels[i]->resize(std::max(designs[i]->width, labels[i]->sizeHint().width()),
                      std::max(designs[i]->height, labels[i]->sizeHint().height()));
  }
}

void TForm1::About2Click() { flow_.About2Click(windowTitle().toStdString()); }

void TForm1::EndProgram(int exitStatus) {
  // Must come before close(), which calls closeEvent at once; with the flag still false that call
  // would ask `flow_` again and the window would stay open.
  ending_ = true;
  close();
  // After the close: the last window's own quit must not win over the status.
  emit programEndRequested(exitStatus);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (ending_) {
    event->accept();
    return;
  }
  // The flow ends the program when nothing stands in the way (it closes the
  // window again then).
  event->ignore();
  // Button2 and Exit1 make the same request, so the close box behaves as they do.
  flow_.RequestEnd();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  // The prefix dialog disables this window while it is shown, and a drag is refused during that
  // time.
  if (isEnabled() && !DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  // The list is read again from the drop itself, as dragEnterEvent stores nothing.
  const std::vector<std::filesystem::path> files = DroppedFiles(event->mimeData());
  if (files.empty()) return;
  event->acceptProposedAction();
  flow_.DropFiles(files);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  // A focused push button with auto-default takes Enter itself, so Button2 still answers when it
  // has the focus. Other Enter presses arrive here, because setDefault does not route the key
  // outside a QDialog.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Button1->click();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace pelavoro
