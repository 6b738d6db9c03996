#include "qt/Unit1.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "file/PathText.h"
#include "flow/Handlers.h"
#include "flow/ProgramIcon.h"
#include "qt/Unit2.h"

namespace pelavoro {
namespace {

constexpr int kClientWidth = 371;   // outer width 379 less the frame
constexpr int kClientHeight = 223;  // outer height 277 less frame, caption and menu bar

QLabel* NavyLabel(QWidget* parent, const char* name, std::string_view text, int left, int top,
                  int width, int height) {
  auto* label = new QLabel(LabelText(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(left, top, width, height);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
  label->setPalette(palette);
  // On the button-face client area a label would take the button text role.
  label->setForegroundRole(QPalette::WindowText);
  return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, int top) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(70, top, 230, 33);
  button->setAutoDefault(true);  // Enter presses the button that has the focus
  return button;
}

QAction* Item(QMenu* menu, const char* name, const QString& text) {
  QAction* action = menu->addAction(text);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

QMenu* Menu(QMenuBar* bar, const char* name, const QString& text) {
  QMenu* menu = bar->addMenu(text);
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

// The one local file of a drop, or nothing.
std::optional<std::filesystem::path> DroppedLog(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
  const QUrl url = data->urls().constFirst();
  if (!url.isLocalFile()) return std::nullopt;
  return PathOfText(url.toLocalFile());
}

QWidget* ClientArea(QMainWindow* window) {
  auto* client = new QWidget(window);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->setBackgroundRole(QPalette::Button);
  client->setAutoFillBackground(true);
  window->setCentralWidget(client);
  return client;
}

}  // namespace

TForm1::TForm1(const MainWindowServices& services) : services_(services), flow_(services, *this) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Pelavoro ver. 1.2"));
  setWindowIcon(QIcon(QPixmap(kProgramIconXpm)));
  setFont(DesignedFont(15));
  setAcceptDrops(true);
  createMenus();
  createControls();
  OutputFormDlg = new TOutputFormDlg(services.settings, services.presenter, this);
  createConnections();
  resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
}

void TForm1::createMenus() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  File1 = Menu(MainMenu1, "File1", QStringLiteral("ファイル(&F)"));
  Open1 = Item(File1, "Open1", QStringLiteral("ログファイルを選択(&O)..."));
  N1 = File1->addSeparator();
  N1->setObjectName(QStringLiteral("N1"));
  Exit1 = Item(File1, "Exit1", QStringLiteral("終了(&X)"));
  O1 = Menu(MainMenu1, "O1", QStringLiteral("オプション(&O)"));
  SubjectPrefix = Item(O1, "SubjectPrefix", QStringLiteral("件名に発言番号付加(&P)..."));
  OutputForm = Item(O1, "OutputForm", QStringLiteral("出力形式(&T)..."));
  About1 = Menu(MainMenu1, "About1", QStringLiteral("バージョン情報(&A)"));
  About2 = Item(About1, "About2", QStringLiteral("バージョン情報(&A)..."));
}

void TForm1::createControls() {
  QWidget* client = ClientArea(this);
  Label1 = NavyLabel(client, "Label1", "Nifty のログファイルを *.eml に変換して", 60, 16, 251, 15);
  Label2 = NavyLabel(client, "Label2", "ﾃﾞｽｸﾄｯﾌﾟ/~eml フォルダに書き出します.", 60, 40, 248, 15);
  Label3 = NavyLabel(client, "Label3", "その後 Outlook Express 5 にドラッグ&&", 60, 64, 250, 15);
  Label4 = NavyLabel(client, "Label4", "ドロップできます.", 60, 88, 104, 15);
  Button1 = Button(client, "Button1", QStringLiteral("ログファイルを選択"), 122);
  Button2 = Button(client, "Button2", QStringLiteral("終了"), 176);
  // The widths fit the designed font; a substitute font may need more room.
  for (QLabel* label : {Label1, Label2, Label3, Label4}) {
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
  }
  Button1->setDefault(true);
  setTabOrder(Button1, Button2);
  Button1->setFocus();
}

void TForm1::createConnections() {
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Open1, &QAction::triggered, this, &TForm1::Open1Click);
  connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
  connect(SubjectPrefix, &QAction::triggered, this, &TForm1::SubjectPrefixClick);
  connect(OutputForm, &QAction::triggered, this, &TForm1::OutputFormClick);
  connect(About2, &QAction::triggered, this, &TForm1::About2Click);
}

void TForm1::AttachPrefixDialog(TPrefixDlg& prefixDialog) {
  prefixDialog.SetMainWindow(this);
  flow_.AttachPrefixDialog(prefixDialog.Flow());
}

void TForm1::OutputFormClick() {
  RunHandler(services_.presenter, [this] { OutputFormDlg->ShowOutputFormDialog(); });
}

void TForm1::About2Click() { flow_.About2Click(windowTitle().toStdString()); }

void TForm1::EndProgram(int exitStatus) {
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
  flow_.RequestEnd();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (isEnabled() && DroppedLog(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const std::optional<std::filesystem::path> log = DroppedLog(event->mimeData());
  if (!log) return;
  event->acceptProposedAction();
  ConvertGivenLog(*log);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Button1->click();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace pelavoro
