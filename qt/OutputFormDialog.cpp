/*
 * Puts an output form on two groups of radio buttons and reads the checked ones back. The dialog
 * is the view of flow_: clicks on OK and Cancel go to the flow, which is given the dialog to work
 * on through ShowForm, ChosenForm and CloseDialog. The controls must therefore exist before the
 * first FormShow. ShowEncodingChoice keeps the encoding group in step with the format.
 */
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
  setWindowTitle(DesignText(outputformdlg::kCaption));
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  setFont(DesignedFont(outputformdlg::kFontHeight));
  createControls();
  setFixedSize(outputformdlg::kClientWidth, outputformdlg::kClientHeight);
  connect(OKBtn, &QPushButton::clicked, this, &TOutputFormDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TOutputFormDlg::CancelBtnClick);
  // A change of format toggles two buttons, one off and one on, so the slot runs twice; it reads
  // the state afresh, so the second run changes nothing.
  for (QRadioButton* format : {EmlBtn, MboxBtn, MaildirBtn, HtmlBtn}) {
    connect(format, &QRadioButton::toggled, this, &TOutputFormDlg::ShowEncodingChoice);
  }
  FormShow();
}

void TOutputFormDlg::createControls() {
  EncodingBox = Make<QGroupBox>(this, outputformdlg::kEncodingBox);
  // Radio buttons exclude their siblings, so each group needs its own box as parent; under one
  // parent, checking HtmlBtn would uncheck Utf8Btn.
  ShiftJisBtn = Make<QRadioButton>(EncodingBox, outputformdlg::kShiftJisBtn);
  Utf8Btn = Make<QRadioButton>(EncodingBox, outputformdlg::kUtf8Btn);
  FormatBox = Make<QGroupBox>(this, outputformdlg::kFormatBox);
  EmlBtn = Make<QRadioButton>(FormatBox, outputformdlg::kEmlBtn);
  MboxBtn = Make<QRadioButton>(FormatBox, outputformdlg::kMboxBtn);
  MaildirBtn = Make<QRadioButton>(FormatBox, outputformdlg::kMaildirBtn);
  HtmlBtn = Make<QRadioButton>(FormatBox, outputformdlg::kHtmlBtn);
  OKBtn = Make<QPushButton>(this, outputformdlg::kOKBtn);
  CancelBtn = Make<QPushButton>(this, outputformdlg::kCancelBtn);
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
    case MailFormat::Html:
      HtmlBtn->setChecked(true);
      break;
  }
  // Checking a button that is already checked sends no toggled signal, so the group is updated
  // here in any case.
  ShowEncodingChoice();
}

void TOutputFormDlg::ShowEncodingChoice() {
  // Greyed, not cleared: the encoding stays checked for the mail forms.
  EncodingBox->setEnabled(EncodingIsChosen(ChosenForm().format));
}

// A greyed button still counts as checked: Html with Utf8Btn checked gives Utf8. With nothing
// checked the result is ShiftJis and Eml.
OutputSettings TOutputFormDlg::ChosenForm() const {
  OutputSettings chosen;
  chosen.encoding = Utf8Btn->isChecked() ? MailEncoding::Utf8 : MailEncoding::ShiftJis;
  chosen.format = MboxBtn->isChecked()      ? MailFormat::Mbox
                  : MaildirBtn->isChecked() ? MailFormat::Maildir
                  : HtmlBtn->isChecked()    ? MailFormat::Html
                                            : MailFormat::Eml;
  return chosen;
}

void TOutputFormDlg::ShowOutputFormDialog() {
  // The same dialog object is opened again and again, so the form is loaded anew before each
  // exec().
  FormShow();
  // Every time on OK, the default button, wherever it was left: Enter
  // confirms what the dialog shows.
  OKBtn->setFocus();
  exec();
}

}  // namespace pelavoro
