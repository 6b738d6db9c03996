#include "qt/OutputFormDialog.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "qt/Placement.h"

namespace pelavoro {
TOutputFormDlg::TOutputFormDlg(const Settings& settings, MessagePresenter& presenter,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      flow_(settings, presenter, *this) {
  setObjectName(QStringLiteral("OutputFormDlg"));
  setWindowTitle(QStringLiteral("出力形式の指定"));
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  setFont(DesignedFont(13));
  createControls();
  setFixedSize(302, 230);
  connect(OKBtn, &QPushButton::clicked, this, &TOutputFormDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TOutputFormDlg::CancelBtnClick);
  FormShow();
}

void TOutputFormDlg::createControls() {
  EncodingBox =
      Place(new QGroupBox(QStringLiteral("文字コード"), this), "EncodingBox", 12, 8, 278, 76);
  ShiftJisBtn =
      Place(new QRadioButton(QStringLiteral("Shift_JIS（Outlook Express 5 向け）"), EncodingBox),
            "ShiftJisBtn", 12, 22, 258, 20);
  Utf8Btn = Place(new QRadioButton(QStringLiteral("UTF-8（今のメールソフト向け）"), EncodingBox),
                  "Utf8Btn", 12, 46, 258, 20);
  FormatBox = Place(new QGroupBox(QStringLiteral("形式"), this), "FormatBox", 12, 92, 278, 96);
  EmlBtn = Place(new QRadioButton(QStringLiteral(".eml ファイル"), FormatBox), "EmlBtn", 12, 22,
                 258, 20);
  MboxBtn = Place(new QRadioButton(QStringLiteral("mbox"), FormatBox), "MboxBtn", 12, 44, 258, 20);
  MaildirBtn =
      Place(new QRadioButton(QStringLiteral("Maildir"), FormatBox), "MaildirBtn", 12, 66, 258, 20);
  OKBtn = Place(new QPushButton(QStringLiteral("OK"), this), "OKBtn", 74, 196, 75, 25);
  CancelBtn =
      Place(new QPushButton(QStringLiteral("キャンセル"), this), "CancelBtn", 154, 196, 75, 25);
  OKBtn->setDefault(true);
}

void TOutputFormDlg::ShowForm(const OutputSettings& stored) {
  (stored.encoding == MailEncoding::Utf8 ? Utf8Btn : ShiftJisBtn)->setChecked(true);
  switch (stored.format) {
    case MailFormat::Eml:
      EmlBtn->setChecked(true);
      break;
    case MailFormat::Mbox:
      MboxBtn->setChecked(true);
      break;
    case MailFormat::Maildir:
      MaildirBtn->setChecked(true);
      break;
  }
}

OutputSettings TOutputFormDlg::ChosenForm() const {
  OutputSettings chosen;
  chosen.encoding = Utf8Btn->isChecked() ? MailEncoding::Utf8 : MailEncoding::ShiftJis;
  chosen.format = MboxBtn->isChecked()      ? MailFormat::Mbox
                  : MaildirBtn->isChecked() ? MailFormat::Maildir
                                            : MailFormat::Eml;
  return chosen;
}

void TOutputFormDlg::ShowOutputFormDialog() {
  FormShow();
  exec();
}

}  // namespace pelavoro
