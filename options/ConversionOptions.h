// The choices a run is made with, and the names each goes by: on the
// command line and in the settings file. One table per choice, so that
// every place that reads or writes a name agrees.
#pragma once

#include <algorithm>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelavoro {

// How the messages are encoded.
enum class MailEncoding {
  ShiftJis,  // the log's bytes as they are, for the mail program of the log's time
  Utf8,      // standard Internet mail: ASCII headers, UTF-8 text
};

// How the messages are stored.
enum class MailFormat {
  Eml,      // one NNNNN.eml file per message, CR LF
  Mbox,     // one LOGSTEM.mbox file (mboxrd), LF
  Maildir,  // the output folder as a Maildir, LF
  Html,     // pages to read in a browser: threads, an index by month, search
};

// How a run's messages are written: where, in which form, with which
// subject prefix. Chosen once (the command line, the settings) and handed
// down whole to the writer of that form.
struct OutputChoice {
  // Created (one level) when missing.
  std::filesystem::path folder{};
  // The subject prefix template as the person typed it (UTF-8); empty for
  // none. The classic form writes it in code page 932.
  std::string prefix{};
  MailEncoding encoding = MailEncoding::ShiftJis;
  MailFormat format = MailFormat::Eml;
};

// The encoding of the log itself.
enum class InputEncoding { Auto, ShiftJis, EucJp, Utf8, Iso2022Jp };

// The form a log was found in.
struct InputForm {
  InputEncoding encoding = InputEncoding::ShiftJis;
  bool lineFeedEnds = false;  // lines end in LF alone: each LF becomes CR LF
  bool byteOrderMark = false;
};

template <typename Choice>
struct ChoiceNames {
  Choice choice;
  std::string_view option;  // on the command line
  std::string_view stored;  // in the settings file, and shown to people
};

inline constexpr ChoiceNames<MailEncoding> kMailEncodings[] = {
    {MailEncoding::ShiftJis, "shift_jis", "Shift_JIS"},
    {MailEncoding::Utf8, "utf-8", "UTF-8"},
};

inline constexpr ChoiceNames<MailFormat> kMailFormats[] = {
    {MailFormat::Eml, "eml", "eml"},
    {MailFormat::Mbox, "mbox", "mbox"},
    {MailFormat::Maildir, "maildir", "Maildir"},
    {MailFormat::Html, "html", "HTML"},
};

inline constexpr ChoiceNames<InputEncoding> kInputEncodings[] = {
    {InputEncoding::Auto, "auto", "auto"},
    {InputEncoding::ShiftJis, "shift_jis", "Shift_JIS"},
    {InputEncoding::EucJp, "euc-jp", "EUC-JP"},
    {InputEncoding::Utf8, "utf-8", "UTF-8"},
    {InputEncoding::Iso2022Jp, "iso-2022-jp", "ISO-2022-JP"},
};

// The choice of `table` that the command line calls `option`.
template <typename Choice>
std::optional<Choice> ChoiceOfOption(std::span<const ChoiceNames<Choice>> table,
                                     std::string_view option) {
  for (const auto& entry : table) {
    if (entry.option == option) return entry.choice;
  }
  return std::nullopt;
}

// The choice of `table` that the settings file calls `stored`, whatever
// the case of its letters: a value typed by hand as the command line spells
// it ("html", "maildir", "shift_jis") means the same choice.
template <typename Choice>
std::optional<Choice> ChoiceOfStoredName(std::span<const ChoiceNames<Choice>> table,
                                         std::string_view stored) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  const auto same = [&](std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
  };
  for (const auto& entry : table) {
    if (same(entry.stored, stored)) return entry.choice;
  }
  return std::nullopt;
}

template <typename Choice>
const ChoiceNames<Choice>& NamesOf(std::span<const ChoiceNames<Choice>> table, Choice choice) {
  for (const auto& entry : table) {
    if (entry.choice == choice) return entry;
  }
  return table.front();
}

// "eml|mbox|maildir": the command line's names of a choice, for the usage.
template <typename Choice>
std::string OptionList(std::span<const ChoiceNames<Choice>> table) {
  std::string list;
  for (const auto& entry : table) {
    if (!list.empty()) list += '|';
    list += entry.option;
  }
  return list;
}

inline std::string_view InputEncodingName(InputEncoding encoding) {
  return NamesOf<InputEncoding>(kInputEncodings, encoding).stored;
}

}  // namespace pelavoro
