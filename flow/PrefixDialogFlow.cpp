/*
 * Carries the prefix between the stored settings and the dialog's controls, and words the warning
 * about characters Shift_JIS lacks. CurrentPrefix reads the controls, not the settings, so
 * FormCreate has to fill them before the stored prefix can count.
 */
#include "flow/PrefixDialogFlow.h"

#include <cstdio>

#include "flow/Handlers.h"
#include "flow/OutputFormFlow.h"
#include "report/MessageText.h"
#include "text/CodePage.h"
#include "text/Utf8.h"

namespace pelavoro {

void PrefixDialogFlow::FormCreate() { ShowStoredValues(); }

void PrefixDialogFlow::ShowStoredValues() {
  const PrefixSettings stored = settings_.LoadPrefixSettings();
  view_.ShowValues({stored.prefixTemplate, stored.effective});
}

void PrefixDialogFlow::OKBtnClick() {
  RunHandler(presenter_, [this] {
    const PrefixValues shown = view_.ShownValues();
    // A throw here skips the hiding below, which is what keeps the dialog open.
    settings_.SavePrefixSettings(shown.templateText, shown.effective);
    // Saved as typed all the same: another output form keeps every character.
    const OutputSettings form = settings_.LoadOutputSettings();
    const std::string warning =
        PrefixLossWarningFor(shown.templateText, shown.effective,
                             EncodingIsChosen(form.format) ? form.encoding : MailEncoding::Utf8);
    if (!warning.empty()) presenter_.ShowMessage(warning);
    view_.HideDialog();
  });
}

std::string PrefixLossWarning(std::string_view lacking) {
  // The code points too: a font without Shift_JIS's gaps may draw none of
  // these characters.
  std::string codes;
  char32_t character = 0;
  std::size_t length = 0;
  // The decoded length moves on to the next character; the loop stops at the first one that fails
  // to decode.
  for (std::size_t at = 0; at < lacking.size() && DecodeUtf8(lacking.substr(at), character, length);
       at += length) {
    // Eight hex digits still fit: with the space, "U+" and the final zero they take 12 bytes.
    char code[16];
    std::snprintf(code, sizeof code, "%sU+%04X", codes.empty() ? "" : " ",
                  static_cast<unsigned>(character));
    codes += code;
  }
  return "件名の前に付ける文字列の「" + MarkedText(lacking) + "」(" + codes +
         ") は Shift_JIS にない文字なので, Shift_JIS のメールの件名では ? になります.\r\n"
         "文字列は入力どおりに保存しました.";
}

std::string PrefixLossWarningFor(std::string_view templateText, bool effective,
                                 MailEncoding encoding) {
  // A prefix that is switched off or written as UTF-8 loses nothing, so the template is not
  // examined.
  if (!effective || encoding != MailEncoding::ShiftJis) return {};
  const std::string lacking = CharactersWithoutCp932Form(templateText);
  return lacking.empty() ? std::string() : PrefixLossWarning(lacking);
}

void PrefixDialogFlow::CancelBtnClick() {
  RunHandler(presenter_, [this] {
    ShowStoredValues();
    view_.HideDialog();
  });
}

std::string PrefixDialogFlow::CurrentPrefix() const {
  PrefixValues shown = view_.ShownValues();
  return shown.effective ? std::move(shown.templateText) : std::string();
}

void PrefixDialogFlow::ShowPrefixDialog() {
  // The destructor clears shown_ even when ShowUntilHidden throws; left true, it would make
  // ProgramFlow::RequestEnd keep putting off the program's end.
  struct Showing {
    bool& shown;
    explicit Showing(bool& flag) : shown(flag) { shown = true; }
    ~Showing() { shown = false; }
  } showing(shown_);
  view_.ShowUntilHidden();
}

}  // namespace pelavoro
