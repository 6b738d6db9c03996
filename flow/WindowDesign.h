// The windows as designed, for both front ends: captions, texts, fonts and
// places at 96 dots per inch. Texts are UTF-8; "&" marks an access key and
// "&&" shows as "&".
#pragma once

#include <array>
#include <string_view>

namespace pelavoro {

struct ControlDesign {
  const char* name;  // the control's name in both front ends
  std::string_view text;
  int left;
  int top;
  int width;
  int height;
};

struct MenuDesign {
  const char* name;
  std::string_view text;
};

// The main window.
namespace form1 {
inline constexpr std::string_view kCaption = "Pelavoro ver. 1.2";
inline constexpr int kOuterWidth = 379;
inline constexpr int kOuterHeight = 277;
inline constexpr int kFontHeight = 15;
inline constexpr ControlDesign kLabel1{
    "Label1", "Nifty のログファイルを *.eml に変換して", 60, 16, 251, 15};
inline constexpr ControlDesign kLabel2{
    "Label2", "ﾃﾞｽｸﾄｯﾌﾟ/~eml フォルダに書き出します.", 60, 40, 248, 15};
inline constexpr ControlDesign kLabel3{
    "Label3", "その後 Outlook Express 5 にドラッグ&&", 60, 64, 250, 15};
inline constexpr ControlDesign kLabel4{"Label4", "ドロップできます.", 60, 88, 104, 15};
inline constexpr ControlDesign kButton1{"Button1", "ログファイルを選択", 70, 122, 230, 33};
inline constexpr ControlDesign kButton2{"Button2", "終了", 70, 176, 230, 33};
// The four lines for the forms other than the classic one (Shift_JIS .eml
// files, which the labels above describe): the chosen form and where it goes.
inline constexpr std::array<std::string_view, 4> kUtf8EmlLines = {
    "Nifty のログを *.eml (UTF-8) に変換して", "ﾃﾞｽｸﾄｯﾌﾟ/~eml フォルダに書き出します.",
    "その後 今のメールソフトに取り込めます.", ""};
inline constexpr std::array<std::string_view, 4> kMboxLines = {
    "Nifty のログファイルを mbox に変換して", "ﾃﾞｽｸﾄｯﾌﾟ/~eml フォルダに書き出します.",
    "その後 ログ名.mbox をメールソフトに", "取り込めます."};
inline constexpr std::array<std::string_view, 4> kMaildirLines = {
    "Nifty のログファイルを Maildir に変換して", "ﾃﾞｽｸﾄｯﾌﾟ/~eml フォルダに書き出します.",
    "その後 Maildir を読むメールソフトで", "開けます."};
inline constexpr std::array<std::string_view, 4> kHtmlLines = {
    "Nifty のログファイルを HTML に変換して", "ﾃﾞｽｸﾄｯﾌﾟ/~eml フォルダに書き出します.",
    "その後 index.html がブラウザで", "開きます."};
inline constexpr MenuDesign kFile1{"File1", "ファイル(&F)"};
inline constexpr MenuDesign kOpen1{"Open1", "ログファイルを選択(&O)..."};
inline constexpr MenuDesign kExit1{"Exit1", "終了(&X)"};
inline constexpr MenuDesign kO1{"O1", "オプション(&O)"};
inline constexpr MenuDesign kSubjectPrefix{"SubjectPrefix", "件名に発言番号付加(&P)..."};
inline constexpr MenuDesign kOutputForm{"OutputForm", "出力形式(&T)..."};
inline constexpr MenuDesign kAbout1{"About1", "バージョン情報(&A)"};
inline constexpr MenuDesign kHelp1{"Help1", "使い方(&H)..."};  // also F1
inline constexpr MenuDesign kAbout2{"About2", "バージョン情報(&A)..."};
}  // namespace form1

// The subject prefix dialog.
namespace prefixdlg {
inline constexpr std::string_view kCaption = "件名の前に付ける文字列の指定";
inline constexpr int kClientWidth = 302;
inline constexpr int kClientHeight = 191;
inline constexpr int kButtonFontHeight = 12;
inline constexpr int kFontHeight = 13;  // labels, edit field and check box
inline constexpr ControlDesign kLabel1{
    "Label1", "件名の前に付ける文字列を指定できます.", 18, 16, 225, 13};
inline constexpr ControlDesign kLabel2{
    "Label2", "指定文字列中の \\# は発言番号に置換されます.", 18, 40, 266, 13};
inline constexpr ControlDesign kEdit1{"Edit1", "", 51, 72, 201, 21};
inline constexpr ControlDesign kCheckBox1{
    "CheckBox1", "使用する場合チェックを付けてください", 35, 112, 233, 17};
inline constexpr ControlDesign kOKBtn{"OKBtn", "OK", 74, 148, 75, 25};
inline constexpr ControlDesign kCancelBtn{"CancelBtn", "キャンセル", 154, 148, 75, 25};
}  // namespace prefixdlg

// The output form dialog; the buttons' places are inside their group box.
namespace outputformdlg {
inline constexpr std::string_view kCaption = "出力形式の指定";
inline constexpr int kClientWidth = 302;
inline constexpr int kClientHeight = 252;
inline constexpr int kFontHeight = 13;
inline constexpr ControlDesign kEncodingBox{"EncodingBox", "文字コード", 12, 8, 278, 76};
inline constexpr ControlDesign kShiftJisBtn{
    "ShiftJisBtn", "Shift_JIS（Outlook Express 5 向け）", 12, 22, 258, 20};
inline constexpr ControlDesign kUtf8Btn{"Utf8Btn", "UTF-8（今のメールソフト向け）", 12, 46, 258,
                                        20};
inline constexpr ControlDesign kFormatBox{"FormatBox", "形式", 12, 92, 278, 118};
inline constexpr ControlDesign kEmlBtn{"EmlBtn", ".eml ファイル", 12, 22, 258, 20};
inline constexpr ControlDesign kMboxBtn{"MboxBtn", "mbox", 12, 44, 258, 20};
inline constexpr ControlDesign kMaildirBtn{"MaildirBtn", "Maildir", 12, 66, 258, 20};
inline constexpr ControlDesign kHtmlBtn{"HtmlBtn", "HTML（ブラウザで読む）", 12, 88, 258, 20};
inline constexpr ControlDesign kOKBtn{"OKBtn", "OK", 74, 218, 75, 25};
inline constexpr ControlDesign kCancelBtn{"CancelBtn", "キャンセル", 154, 218, 75, 25};
}  // namespace outputformdlg

}  // namespace pelavoro
