// The Windows front end's windows as the system sees them: captions, places
// at 96 dpi, texts, menus, tab order, default buttons, navy labels, the
// prefix dialog's close box and keys, and the keys reaching the flow.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "settings/Settings.h"
#include "tests/support/FlowFakes.h"
#include "tests/support/TestSupport.h"
#include "win32/BoxText.h"
#include "win32/Boxes.h"
#include "win32/OutputFormDialog.h"
#include "win32/Unit1.h"
#include "win32/Unit2.h"

namespace pelavoro::win32 {
namespace {

// One main window with its prefix dialog over stand-ins.
struct Program {
  // Declared first because the settings and the desktop path are built from it; members are
  // destroyed in reverse order, so the folder goes only after the windows and the settings.
  testing::TempDir dir;
  Settings settings{dir / "Pelavoro.ini"};
  testing::FakeDesktop desktop{dir / "Desktop"};
  testing::FakeOpener opener;
  testing::FakePresenter presenter;
  testing::FakeChooser chooser;
  testing::FakeProgress progress;
  TForm1 form{{settings, desktop, opener, presenter, chooser, progress}, nullptr};
  TPrefixDlg prefixDialog{settings, presenter};

  Program() { form.AttachPrefixDialog(prefixDialog); }
};

// GetWindowRect answers in screen coordinates; mapping the rectangle as two points into the
// parent's client area gives figures that don't depend on where the window opened.
RECT ClientPlace(HWND control) {
  RECT rect{};
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// GetMenuStringW returns the characters copied without the final null, so the 128-character buffer
// shrinks to the text itself; a failed call returns 0 and gives an empty text. At most 127
// characters fit.
std::wstring MenuText(HMENU menu, UINT position) {
  std::wstring text(128, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetMenuStringW(menu, position, text.data(), static_cast<int>(text.size()), MF_BYPOSITION)));
  return text;
}

// Handles the window messages that are waiting.
void Pump() {
  MSG message{};
  // PM_NOREMOVE only looks, leaving the message for HandleNextMessage to take. A WM_QUIT ends the
  // loop and stays in the queue.
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_QUIT) {
    HandleNextMessage();
  }
}

// A key pressed on `window` as the keyboard would send it.
void Press(HWND window, WPARAM key) {
  ::PostMessageW(window, WM_KEYDOWN, key, 1);
  ::PostMessageW(window, WM_KEYUP, key, 0xC0000001);
  // Posted keys wait in the queue until here and so pass through HandleNextMessage; sent ones
  // would go straight to the window procedure and bypass it.
  Pump();
}

TEST(Win32MainWindow, HasTheDesignedCaptionSizeControlsAndMenus) {
  Program program;
  TForm1& form = program.form;
  EXPECT_EQ(TextOf(form.Handle()), L"Pelavoro ver. 1.2");
  RECT outer{};
  ::GetWindowRect(form.Handle(), &outer);
  EXPECT_EQ(outer.right - outer.left, 379);
  EXPECT_EQ(outer.bottom - outer.top, 277);
  const RECT button = ClientPlace(form.Button1);
  EXPECT_EQ(button.left, 70);
  EXPECT_EQ(button.top, 122);
  EXPECT_EQ(button.right - button.left, 230);
  EXPECT_EQ(button.bottom - button.top, 33);
  EXPECT_EQ(ClientPlace(form.Label1).left, 60);
  EXPECT_EQ(ClientPlace(form.Label4).top, 88);
  // The stored text has the ampersand doubled; a label that reads & as a mnemonic mark draws the
  // pair as one.
  EXPECT_EQ(TextOf(form.Label3), L"その後 Outlook Express 5 にドラッグ&&");
  EXPECT_EQ(TextOf(form.Button2), L"終了");

  EXPECT_EQ(::GetMenuItemCount(form.MainMenu1), 3);
  EXPECT_EQ(MenuText(form.MainMenu1, 0), L"ファイル(&F)");
  EXPECT_EQ(MenuText(form.File1, 0), L"ログファイルを選択(&O)...");
  EXPECT_EQ(::GetMenuState(form.File1, 1, MF_BYPOSITION) & MF_SEPARATOR, UINT{MF_SEPARATOR});
  EXPECT_EQ(MenuText(form.File1, 2), L"終了(&X)");
  EXPECT_EQ(MenuText(form.O1, 0), L"件名に発言番号付加(&P)...");
  EXPECT_EQ(MenuText(form.About1, 0), L"使い方(&H)...");
  EXPECT_EQ(MenuText(form.About1, 1), L"バージョン情報(&A)...");

  // Button1 is the default and first in tab order, then Button2.
  EXPECT_EQ(LOWORD(::SendMessageW(form.Handle(), DM_GETDEFID, 0, 0)), kButton1);
  // FALSE asks for the next control; coming back to Button1 from Button2 shows that no other
  // control is in the tab cycle.
  EXPECT_EQ(::GetNextDlgTabItem(form.Handle(), form.Button1, FALSE), form.Button2);
  EXPECT_EQ(::GetNextDlgTabItem(form.Handle(), form.Button2, FALSE), form.Button1);
}

TEST(Win32MainWindow, TheLinesSayTheStoredForm) {
  Program program;
  program.settings.SaveOutputSettings({MailEncoding::Utf8, MailFormat::Maildir});
  // A second form is needed, as the label takes the stored format when the form is built:
  // program.form was built before the save and still says *.eml.
  TForm1 form({program.settings, program.desktop, program.opener, program.presenter,
               program.chooser, program.progress},
              nullptr);
  EXPECT_EQ(TextOf(form.Label1), L"Nifty のログファイルを Maildir に変換して");
  EXPECT_EQ(TextOf(program.form.Label1), L"Nifty のログファイルを *.eml に変換して");
}

// The width the control's text takes in the control's own font.
int DrawnWidth(HWND control) {
  HDC dc = ::GetDC(control);
  const HGDIOBJ before =
      ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT text{0, 0, 0, 0};
  const std::wstring shown = TextOf(control);
  ::DrawTextW(dc, shown.c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE);
  ::SelectObject(dc, before);
  ::ReleaseDC(control, dc);
  return text.right;
}

// Every form's lines are drawn whole inside the designed window, a margin
// short of its right edge.
TEST(Win32MainWindow, EachFormsLinesShowWholeInTheWindow) {
  const OutputSettings forms[] = {
      {MailEncoding::ShiftJis, MailFormat::Eml},  {MailEncoding::Utf8, MailFormat::Eml},
      {MailEncoding::ShiftJis, MailFormat::Mbox}, {MailEncoding::Utf8, MailFormat::Mbox},
      {MailEncoding::Utf8, MailFormat::Maildir},  {MailEncoding::Utf8, MailFormat::Html}};
  for (const OutputSettings& output : forms) {
    Program program;
    program.settings.SaveOutputSettings(output);
    TForm1 form({program.settings, program.desktop, program.opener, program.presenter,
                 program.chooser, program.progress},
                nullptr);
    RECT client{};
    ::GetClientRect(form.Handle(), &client);
    for (HWND label : {form.Label1, form.Label2, form.Label3, form.Label4}) {
      const RECT place = ClientPlace(label);
      EXPECT_GE(place.right - place.left, DrawnWidth(label)) << TextOf(label);
      EXPECT_LE(place.right, client.right - 12) << TextOf(label);
    }
  }
}

// Between the menu's own items and 終了(X), each group between separators,
// as Windows programs place them; a log that is gone is said and goes.
TEST(Win32MainWindow, RecentLogsSitBetweenTheFileMenusItemsAndExit) {
  Program program;
  program.settings.SaveRecentLog(program.dir / "gone.log");
  const auto open = [&program] {
    ::SendMessageW(program.form.Handle(), WM_INITMENUPOPUP,
                   reinterpret_cast<WPARAM>(program.form.File1), 0);
  };
  const auto isSeparator = [&program](UINT position) {
    return (::GetMenuState(program.form.File1, position, MF_BYPOSITION) & MF_SEPARATOR) != 0;
  };
  open();
  ASSERT_EQ(::GetMenuItemCount(program.form.File1), 5);
  EXPECT_EQ(MenuText(program.form.File1, 0), L"ログファイルを選択(&O)...");
  EXPECT_TRUE(isSeparator(1));
  EXPECT_EQ(MenuText(program.form.File1, 2), L"&1 " + (program.dir / "gone.log").wstring());
  EXPECT_TRUE(isSeparator(3));
  EXPECT_EQ(MenuText(program.form.File1, 4), L"終了(&X)");
  ::SendMessageW(program.form.Handle(), WM_COMMAND, kRecentLog1, 0);
  EXPECT_EQ(program.presenter.errors.size(), 1u);  // it is tried: missing, it is said
  open();
  ASSERT_EQ(::GetMenuItemCount(program.form.File1), 3);  // and taken off
  EXPECT_EQ(MenuText(program.form.File1, 2), L"終了(&X)");
}

TEST(Win32MainWindow, F1OpensTheManual) {
  Program program;
  ::SendMessageW(program.form.Handle(), WM_HELP, 0, 0);
  EXPECT_EQ(program.presenter.errors.size(), 1u);  // none given: said, not opened
  EXPECT_TRUE(program.opener.opened.empty());
}

TEST(Win32MainWindow, LabelsAreNavyInTheDesignedFont) {
  Program program;
  // The handler sets the colour on the device context it is given, so a memory one is enough to
  // read it back without painting.
  HDC dc = ::CreateCompatibleDC(nullptr);
  ::SendMessageW(program.form.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(program.form.Label2));
  EXPECT_EQ(::GetTextColor(dc), RGB(0, 0, 128));
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(program.form.Label2, WM_GETFONT, 0, 0));
  LOGFONTW designed{};
  ::GetObjectW(font, sizeof(designed), &designed);
  // Negative means character height rather than cell height: 11 points at 96 dpi are 11 * 96 / 72
  // = 14.67, rounded to 15 pixels.
  EXPECT_EQ(designed.lfHeight, -15);
  EXPECT_EQ(designed.lfCharSet, SHIFTJIS_CHARSET);
  ::DeleteDC(dc);
}

TEST(Win32MainWindow, EnterPressesButton1AndEscDoesNothing) {
  Program program;
  ::ShowWindow(program.form.Handle(), SW_SHOW);
  ::SetFocus(program.form.Button1);
  Press(program.form.Button1, VK_RETURN);
  // The chooser has no answer set, as if the person cancelled, so Enter leaves one recorded choice
  // and no message.
  EXPECT_EQ(program.chooser.choices.size(), 1u);
  Press(program.form.Button1, VK_ESCAPE);
  EXPECT_TRUE(::IsWindowVisible(program.form.Handle()));
  EXPECT_TRUE(program.presenter.messages.empty());
}

TEST(Win32PrefixDialog, IsTopmostWithACloseBoxOnlyAndItsTabOrder) {
  Program program;
  TPrefixDlg& dialog = program.prefixDialog;
  EXPECT_EQ(TextOf(dialog.Handle()), L"件名の前に付ける文字列の指定");
  const auto style = ::GetWindowLongPtrW(dialog.Handle(), GWL_STYLE);
  const auto extended = ::GetWindowLongPtrW(dialog.Handle(), GWL_EXSTYLE);
  EXPECT_TRUE(extended & WS_EX_TOPMOST);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  RECT client{};
  ::GetClientRect(dialog.Handle(), &client);
  EXPECT_EQ(client.right, 302);
  EXPECT_EQ(client.bottom, 191);
  EXPECT_EQ(::GetNextDlgTabItem(dialog.Handle(), dialog.OKBtn, FALSE), dialog.CancelBtn);
  EXPECT_EQ(::GetNextDlgTabItem(dialog.Handle(), dialog.CancelBtn, FALSE), dialog.Edit1);
  EXPECT_EQ(::GetNextDlgTabItem(dialog.Handle(), dialog.Edit1, FALSE), dialog.CheckBox1);
  EXPECT_EQ(::GetNextDlgTabItem(dialog.Handle(), dialog.CheckBox1, FALSE), dialog.OKBtn);
  EXPECT_EQ(LOWORD(::SendMessageW(dialog.Handle(), DM_GETDEFID, 0, 0)), IDOK);
  EXPECT_EQ(TextOf(dialog.Edit1), L"[\\#]");
}

TEST(Win32PrefixDialog, TheCloseBoxHidesKeepingEditsAndEscRestoresTheStored) {
  Program program;
  TPrefixDlg& dialog = program.prefixDialog;
  ::ShowWindow(dialog.Handle(), SW_SHOW);
  ::SetWindowTextW(dialog.Edit1, L"★\\#");
  ::SendMessageW(dialog.CheckBox1, BM_SETCHECK, BST_CHECKED, 0);
  ::SendMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(dialog.Handle()));
  EXPECT_EQ(dialog.CurrentPrefix(), "★\\#");  // live, not saved
  // The file does not exist until something is saved, so its absence shows that closing stored
  // nothing.
  EXPECT_FALSE(std::filesystem::exists(program.dir / "Pelavoro.ini"));

  ::ShowWindow(dialog.Handle(), SW_SHOW);
  ::SetFocus(dialog.Edit1);
  Press(dialog.Edit1, VK_ESCAPE);
  EXPECT_FALSE(::IsWindowVisible(dialog.Handle()));
  EXPECT_EQ(TextOf(dialog.Edit1), L"[\\#]");
  // Empty though the edit holds a template: Esc also brought back the stored unchecked box, and an
  // unchecked box means no prefix.
  EXPECT_EQ(dialog.CurrentPrefix(), "");
}

// No caption icon (none of its own, none of its class); centred on the
// screen's work area the first time, over the main window wherever that
// is; later shown again where it was hidden.
TEST(Win32PrefixDialog, FirstCentredOnTheScreenThenWhereItWasHiddenWithNoCaptionIcon) {
  ASSERT_NE(::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)), nullptr);
  Program program;
  TPrefixDlg& dialog = program.prefixDialog;
  EXPECT_EQ(::SendMessageW(dialog.Handle(), WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_EQ(::SendMessageW(dialog.Handle(), WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_EQ(::GetClassLongPtrW(dialog.Handle(), GCLP_HICON), 0u);
  EXPECT_EQ(::GetClassLongPtrW(dialog.Handle(), GCLP_HICONSM), 0u);

  ::SetWindowPos(program.form.Handle(), nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::ShowWindow(program.form.Handle(), SW_SHOW);
  const auto shownAt = [&] {
    // The close box hides it again once its loop runs.
    ::PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
    dialog.Flow().ShowPrefixDialog();
    RECT place{};
    ::GetWindowRect(dialog.Handle(), &place);
    return place;
  };
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(dialog.Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT first = shownAt();
  EXPECT_LE(std::abs((first.left + first.right) - (monitor.rcWork.left + monitor.rcWork.right)), 1);
  EXPECT_LE(std::abs((first.top + first.bottom) - (monitor.rcWork.top + monitor.rcWork.bottom)), 1);

  ::SetWindowPos(dialog.Handle(), nullptr, 33, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const RECT later = shownAt();
  EXPECT_EQ(later.left, 33);
  EXPECT_EQ(later.top, 44);
}

TEST(Win32PrefixDialog, EnterOnTheCheckBoxPressesOkAndStores) {
  Program program;
  TPrefixDlg& dialog = program.prefixDialog;
  ::ShowWindow(dialog.Handle(), SW_SHOW);
  ::SetWindowTextW(dialog.Edit1, L"x\\#");
  ::SetFocus(dialog.CheckBox1);
  // Space checks the box, which starts unchecked; Enter then goes to the default button rather
  // than toggling the box again.
  Press(dialog.CheckBox1, VK_SPACE);
  Press(dialog.CheckBox1, VK_RETURN);
  EXPECT_FALSE(::IsWindowVisible(dialog.Handle()));
  const PrefixSettings stored = program.settings.LoadPrefixSettings();
  EXPECT_EQ(stored.prefixTemplate, "x\\#");
  EXPECT_TRUE(stored.effective);
}

TEST(Win32OutputFormDialog, ShowsTheStoredFormAndOkStoresTheChosen) {
  Program program;
  program.settings.SaveOutputSettings({MailEncoding::Utf8, MailFormat::Mbox});
  TOutputFormDlg dialog(program.settings, program.presenter, program.form.Handle());
  // Taken once the dialog shows: a click on Maildir, then OK.
  ::PostMessageW(dialog.MaildirBtn, BM_CLICK, 0, 0);
  ::PostMessageW(dialog.Handle(), WM_COMMAND, IDOK, 0);
  dialog.ShowOutputFormDialog();
  EXPECT_TRUE(::SendMessageW(dialog.Utf8Btn, BM_GETCHECK, 0, 0) == BST_CHECKED);
  const OutputSettings stored = program.settings.LoadOutputSettings();
  EXPECT_EQ(stored.encoding, MailEncoding::Utf8);
  EXPECT_EQ(stored.format, MailFormat::Maildir);
  EXPECT_TRUE(::IsWindowEnabled(program.form.Handle()));

  // Pages to read in a browser, chosen the same way and shown again. They
  // are always UTF-8: the encoding is greyed, and stays stored for the mail
  // forms.
  EXPECT_TRUE(::IsWindowEnabled(dialog.ShiftJisBtn) && ::IsWindowEnabled(dialog.Utf8Btn));
  ::PostMessageW(dialog.HtmlBtn, BM_CLICK, 0, 0);
  ::PostMessageW(dialog.Handle(), WM_COMMAND, IDOK, 0);
  dialog.ShowOutputFormDialog();
  EXPECT_EQ(program.settings.LoadOutputSettings().format, MailFormat::Html);
  EXPECT_EQ(program.settings.LoadOutputSettings().encoding, MailEncoding::Utf8);
  EXPECT_EQ(TextOf(dialog.HtmlBtn), L"HTML（ブラウザで読む）");
  for (const HWND encoding : {dialog.EncodingBox, dialog.ShiftJisBtn, dialog.Utf8Btn}) {
    EXPECT_FALSE(::IsWindowEnabled(encoding));
  }
  // A mail form clicked: usable again, the stored encoding still checked.
  for (const HWND mail : {dialog.EmlBtn, dialog.MboxBtn, dialog.MaildirBtn}) {
    ::PostMessageW(mail, BM_CLICK, 0, 0);
    ::PostMessageW(dialog.Handle(), WM_COMMAND, IDCANCEL, 0);
    dialog.ShowOutputFormDialog();
    EXPECT_TRUE(::IsWindowEnabled(dialog.Utf8Btn) && ::IsWindowEnabled(dialog.EncodingBox));
    EXPECT_TRUE(::SendMessageW(dialog.Utf8Btn, BM_GETCHECK, 0, 0) == BST_CHECKED);
  }
  ::PostMessageW(dialog.Handle(), WM_COMMAND, IDCANCEL, 0);
  dialog.ShowOutputFormDialog();
  EXPECT_TRUE(::SendMessageW(dialog.HtmlBtn, BM_GETCHECK, 0, 0) == BST_CHECKED);
  EXPECT_FALSE(::IsWindowEnabled(dialog.Utf8Btn));
}

// A box is given the message's characters ("&&" of the message dialect as
// "&", CR LF as a new line) and the reason as it is: Windows' task dialog
// shows both as they are when it has no hyperlinks.
TEST(Win32Boxes, AreGivenTheMessagesCharacters) {
  const BoxTexts texts = BoxTextsOf("ドラッグ&&ドロップ\r\n次の行", "C:\\a&b.log を開けません");
  EXPECT_EQ(texts.content, L"ドラッグ&ドロップ\n次の行");
  EXPECT_EQ(texts.details, L"C:\\a&b.log を開けません");
}

// The text a static control draws: its own, or with "&" read as the mark
// of an access key ("&&" for "&") unless it has SS_NOPREFIX.
std::wstring DrawnText(HWND control) {
  const std::wstring text = TextOf(control);
  if ((::GetWindowLongPtrW(control, GWL_STYLE) & SS_NOPREFIX) != 0) return text;
  std::wstring drawn;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    drawn += text[i];
  }
  return drawn;
}

// Whether the control is tall enough for its text as it draws it.
bool HoldsItsText(HWND control) {
  RECT place{};
  ::GetClientRect(control, &place);
  RECT needed = place;
  HDC dc = ::GetDC(control);
  const HGDIOBJ before =
      ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
  const bool noPrefix = (::GetWindowLongPtrW(control, GWL_STYLE) & SS_NOPREFIX) != 0;
  const std::wstring text = TextOf(control);
  ::DrawTextW(dc, text.c_str(), -1, &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | (noPrefix ? DT_NOPREFIX : 0));
  ::SelectObject(dc, before);
  ::ReleaseDC(control, dc);
  return needed.bottom - needed.top <= place.bottom - place.top;
}

// As this system's task dialog draws a box: where it draws its texts with
// static controls (wine does), each shows "&" as it is, whole, the details
// too once they are shown. Read from another thread while the box waits.
TEST(Win32Boxes, ShowAnAmpersandAsItIsAndWhole) {
  Owner owner;
  TaskDialogPresenter presenter(L"Pelavoro box test", owner);
  std::vector<std::wstring> shown;  // what the static controls draw
  std::vector<std::wstring> cut;    // those too small for it
  std::thread reader([&shown, &cut] {
    HWND box = nullptr;
    for (int i = 0; i < 500 && box == nullptr; ++i) {
      box = ::FindWindowW(nullptr, L"Pelavoro box test");
      if (box == nullptr) ::Sleep(10);
    }
    if (box == nullptr) return;
    const auto read = [&shown, &cut, box] {
      ::Sleep(200);
      for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
           child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t kind[16] = {};
        ::GetClassNameW(child, kind, 16);
        if (::lstrcmpiW(kind, L"Static") == 0 && ::IsWindowVisible(child)) {
          shown.push_back(DrawnText(child));
          if (!HoldsItsText(child)) cut.push_back(shown.back());
        }
        if (::lstrcmpiW(kind, L"Button") == 0 && TextOf(child) == L"詳細を表示") {
          ::SendMessageW(child, BM_CLICK, 0, 0);
        }
      }
    };
    read();
    read();
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  presenter.ShowMessage("ファイルを Outlook Express 5 にドラッグ&&ドロップして下さい.",
                        "C:\\logs\\gone & lost.log");
  reader.join();
  const auto isShown = [&shown](const std::wstring& text) {
    return std::find(shown.begin(), shown.end(), text) != shown.end();
  };
  EXPECT_TRUE(isShown(L"ファイルを Outlook Express 5 にドラッグ&ドロップして下さい."))
      << shown.size() << " texts shown";
  EXPECT_TRUE(isShown(L"C:\\logs\\gone & lost.log")) << "the details are not shown as they are";
  EXPECT_TRUE(cut.empty()) << cut.size() << " texts cut short";
}

// A box's lines break at a space or after Japanese punctuation; a path too
// long for a line breaks only after a "\\", one that fits stays whole.
// Measured here as 10 pixels a character, lines of 20.
TEST(Win32Boxes, LinesBreakOnlyAfterASeparatorInAPath) {
  const auto measure = [](std::wstring_view text) { return static_cast<int>(text.size()) * 10; };
  struct Row {
    std::wstring text, wrapped;
  };
  const Row rows[] = {
      {L"C:\\users\\root\\Desktop\\~EML\\00001.eml を開けません",
       L"C:\\users\\root\\\nDesktop\\~EML\\\n00001.eml を開けません"},
      {L"ログファイル C:\\logs\\a b.log を開けません",
       L"ログファイル\nC:\\logs\\a b.log\nを開けません"},
      {L"\\\\server\\share\\logs\\forum.log", L"\\\\server\\share\\logs\\\nforum.log"},
      {L"変換を中止しました.\n短い", L"変換を中止しました.\n短い"},
      {L"一二三四五六七八九十、一二三四五六七八九十",
       L"一二三四五六七八九十、\n一二三四五六七八九十"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(WrappedBoxText(row.text, measure, 200), row.wrapped) << Utf8OfWide(row.text);
  }
}

// As this system's task dialog shows a box naming a long path: every line
// it draws is one the program made (none broken again), and each that ends
// inside the path ends after a "\\".
TEST(Win32Boxes, APathBreaksOnlyAfterASeparator) {
  Owner owner;
  TaskDialogPresenter presenter(L"Pelavoro path box test", owner);
  const std::wstring path =
      L"C:\\users\\root\\Desktop\\~EML\\フォーラムのログ\\1997年の会議室\\"
      L"とても長い名前のフォルダ\\00001.eml";
  std::vector<std::wstring> lines;   // drawn by the static controls
  std::vector<std::wstring> broken;  // those the control would break again
  std::thread reader([&lines, &broken] {
    HWND box = nullptr;
    for (int i = 0; i < 500 && box == nullptr; ++i) {
      box = ::FindWindowW(nullptr, L"Pelavoro path box test");
      if (box == nullptr) ::Sleep(10);
    }
    if (box == nullptr) return;
    ::Sleep(300);
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      wchar_t kind[16] = {};
      ::GetClassNameW(child, kind, 16);
      if (::lstrcmpiW(kind, L"Static") != 0 || !::IsWindowVisible(child)) continue;
      RECT place{};
      ::GetClientRect(child, &place);
      HDC dc = ::GetDC(child);
      const HGDIOBJ before =
          ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(child, WM_GETFONT, 0, 0)));
      std::wstring text = DrawnText(child);
      for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find(L'\n', at);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(at, end - at);
        SIZE size{};
        ::GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
        if (size.cx > place.right - place.left) broken.push_back(line);
        if (!line.empty()) lines.push_back(line);
        at = end + 1;
      }
      ::SelectObject(dc, before);
      ::ReleaseDC(child, dc);
    }
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  presenter.ShowError(Utf8OfWide(path) + " を開けません");
  reader.join();
  EXPECT_TRUE(broken.empty()) << broken.size() << " lines too wide for their control";
  std::wstring joined;
  for (const std::wstring& line : lines) {
    if (joined.size() < path.size() && !joined.empty()) {
      EXPECT_EQ(joined.back(), L'\\')
          << "a line breaks inside a folder's name: " << Utf8OfWide(line);
    }
    if (joined.size() < path.size()) joined += line;
  }
  EXPECT_TRUE(joined.starts_with(path)) << Utf8OfWide(joined);
}

}  // namespace
}  // namespace pelavoro::win32
